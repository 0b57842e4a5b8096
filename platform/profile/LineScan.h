#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navoket {

// Scans over text whose lines end in CR LF, LF or CR, for bytes (code page
// 936) and for UTF-16 code units. They look at a 64-bit word of units at a
// time, so that a file of many megabytes costs little more than reading it.

// The first CR or LF at or after `from`; the size when there is none.
std::size_t findLineEnd(std::string_view text, std::size_t from);
std::size_t findLineEnd(std::u16string_view text, std::size_t from);

// The first unit at or after `from` that is none of space, tab, CR and LF;
// the size when there is none.
std::size_t skipBlankSpace(std::string_view text, std::size_t from);
std::size_t skipBlankSpace(std::u16string_view text, std::size_t from);

// The length of the text once every line ends in CR LF: a lone CR or LF
// becomes CR LF, and a last line without an end gets one.
std::size_t crLfLength(std::string_view text);
std::size_t crLfLength(std::u16string_view text);

// Appends the text with every line ending in CR LF (crLfLength units).
void appendWithCrLf(std::string_view text, std::string& out);
void appendWithCrLf(std::u16string_view text, std::u16string& out);

}  // namespace navoket
