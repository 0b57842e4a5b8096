/*
 * Case-folding tests built on searchForward, which returns a 1-based position or -1.
 */
#include "text/IgnoringCase.h"

#include <cstddef>

#include "text/TextSearch.h"

namespace navoket {

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    return searchForward(text, needle, 1, true) != -1;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The prefix must match at position 1 of a text cut to its length.
    return text.size() >= prefix.size() &&
           searchForward(text.substr(0, prefix.size()), prefix, 1, true) == 1;
}

bool equalsIgnoringCase(std::string_view text, std::string_view other) {
    return text.size() == other.size() && startsWithIgnoringCase(text, other);
}

void removeEveryIgnoringCase(Text& text, std::string_view needle) {
    for (int at = searchForward(text, needle, 1, true); at != -1;
         at = searchForward(text, needle, at, true)) {
        // The search resumes at at, the 1-based place of the first byte after the removed piece.
        text.erase(static_cast<std::size_t>(at) - 1, needle.size());
    }
}

}  // namespace navoket
