#pragma once

#include "platform/Bytes.h"

namespace navoket {

// Whether domain (lower case, no leading dot) is a public suffix such as
// "com" or "com.cn", under which unrelated parties register names: Debian's
// copy of the Public Suffix List through libpsl, or its built-in list when
// that copy is missing. Wildcard rules count only where they are listed, as
// for cookies (RFC 6265 5.3, step 5).
bool isPublicSuffix(const Text& domain);

}  // namespace navoket
