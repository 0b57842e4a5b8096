/*
 * Builds and tests request header lines: default lines appended where a block lacks them, the
 * caller's cookies as a Cookie line, a value-less line in libcurl's "Name;" form, and a name
 * lookup over a list of lines.
 */
#include "web/HeaderRules.h"

#include <algorithm>
#include <cstddef>

#include "text/TextSearch.h"
#include "web/Headers.h"

namespace navoket {

void appendMissingHeaders(Text& block, std::span<const DefaultHeader> table, int method,
                          LineJoin join) {
    // Each test sees the lines appended by earlier entries, so a later entry whose presentWhen an
    // earlier appended line holds is skipped.
    for (const DefaultHeader& header : table) {
        if ((header.postOnly && method != 1) || containsIgnoringCase(block, header.presentWhen)) {
            continue;
        }
        if (join == LineJoin::breakBefore) {
            block.append("\r\n").append(header.line);
        } else {
            block.append(header.line).append("\r\n");
        }
    }
}

Text cookieHeaderLine(const Text& sendCookies, bool markerIgnoresCase) {
    const bool marked = markerIgnoresCase ? containsIgnoringCase(sendCookies, "Cookie:")
                                          : searchForward(sendCookies, "Cookie:") != -1;
    return marked ? sendCookies : "Cookie: " + sendCookies;
}

Text wireHeaderLine(const Text& line) {
    const std::size_t colon = line.find(':');
    // Only spaces and tabs after the colon count as empty, so "X-A: \t" becomes "X-A;".
    if (colon != Text::npos && line.find_first_not_of(" \t", colon + 1) == Text::npos) {
        return line.substr(0, colon) + ";";
    }
    return line;
}

bool hasHeaderNamed(const std::vector<Text>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [name](const Text& line) {
        return equalsIgnoringCase(headerName(line), name);
    });
}

}  // namespace navoket
