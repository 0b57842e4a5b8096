/*
 * Builds the update window's version detail, cutting an overlong server version on a character
 * boundary before adding the ellipsis.
 */
#include "update/UpdateVersionText.h"

#include "text/CodePageText.h"

namespace navoket {
namespace {

// At most shownVersionBytes bytes, never half of a double-byte character.
Text shownVersion(const Text& version) {
    if (version.size() <= shownVersionBytes) {
        return version;
    }
    std::size_t end = 0;
    while (end < version.size()) {
        // A byte of 0x80 or more starts a two-byte character, so its two bytes are kept or dropped
        // together; with 99 bytes taken and such a byte next, the cut stays at 99.
        const std::size_t step = static_cast<unsigned char>(version[end]) >= 0x80 ? 2 : 1;
        if (end + step > shownVersionBytes) {
            break;
        }
        end += step;
    }
    return version.substr(0, end) + ansiText("……");
}

}  // namespace

Text versionDetailText(const Text& programVersion, const Text& versionFileText) {
    return ansiText("当前您的版本为 ") + programVersion +
           ansiText(" 。然而，从服务器上获取的最新版本是 ") + shownVersion(versionFileText) +
           ansiText(" 。");
}

}  // namespace navoket
