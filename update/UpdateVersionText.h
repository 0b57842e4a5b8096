#pragma once

#include <cstddef>

#include "platform/Bytes.h"

namespace navoket {

// A version text longer than this is shown cut, so that any file fits the
// update window's label; a version number is far shorter.
inline constexpr std::size_t shownVersionBytes = 100;

// The update window's detail "标签2" for the text of the version file: the
// running version and the one the server offers, the latter cut to at most
// shownVersionBytes bytes (never inside a double-byte character) and then
// marked with "……".
Text versionDetailText(const Text& programVersion, const Text& versionFileText);

}  // namespace navoket
