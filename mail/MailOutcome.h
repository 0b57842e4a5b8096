#pragma once

#include "platform/Bytes.h"
#include "smtp/MailResult.h"

namespace navoket {

// What became of one mail of the program: sent (the server took it for at
// least one recipient), or not, with the failure and the words that say why
// (code page 936, no closing full stop).
struct MailOutcome {
    MailFailure failure = MailFailure::none;
    Text reason;

    bool sent() const { return failure == MailFailure::none; }
};

}  // namespace navoket
