/*
 * Rewrites a CRLF-separated header block so that each name starts with capital letters, and takes
 * the name or the value out of a single line. Every step finds the line's colon through
 * searchForward and treats a line without one as no header.
 */
#include "web/Headers.h"

#include <cstddef>

#include "text/SplitPieces.h"
#include "text/TextSearch.h"
#include "text/Trim.h"

namespace navoket {

namespace {

// Each dash-separated piece gets a capital first letter, so "content-type" becomes "Content-Type".
Text capitalizeName(const Text& name) {
    if (name.find('-') == Text::npos) {
        return capitalizeFirst(name);
    }
    Text rebuilt;
    for (const Text& piece : splitPieces(name, "-")) {
        rebuilt += capitalizeFirst(piece) + "-";
    }
    if (!rebuilt.empty()) {
        rebuilt.pop_back();
    }
    return rebuilt;
}

}  // namespace

Text normalizeHeaders(const Text& block) {
    Text result;
    bool first = true;
    // Lines without a colon are left out, and the kept lines are joined with "\r\n" with none
    // after the last.
    for (const Text& line : splitPieces(block, "\r\n")) {
        const int colon = searchForward(line, ":");
        if (colon == -1) {
            continue;
        }
        // The rebuilt name replaces as many leading bytes as it is long: a name
        // ending in "-" loses that dash in the split and gets it back here.
        const Text name = capitalizeName(line.substr(0, static_cast<std::size_t>(colon) - 1));
        if (!first) {
            result += "\r\n";
        }
        result += name + line.substr(name.size());
        first = false;
    }
    return result;
}

// Only ASCII a to z are raised; any other first byte stays as it is.
Text capitalizeFirst(const Text& text) {
    Text result = text;
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') {
        result[0] = static_cast<char>(result[0] - ('a' - 'A'));
    }
    return result;
}

Text headerName(const Text& line) {
    const int colon = searchForward(line, ":");
    return colon == -1 ? Text() : trimText(line.substr(0, static_cast<std::size_t>(colon) - 1));
}

Text headerValue(const Text& line) {
    const int colon = searchForward(line, ":");
    return colon == -1 ? Text() : trimText(line.substr(static_cast<std::size_t>(colon)));
}

}  // namespace navoket
