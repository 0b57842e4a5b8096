#pragma once

#include <string>
#include <string_view>

#include "platform/Bytes.h"

namespace navoket {

// Text files saved as "Unicode" by Windows editors: UTF-16LE behind the
// byte-order mark FF FE. Windows' profile functions read and write such files
// in UTF-16 and hand out code-page-936 texts.

bool hasUtf16LeMark(std::string_view bytes);

// The code units behind the mark. A last odd byte (a cut file) becomes a unit
// of its own with a zero high byte, so that no byte is dropped.
std::u16string utf16LeUnits(std::string_view bytes);

// The mark followed by the units, low byte first.
Bytes utf16LeFile(std::u16string_view units);

// Code page 936 to UTF-16 and back, through the code page's own tables
// (MultiByteToWideChar / WideCharToMultiByte): an invalid sequence becomes
// '?', and so does every unit without a code-page-936 form.
std::u16string cp936ToUnits(std::string_view text);
Text unitsToCp936(std::u16string_view units);

}  // namespace navoket
