/*
 * Maps a libcurl result code to a WebError. kindOf groups the codes into kinds, and every code it
 * does not list is internal. transportError pairs that kind with words for logs.
 */
#include "web/TransportErrors.h"

namespace navoket {
namespace {

WebErrorKind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return WebErrorKind::none;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return WebErrorKind::badAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
            return WebErrorKind::nameLookup;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return WebErrorKind::proxyLookup;
        case CURLE_COULDNT_CONNECT:
            return WebErrorKind::connect;
        // Any libcurl timeout reads as connectTimeout, whatever stage it hit. This mapping never
        // yields silence, totalTimeout or headTooLarge.
        case CURLE_OPERATION_TIMEDOUT:
            return WebErrorKind::connectTimeout;
        case CURLE_PROXY:
            return WebErrorKind::proxy;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
            return WebErrorKind::tls;
        case CURLE_SEND_ERROR:
            return WebErrorKind::sendFailed;
        case CURLE_GOT_NOTHING:
            return WebErrorKind::noReply;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            return WebErrorKind::brokenReply;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return WebErrorKind::badReply;
        case CURLE_FILESIZE_EXCEEDED:
            return WebErrorKind::tooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
            return WebErrorKind::tooManyRedirects;
        case CURLE_ABORTED_BY_CALLBACK:
            return WebErrorKind::cancelled;
        default:
            return WebErrorKind::internal;
    }
}

}  // namespace

WebError transportError(CURLcode code, const char* detail) {
    // An empty detail counts as none, so libcurl's standard text for the code is used instead.
    const Text words =
        detail != nullptr && *detail != '\0' ? Text(detail) : curl_easy_strerror(code);
    // CURLE_OK always gives an empty detail, so failed() is false and printing the error shows
    // just "none".
    return {kindOf(code), code == CURLE_OK ? Text() : words};
}

}  // namespace navoket
