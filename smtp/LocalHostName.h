#pragma once

#include "platform/Bytes.h"

namespace navoket {

// The EHLO and HELO argument (RFC 5321 section 4.1.1.1) and the Message-ID's
// domain: the plain host name, or "localhost" when it has none usable.
Text localHostName();

}  // namespace navoket
