/*
 * Turns error kinds into names for logs and tests, and prints a WebError as its kind's name
 * followed by any detail.
 */
#include "web/WebError.h"

#include <ostream>

namespace navoket {

const char* webErrorKindName(WebErrorKind kind) {
    // Each enumerator has a case. "unknown" comes only from a value outside them, such as one cast
    // from an out-of-range int.
    switch (kind) {
        case WebErrorKind::none:
            return "none";
        case WebErrorKind::badAddress:
            return "badAddress";
        case WebErrorKind::nameLookup:
            return "nameLookup";
        case WebErrorKind::proxyLookup:
            return "proxyLookup";
        case WebErrorKind::connect:
            return "connect";
        case WebErrorKind::connectTimeout:
            return "connectTimeout";
        case WebErrorKind::proxy:
            return "proxy";
        case WebErrorKind::tls:
            return "tls";
        case WebErrorKind::sendFailed:
            return "sendFailed";
        case WebErrorKind::silence:
            return "silence";
        case WebErrorKind::totalTimeout:
            return "totalTimeout";
        case WebErrorKind::noReply:
            return "noReply";
        case WebErrorKind::brokenReply:
            return "brokenReply";
        case WebErrorKind::badReply:
            return "badReply";
        case WebErrorKind::headTooLarge:
            return "headTooLarge";
        case WebErrorKind::tooLarge:
            return "tooLarge";
        case WebErrorKind::tooManyRedirects:
            return "tooManyRedirects";
        case WebErrorKind::cancelled:
            return "cancelled";
        case WebErrorKind::internal:
            return "internal";
    }
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, const WebError& error) {
    out << webErrorKindName(error.kind);
    // An empty detail prints the bare name, so {connect, ""} prints "connect" with no parentheses.
    if (!error.detail.empty()) {
        out << " (" << error.detail << ")";
    }
    return out;
}

}  // namespace navoket
