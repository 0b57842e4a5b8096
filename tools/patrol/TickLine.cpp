/*
 * Builds the tab-separated UTF-8 line printed for each patrol check. tickDetail picks the detail,
 * which tickLine then joins with the time, vessel and finding, cleaning the vessel and the detail
 * of tabs and line breaks first.
 */
#include "tools/patrol/TickLine.h"

#include <algorithm>

#include "text/CodePageText.h"

namespace navoket {
namespace {

// "2026-12-13T09:41:07+08:00"
std::string isoTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32] = {};
    // %z gives an offset such as "+0800". Inserting a colon two characters from the end makes it
    // "+08:00".
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text);
    // If strftime fails, the zeroed buffer leaves the string empty, and this check skips the
    // insert.
    if (iso.size() > 2) {
        iso.insert(iso.size() - 2, ":");
    }
    return iso;
}

const char* findingName(PatrolFinding finding) {
    switch (finding) {
        case PatrolFinding::same:
            return "same";
        case PatrolFinding::changed:
            return "changed";
        case PatrolFinding::failed:
            // failed, and any value outside the listed ones, end up as "failed".
            break;
    }
    return "failed";
}

// One field: no tab or line break inside it.
std::string field(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

std::string tickLine(std::time_t when, const Text& vessel, PatrolFinding finding,
                     const std::string& detail) {
    return isoTime(when) + '\t' + field(ansiToUtf8(vessel)) + '\t' + findingName(finding) + '\t' +
           field(detail) + '\n';
}

std::string tickDetail(PatrolFinding finding, const Text& digest, const Text& reason) {
    // For same or changed, this is the first 8 bytes of the digest; substr keeps the whole digest
    // if it is shorter.
    return finding == PatrolFinding::failed ? ansiToUtf8(reason) : digest.substr(0, 8);
}

}  // namespace navoket
