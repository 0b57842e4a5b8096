// The code-page conversions: code page 936 to and from UTF-16, UTF-8 to code
// page 936. Where Windows round-trips, so must they: a code-page-936 text
// that decodes without a default character encodes back to itself, and UTF-16
// made of characters that code page 936 holds comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/codepage/CodePage.h"
#include "text/CodePageText.h"
#include "text/Utf16Units.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

std::string_view upToZero(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

Bytes unitBytes(std::u16string_view units) {
    Bytes bytes;
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A UTF-16 buffer with terminator: pairs of bytes, one zero unit at the end
// and none before it.
void checkTerminatedUtf16(const Bytes& utf16) {
    FUZZ_CHECK(utf16.size() % 2 == 0);
    FUZZ_CHECK(utf16.size() >= 4);
    for (std::size_t i = 0; i + 2 < utf16.size(); i += 2) {
        FUZZ_CHECK(utf16[i] != '\0' || utf16[i + 1] != '\0');
    }
    FUZZ_CHECK(utf16.compare(utf16.size() - 2, 2, std::string_view("\0\0", 2)) == 0);
}

// A unit that code page 936 writes and reads back as itself.
bool roundTripsIn936(char16_t unit) {
    const std::u16string one(1, unit);
    return multiByteToWideChar(codePageGbk, wideCharToMultiByte(codePageGbk, one)) == one;
}

// Code-page-936 bytes.
void checkCp936(const Bytes& bytes) {
    const std::string_view text = upToZero(bytes);
    const Bytes utf16 = ansiToUtf16(bytes);
    if (text.empty()) {
        FUZZ_CHECK(utf16.empty());
        return;
    }
    checkTerminatedUtf16(utf16);
    const std::size_t units = utf16.size() / 2 - 1;
    FUZZ_CHECK(units <= text.size() && 2 * units >= text.size());
    const Text back = utf16ToAnsi(utf16);
    FUZZ_CHECK(back.find('\0') == Text::npos);
    FUZZ_CHECK(unitsToAnsi(ansiToUnits(Text(text))) == back);
    // Units and characters pair up one to one, which the regular expressions'
    // byte positions rely on.
    const UnitsWithOffsets withOffsets = ansiToUnitsWithOffsets(Text(text));
    FUZZ_CHECK(withOffsets.byteOffsets.size() == withOffsets.units.size() + 1);
    FUZZ_CHECK(withOffsets.units.size() == units);
    FUZZ_CHECK(withOffsets.byteOffsets.back() == text.size());
    const bool defaultCharacter = text.find('?') != std::string_view::npos ||
                                  withOffsets.units.find(u'?') != std::u16string::npos;
    if (!defaultCharacter) {
        FUZZ_CHECK(back == text);
        FUZZ_CHECK(utf8ToAnsi(ansiToUtf8(text)) == text);
    }
}

// UTF-16LE bytes, up to their first zero unit.
void checkUtf16(const Bytes& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | high << 8);
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    const Text ansi = utf16ToAnsi(bytes);
    FUZZ_CHECK(ansi.find('\0') == Text::npos);
    FUZZ_CHECK(ansi.size() <= 2 * units.size());
    bool allRoundTrip = true;
    for (const char16_t unit : units) {
        const std::string written = wideCharToMultiByte(codePageGbk, std::u16string(1, unit));
        FUZZ_CHECK(written.size() == 1 || written.size() == 2);
        // What is written reads as one character that writes the same again.
        const std::u16string read = multiByteToWideChar(codePageGbk, written);
        FUZZ_CHECK(read.size() == 1);
        FUZZ_CHECK(wideCharToMultiByte(codePageGbk, read) == written);
        allRoundTrip = allRoundTrip && read[0] == unit;
    }
    if (allRoundTrip && !units.empty()) {
        FUZZ_CHECK(ansiToUtf16(ansi) == unitBytes(units) + std::string(2, '\0'));
    }
    // Through UTF-8 the same code-page-936 text comes out.
    const Bytes utf8 = utf16ToCodePage(bytes, codePageUtf8);
    FUZZ_CHECK(utf8ToAnsi(utf8) == ansi);
    const Bytes utf16Again = codePageToUtf16(utf8, codePageUtf8);
    FUZZ_CHECK(utf16ToCodePage(utf16Again, codePageUtf8) == utf8);
}

// UTF-8 bytes.
void checkUtf8(const Bytes& bytes) {
    const std::string_view text = upToZero(bytes);
    const Text ansi = utf8BytesToAnsi(bytes);
    const Bytes utf16 = codePageToUtf16(bytes, codePageUtf8);
    // The one-pass conversion and the two steps it stands for agree.
    FUZZ_CHECK(ansi == utf16ToAnsi(utf16));
    FUZZ_CHECK(utf8ToAnsi(bytes) == ansi);
    FUZZ_CHECK(ansi.find('\0') == Text::npos);
    if (text.empty()) {
        FUZZ_CHECK(utf16.empty());
        return;
    }
    checkTerminatedUtf16(utf16);
    // Decoding what was encoded from the decoded units changes nothing.
    const Bytes utf8Again = utf16ToCodePage(utf16, codePageUtf8);
    FUZZ_CHECK(codePageToUtf16(utf8Again, codePageUtf8) == utf16);
    const std::u16string units = multiByteToWideChar(codePageUtf8, text);
    bool holdsOnly936 = true;
    for (const char16_t unit : units) {
        holdsOnly936 = holdsOnly936 && unit != u'\uFFFD' && roundTripsIn936(unit);
    }
    if (holdsOnly936) {
        FUZZ_CHECK(utf8Again == text);
        FUZZ_CHECK(ansiToUtf8(ansi) == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t mode = input.byte();
    const Bytes bytes = input.rest();
    switch (mode % 3) {
        case 0:
            checkCp936(bytes);
            break;
        case 1:
            checkUtf16(bytes);
            break;
        default:
            checkUtf8(bytes);
            break;
    }
    return 0;
}
