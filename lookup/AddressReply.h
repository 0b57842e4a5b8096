#pragma once

#include "lookup/AddressServiceTable.h"
#include "platform/Bytes.h"

namespace navoket {

struct PublicAddress {
    Text address;
    Text place;
};

// The reply of a row's request as the text that its markers are cut from, read
// the row's way. The text that webRequestWinHttp returns (returnedText) is
// taken as it is, up to its first zero byte.
Text addressReplyText(ReplyReading reading, const Bytes& reply);

// The address and the place cut from that text as the row says; a missing
// marker gives an empty text.
PublicAddress cutAddressReply(const AddressService& row, const Text& text);

// The default service's result page: the src of the root page's first inline
// frame. One that does not begin with "http" (exact case; "HTTP" does not)
// gets "http:" in front, which completes a protocol-relative "//host/path".
Text frameAddress(const Bytes& rootPage);

}  // namespace navoket
