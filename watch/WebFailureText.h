#pragma once

#include "platform/Bytes.h"
#include "web/WebError.h"

namespace navoket {

// Why a request to the schedule site failed, in the words the check's and
// the patrol's messages show (code page 936).
Text webFailureText(const WebError& error);

}  // namespace navoket
