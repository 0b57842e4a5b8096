/*
 * Turns recorded events into CSV bytes. Each field gets an apostrophe if it would be read as a
 * formula. It is then quoted only when it holds a comma, quote or line break. appendLine joins one
 * row's fields with commas and ends the row with CR LF. Only vessel and reason pass through
 * utf8Of; the other fields are written as their bytes stand.
 */
#include "history/HistoryCsv.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage.h"

namespace navoket {
namespace {

constexpr unsigned codePageGbk = 936;
constexpr unsigned codePageUtf8 = 65001;

// Converts in two steps: code page 936 bytes to wide characters, then those to UTF-8.
std::string utf8Of(const Text& text) {
    return wideCharToMultiByte(codePageUtf8, multiByteToWideChar(codePageGbk, text));
}

// Spreadsheet programs run a cell that starts with one of these as a formula
// (OWASP's "CSV injection"); a leading apostrophe keeps it a text.
bool readAsFormula(std::string_view field) {
    return !field.empty() &&
           std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

void appendField(std::string_view field, Bytes& out) {
    // The apostrophe goes in before the quoting test, so "=1,2" becomes "'=1,2" and is then quoted
    // whole.
    const std::string guarded =
        readAsFormula(field) ? "'" + std::string(field) : std::string(field);
    if (guarded.find_first_of(",\"\r\n") == std::string::npos) {
        out += guarded;
        return;
    }
    out += '"';
    for (const char c : guarded) {
        // An inner quote is doubled, so a"b is written as "a""b" once the field is wrapped.
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void appendLine(std::initializer_list<std::string_view> fields, Bytes& out) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += ',';
        }
        // After the first field, every later field gets a comma in front, so no row starts or ends
        // with a comma.
        first = false;
        appendField(field, out);
    }
    out += "\r\n";
}

}  // namespace

Bytes historyCsv(const std::vector<HistoryEvent>& events) {
    Bytes csv = "\xEF\xBB\xBF";
    appendLine({"time", "vessel", "kind", "outcome", "digest", "reason"}, csv);
    for (const HistoryEvent& event : events) {
        appendLine({event.time, utf8Of(event.vessel), historyKindName(event.kind),
                    historyOutcomeName(event.outcome), event.digest, utf8Of(event.reason)},
                   csv);
    }
    return csv;
}

}  // namespace navoket
