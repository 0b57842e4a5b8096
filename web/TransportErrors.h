#pragma once

#include <curl/curl.h>

#include "web/WebError.h"

namespace navoket {

// The error for a transfer that libcurl ended with code; detail is libcurl's
// own message when it gave one, its text for the code otherwise.
WebError transportError(CURLcode code, const char* detail);

}  // namespace navoket
