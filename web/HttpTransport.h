#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "web/TransferBounds.h"
#include "web/WebError.h"

namespace navoket {

enum class ProxyKind { none, http, socks4 };

// Where one request goes through. httpOnly: a proxy that serves plain HTTP
// requests only (a Windows proxy list entry "http=host:port"); HTTPS requests
// then go directly.
struct ProxyRoute {
    ProxyKind kind = ProxyKind::none;
    Text address;  // host:port
    bool httpOnly = false;
};

// How credentials are given: at once with the request (RFC 7617 Basic), or
// only in answer to a 401 / 407 challenge, in the scheme the challenge names.
enum class AuthMode { none, basicAtOnce, onChallenge };

struct Credentials {
    AuthMode mode = AuthMode::none;
    Text user;
    Text password;
};

// Scheme, host, port and request target of one request.
struct HopTarget {
    bool secure = false;
    Text host;
    int port = 80;
    Text target = "/";  // path with query, sent as given
};

// One request exactly as it goes on the wire.
struct TransportRequest {
    HopTarget to;
    std::string_view method = "GET";
    bool sendBody = false;  // a body (possibly empty) goes with the request
    std::string_view body;  // the caller's bytes; they outlive the request
    // In order, without line ends; libcurl writes them after the request line.
    // A Host line among them is written where it stands instead of first.
    std::vector<Text> headerLines;
    ProxyRoute proxy;
    Credentials serverCredentials;
    Credentials proxyCredentials;  // for the proxy's own challenge or CONNECT
    TransferBounds bounds;
    std::size_t headerBlockLimit = 1024 * 1024;  // a larger reply head is refused
};

struct TransportReply {
    bool requestSent = false;  // connection (and any tunnel) made and request written
    bool headersReceived = false;
    bool complete = false;  // the whole reply arrived
    long status = 0;
    Text headerBlock;  // status line first, CR LF lines, ends with the empty line
    Bytes body;        // the whole body only when complete, else what arrived
    Text redirectUrl;  // absolute target of a Location header
    WebError error;    // why the reply is not complete
};

// "host" or "host:port" as a Host header and an origin name it: the port
// only when it is not the scheme's own.
Text hostHeaderValue(const HopTarget& to);

// Replies with a larger body are refused.
inline constexpr std::size_t transportBodyLimit = 64u * 1024 * 1024;

// Makes one request on a connection of its own and reads the whole reply.
// Watches the calling thread's stop token: a stop ends it at once with a
// cancelled error.
TransportReply performTransfer(const TransportRequest& request);

}  // namespace navoket
