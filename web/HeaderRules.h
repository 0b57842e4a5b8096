#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "text/IgnoringCase.h"

namespace navoket {

// The header rules the three requests share.

// A line a header block gets when the block lacks presentWhen (searched
// ignoring case, anywhere in the block).
struct DefaultHeader {
    std::string_view presentWhen;
    std::string_view line;
    bool postOnly = false;  // tested only for a POST (method index 1)
};

// Where the line ends go when lines are appended to a block.
enum class LineJoin {
    breakBefore,  // "\r\n" + line: the block never ends in a line end
    breakAfter,   // line + "\r\n": every line ends in one
};

// Appends the lines the block lacks, testing and appending in table order.
void appendMissingHeaders(Text& block, std::span<const DefaultHeader> table, int method,
                          LineJoin join);

// The caller's cookies as a Cookie header line: as they stand when they
// already hold "Cookie:" (searched with or without case), else behind
// "Cookie: ".
Text cookieHeaderLine(const Text& sendCookies, bool markerIgnoresCase);

// A line with nothing after its colon goes to libcurl in its "Name;" form,
// so that it is sent instead of being taken as the removal of a header.
Text wireHeaderLine(const Text& line);

// Whether one of the lines has exactly this name (any case).
bool hasHeaderNamed(const std::vector<Text>& lines, std::string_view name);

}  // namespace navoket
