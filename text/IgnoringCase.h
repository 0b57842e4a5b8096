#pragma once

#include <string_view>

#include "platform/Bytes.h"

namespace navoket {

// Comparisons that fold ASCII letters only and step over double-byte
// characters, so that a trail byte is never taken for a letter.

bool containsIgnoringCase(std::string_view text, std::string_view needle);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool equalsIgnoringCase(std::string_view text, std::string_view other);
// Removes every occurrence of needle, found ignoring case, from text.
void removeEveryIgnoringCase(Text& text, std::string_view needle);

}  // namespace navoket
