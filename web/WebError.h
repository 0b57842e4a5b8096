#pragma once

#include <iosfwd>

#include "platform/Bytes.h"

namespace navoket {

// What kept a web exchange from ending in a complete reply. The words a user
// reads are chosen where the failure is shown, not here.
enum class WebErrorKind {
    none,
    badAddress,        // a port out of range, or an address that cannot be requested
    nameLookup,        // the host name does not resolve (or is no name at all)
    proxyLookup,       // the proxy's name does not resolve
    connect,           // refused, or no route to the host
    connectTimeout,    // no connection (TCP, proxy, TLS) within the connect bound
    proxy,             // the proxy refused or broke the tunnel
    tls,               // the TLS handshake failed
    sendFailed,        // the request could not be written out
    silence,           // no data for the silence bound once the request was sent
    totalTimeout,      // the whole exchange ran over its total bound
    noReply,           // the connection closed without a reply
    brokenReply,       // the reply was cut off midway
    badReply,          // the reply is not HTTP
    headTooLarge,      // the reply's header block is over the limit
    tooLarge,          // the reply's body is over the limit
    tooManyRedirects,  // more redirects than the request follows
    cancelled,         // the thread's stop token was requested
    internal,          // the request could not be prepared, or libcurl failed otherwise
};

struct WebError {
    WebErrorKind kind = WebErrorKind::none;
    Text detail;  // what failed, in libcurl's or our own English words, for logs

    bool failed() const { return kind != WebErrorKind::none; }
};

// The kind's name as it stands in the enum ("nameLookup"), for logs and tests.
const char* webErrorKindName(WebErrorKind kind);

// "nameLookup (Could not resolve host: x)": for logs and test messages.
std::ostream& operator<<(std::ostream& out, const WebError& error);

}  // namespace navoket
