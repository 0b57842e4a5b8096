#pragma once

#include "platform/Bytes.h"
#include "smtp/MailResult.h"

namespace navoket {

// Why a mail was not sent, in the user's words (code page 936), without a
// closing full stop: the failure named, the server's or the TLS library's
// own words after it in brackets.
Text mailFailureReason(const MailResult& result);

}  // namespace navoket
