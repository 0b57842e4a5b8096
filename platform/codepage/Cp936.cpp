/*
 * Converts code page 936 bytes to UTF-16 and single UTF-16 units back to bytes, both from the
 * tables of Cp936Table.h. Decoding reads those tables directly, while encoding builds a reverse
 * table of 65536 entries once, on the first encodeUnit call, and looks each unit up in it.
 */
#include "platform/codepage/Cp936.h"

#include <array>

#include "platform/codepage/Cp936Table.h"

namespace navoket::cp936 {

namespace {

using EncodeTable = std::array<unsigned short, 0x10000>;

bool isLeadByte(unsigned char byte) {
    return byte >= leadFirst && byte <= leadLast;
}

// The reverse of the decoding tables plus the one-way best fits; whatever is
// left (surrogates, unmapped code points) stays the default character '?'.
EncodeTable buildEncodeTable() {
    EncodeTable table;
    table.fill('?');
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        if (!isLeadByte(static_cast<unsigned char>(byte))) {
            // Lead bytes are left out because singleByteUnits gives '?' for them, and being
            // written after byte 0x3F they would otherwise take over the entry for '?'.
            table[singleByteUnits[byte]] = static_cast<unsigned short>(byte);
        }
    }
    for (unsigned lead = leadFirst; lead <= leadLast; ++lead) {
        for (unsigned trail = trailFirst; trail <= trailLast; ++trail) {
            const char16_t unit = pairUnits[(lead - leadFirst) * trailCount + (trail - trailFirst)];
            // A pair that decodes to '?' is unmapped and must not claim the '?' entry.
            if (unit != u'?') {
                table[unit] = static_cast<unsigned short>(lead << 8 | trail);
            }
        }
    }
    // Applied last, so a best fit wins over any reverse mapping of the same code point.
    for (std::size_t i = 0; i < bestFitCount; ++i) {
        table[bestFits[i].codePoint] = bestFits[i].bytes;
    }
    return table;
}

}  // namespace

void appendUtf16(std::string_view bytes, std::u16string& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    out.reserve(out.size() + size);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = data[i];
        if (isLeadByte(byte) && i + 1 < size && data[i + 1] != 0) {
            const unsigned char trail = data[i + 1];
            out.push_back(trail >= trailFirst && trail <= trailLast
                              ? pairUnits[(byte - leadFirst) * trailCount + (trail - trailFirst)]
                              : u'?');
            i += 2;
        } else {
            out.push_back(singleByteUnits[byte]);
            ++i;
        }
    }
}

unsigned short encodeUnit(char16_t unit) {
    static const EncodeTable table = buildEncodeTable();
    return table[unit];
}

}  // namespace navoket::cp936
