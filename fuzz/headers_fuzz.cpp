// The header-block helpers: normalizeHeaders, capitalizeFirst, headerName,
// headerValue and namedHeaderValue over any block, line and name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Pieces.h"
#include "text/TextSearch.h"
#include "text/Trim.h"
#include "web/Headers.h"
#include "web/WebRequestWinHttp.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

// The pieces between CR LF pairs; an empty piece after a final CR LF is not one.
std::vector<Text> lines(const Text& text) {
    // Each line must end in CR LF to count as separate, so "a: b\r\nc: d\r\n" yields two lines.
    return fuzz::piecesBetween(text, "\r\n");
}

// The line as normalizeHeaders may have changed it: only a-z to A-Z, and only
// in front of the colon.
bool sameLineRecased(const Text& in, const Text& out) {
    // searchForward gives a 1-based position or -1. So for "ab:c" colon is 3, and the test i + 1 <
    // colon admits only indexes 0 and 1, the bytes in front of the colon.
    const int colon = searchForward(in, ":");
    // Recasing never changes the length, so a line without a colon or of another size cannot be a
    // recased copy.
    if (colon == -1 || in.size() != out.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        const bool recased = i + 1 < static_cast<std::size_t>(colon) && in[i] >= 'a' &&
                             in[i] <= 'z' && out[i] == in[i] - 32;
        if (in[i] != out[i] && !recased) {
            return false;
        }
    }
    return true;
}

// The normalized block must hold exactly the block's lines that contain a colon, in their order
// and recased at most in front of the colon. It must not end in CR LF, and normalizing it again
// must change nothing.
void checkNormalized(const Text& block) {
    const Text normalized = normalizeHeaders(block);
    std::vector<Text> kept;
    for (const Text& line : lines(block)) {
        if (searchForward(line, ":") != -1) {
            kept.push_back(line);
        }
    }
    const std::vector<Text> out = lines(normalized);
    FUZZ_CHECK(out.size() == kept.size());
    // Bounded by both sizes so that a count mismatch, already reported above, cannot index past
    // either vector.
    for (std::size_t i = 0; i < out.size() && i < kept.size(); ++i) {
        FUZZ_CHECK(sameLineRecased(kept[i], out[i]));
    }
    // The size test keeps size() - 2 from wrapping around when compare is called on a text shorter
    // than two bytes.
    FUZZ_CHECK(normalized.size() < 2 || normalized.compare(normalized.size() - 2, 2, "\r\n") != 0);
    FUZZ_CHECK(normalizeHeaders(normalized) == normalized);
}

void checkLine(const Text& line) {
    const Text capitalized = capitalizeFirst(line);
    FUZZ_CHECK(capitalized.size() == line.size());
    // compare from index 1 would be out of range on an empty line, hence the guard; only the first
    // byte may differ.
    FUZZ_CHECK(line.empty() || capitalized.compare(1, Text::npos, line, 1) == 0);
    const Text name = headerName(line);
    const Text value = headerValue(line);
    const int colon = searchForward(line, ":");
    // Without a colon there is neither a name nor a value.
    if (colon == -1) {
        FUZZ_CHECK(name.empty() && value.empty());
        return;
    }
    // colon is 1-based, so nameEnd is the colon's 0-based index. For "Host : x", colon is 6, the
    // name is sought in "Host " and the value in " x".
    const auto nameEnd = static_cast<std::size_t>(colon) - 1;
    FUZZ_CHECK(line.substr(0, nameEnd).find(name) != Text::npos);
    FUZZ_CHECK(line.substr(nameEnd + 1).find(value) != Text::npos);
    FUZZ_CHECK(trimText(name) == name && trimText(value) == value);
}

void checkNamedValue(const Text& block, const Text& name) {
    const Text value = namedHeaderValue(block, name);
    if (value.empty()) {
        return;
    }
    // From the first line that begins with the name, behind a "name: ".
    FUZZ_CHECK(value.find("\r\n") == Text::npos);
    const std::vector<Text> all = lines(block);
    // Plain byte comparison of the line's start with the name, case included.
    const auto line = std::find_if(all.begin(), all.end(), [&](const Text& candidate) {
        return candidate.compare(0, name.size(), name) == 0;
    });
    FUZZ_CHECK(line != all.end());
    // The value must be the tail of that line.
    FUZZ_CHECK(line->size() >= value.size() &&
               line->compare(line->size() - value.size(), value.size(), value) == 0);
    FUZZ_CHECK(line->find(name + ": ") != Text::npos);
}

}  // namespace

// The first text serves both as the looked-up name and as one more single line for checkLine.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Text name = input.text();
    const Text block = input.rest();
    checkNormalized(block);
    checkLine(name);
    for (const Text& line : lines(block)) {
        checkLine(line);
    }
    checkNamedValue(block, name);
    return 0;
}
