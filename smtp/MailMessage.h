#pragma once

#include <vector>

#include "platform/Bytes.h"

namespace navoket {

// What one mail says: a plain-text body and, optionally, the same in HTML.
// Texts are code-page-936 bytes.
struct MailMessage {
    Text sender;
    std::vector<Text> recipients;
    Text subject;
    Text body;
    Text htmlBody = {};  // empty: a plain-text mail of one part
};

// The message as sent after DATA (RFC 5322 with MIME, RFC 2045): headers and
// base64 body, each line ended by CR LF; with an HTML body, a
// multipart/alternative of the plain part and the HTML part (RFC 2046
// section 5.1.4). hostName goes into the Message-ID.
Bytes buildMailMessage(const MailMessage& message, const Text& hostName);

// True when the text holds a byte that must never reach a header line or an
// SMTP command: C0 controls (CR, LF, NUL, ...) and DEL. Tab counts as well.
bool hasControlCharacter(const Text& text);

}  // namespace navoket
