/*
 * Turns the bytes of a UTF-16LE file (mark FF FE) into code units and back, and converts between
 * code page 936 and UTF-16 through the cp936 helpers. Units are copied with memcpy on
 * little-endian hosts and assembled byte by byte on other hosts.
 */
#include "platform/profile/Utf16LeFile.h"

#include <bit>
#include <cstring>

#include "platform/codepage/Cp936.h"

namespace navoket {

namespace {

constexpr std::string_view mark = "\xFF\xFE";

// On a little-endian host the units' bytes are the file's bytes.
constexpr bool sameByteOrder = std::endian::native == std::endian::little;

}  // namespace

bool hasUtf16LeMark(std::string_view bytes) {
    return bytes.starts_with(mark);
}

std::u16string utf16LeUnits(std::string_view bytes) {
    // Callers must check hasUtf16LeMark first, since removing the prefix needs at least the two
    // mark bytes.
    bytes.remove_prefix(mark.size());
    // The count rounds up, so 5 bytes give 3 units. On a memcpy the last unit keeps a zero high
    // byte from this fill.
    std::u16string units((bytes.size() + 1) / 2, u'\0');
    if constexpr (sameByteOrder) {
        std::memcpy(units.data(), bytes.data(), bytes.size());
        return units;
    }
    for (std::size_t at = 0; at < units.size(); ++at) {
        const unsigned low = static_cast<unsigned char>(bytes[2 * at]);
        // Only the odd last byte has no partner here, and it gets a zero high byte.
        const unsigned high =
            2 * at + 1 < bytes.size() ? static_cast<unsigned char>(bytes[2 * at + 1]) : 0;
        units[at] = static_cast<char16_t>(low | high << 8);
    }
    return units;
}

Bytes utf16LeFile(std::u16string_view units) {
    Bytes bytes(mark);
    bytes.resize(mark.size() + 2 * units.size());
    if constexpr (sameByteOrder) {
        std::memcpy(bytes.data() + mark.size(), units.data(), 2 * units.size());
        return bytes;
    }
    for (std::size_t at = 0; at < units.size(); ++at) {
        bytes[mark.size() + 2 * at] = static_cast<char>(units[at] & 0xFF);
        bytes[mark.size() + 2 * at + 1] = static_cast<char>(units[at] >> 8);
    }
    return bytes;
}

std::u16string cp936ToUnits(std::string_view text) {
    std::u16string units;
    cp936::appendUtf16(text, units);
    return units;
}

Text unitsToCp936(std::u16string_view units) {
    Text text;
    // This is only a lower bound. Characters encoded in two bytes make the text grow past it.
    text.reserve(units.size());
    for (const char16_t unit : units) {
        cp936::appendEncoded(unit, text);
    }
    return text;
}

}  // namespace navoket
