// unescapeText over any text, and over texts escaped on purpose: every
// character written as \uXXXX, %uXXXX or \xXX comes back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/UnescapeText.h"
#include "text/Utf16Units.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

constexpr std::string_view rightQuote = "\xA1\xAF";

bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A text that reads back as itself through UTF-16.
bool roundTrips(const Text& text) {
    return unitsToAnsi(ansiToUnits(text)) == text;
}

// Any text: no zero byte comes back, nothing grows, and a text without
// escapes, line breaks, placeholders or right quotes comes back unchanged.
void checkAnyText(const Text& raw) {
    const Text text = bytesToText(raw);
    const Text result = unescapeText(raw);
    FUZZ_CHECK(result.find('\0') == Text::npos);
    FUZZ_CHECK(result.size() <= text.size());
    const bool plain = text.find_first_of("\\%\r\n") == Text::npos && !holds(text, "{$}") &&
                       !holds(text, rightQuote);
    if (plain && roundTrips(text)) {
        FUZZ_CHECK(result == text);
    }
}

Text escaped(std::u16string_view units, std::uint8_t style) {
    Text out;
    char piece[8];
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned unit = units[i];
        switch ((style + i) % 3) {
            case 0:
                std::snprintf(piece, sizeof piece, style & 4 ? "\\u%04X" : "\\u%04x", unit);
                break;
            case 1:
                std::snprintf(piece, sizeof piece, "%%u%04x", unit);
                break;
            default:
                std::snprintf(piece, sizeof piece, unit < 0x100 ? "\\x%02x" : "%%u%04X", unit);
                break;
        }
        out += piece;
    }
    return out;
}

// The text escaped character by character unescapes to itself. "{$}" and
// the right quote are the function's own placeholders and cannot pass.
void checkEscapedText(const Text& raw, std::uint8_t style) {
    const Text text = bytesToText(raw);
    const std::u16string units = ansiToUnits(text);
    if (!roundTrips(text) || holds(text, "{$}") || units.find(u'\u2019') != std::u16string::npos) {
        return;
    }
    FUZZ_CHECK(unescapeText(escaped(units, style)) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t mode = input.byte();
    const Text text = input.rest();
    if (mode & 1) {
        checkEscapedText(text, static_cast<std::uint8_t>(mode >> 1));
    } else {
        checkAnyText(text);
    }
    return 0;
}
