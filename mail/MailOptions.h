#pragma once

#include <optional>

#include "platform/Bytes.h"
#include "smtp/MailResult.h"

namespace navoket {

// How the texts of the mail settings read, blanks around them ignored.

// "auto" or empty, "starttls", "ssl", "none", in any case; nothing for any
// other text.
std::optional<MailSecurity> parseMailSecurity(const Text& text);
// The text stored for a security: "auto", "starttls", "ssl", "none".
Text mailSecurityText(MailSecurity security);

// Decimal digits giving 1 to 65535; empty means 25, or 465 (RFC 8314
// submissions) with implicit TLS; nothing for any other text.
std::optional<int> parseMailPort(const Text& text, MailSecurity security);

// The failed patrol checks in a row after which an alert goes out: empty
// means 3, 0 switches alerts off; a text that is no whole number from 0 to
// 999999999 gives 3 as well.
int parseAlertAfter(const Text& text);

}  // namespace navoket
