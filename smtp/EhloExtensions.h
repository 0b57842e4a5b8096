#pragma once

#include "platform/Bytes.h"

namespace navoket {

// What a server's EHLO reply (RFC 5321 section 4.1.1.1) offers, read from its
// lines after the first, keywords in any case.

// An extension keyword such as "STARTTLS" (RFC 3207), alone or with
// parameters.
bool offersExtension(const Text& ehloReply, const Text& keyword);

// A SASL mechanism in a line "250-AUTH LOGIN PLAIN" or the old
// "250-AUTH=LOGIN" form (RFC 4954).
bool offersMechanism(const Text& ehloReply, const Text& mechanism);

}  // namespace navoket
