#include "web/HttpTransport.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "web/CurlHandle.h"
#include "web/CurlTransfer.h"
#include "web/TransportErrors.h"

namespace navoket {

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the callbacks of one transfer learn while libcurl runs it.
struct Exchange {
    CURL* handle = nullptr;
    Text headerBlock;
    Bytes body;
    bool headerOverflow = false;
    bool bodyOverflow = false;
    bool requestSent = false;
    bool silenceExpired = false;
    bool totalExpired = false;
    std::size_t headerLimit = 0;
    TransferBounds bounds;
    SteadyClock::time_point started = SteadyClock::now();
    SteadyClock::time_point lastActivity = started;
    curl_off_t uploaded = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t collectHeader(char* data, size_t size, size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    exchange->lastActivity = SteadyClock::now();
    std::string_view line(data, size * count);
    // Every status line starts a new block: interim 1xx replies and proxy
    // replies are not part of the final header block.
    if (line.substr(0, 5) == "HTTP/") {
        exchange->headerBlock.clear();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    exchange->headerBlock.append(line).append("\r\n");
    if (exchange->headerBlock.size() > exchange->headerLimit) {
        exchange->headerOverflow = true;
        return 0;
    }
    return size * count;
}

size_t collectBody(char* data, size_t size, size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    exchange->lastActivity = SteadyClock::now();
    const size_t length = size * count;
    if (exchange->body.size() + length > transportBodyLimit) {
        exchange->bodyOverflow = true;
        return 0;
    }
    exchange->body.append(data, length);
    return length;
}

// Called once the connection (and any proxy tunnel) stands, just before the
// request goes out: the silence bound counts from here.
int noteRequestSent(void* context, char*, char*, int, int) {
    auto* exchange = static_cast<Exchange*>(context);
    exchange->requestSent = true;
    exchange->lastActivity = SteadyClock::now();
    return CURL_PREREQFUNC_OK;
}

// Between waits: ends the transfer at the total bound, or at the silence
// bound once the request is under way; otherwise says when to look again.
std::optional<SteadyClock::time_point> watchBounds(Exchange& exchange) {
    const SteadyClock::time_point now = SteadyClock::now();
    const SteadyClock::time_point totalEnd = exchange.started + exchange.bounds.total;
    if (now >= totalEnd) {
        exchange.totalExpired = true;
        return std::nullopt;
    }
    if (!exchange.requestSent) {
        return totalEnd;
    }
    curl_off_t uploaded = 0;
    curl_easy_getinfo(exchange.handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    if (uploaded != exchange.uploaded) {
        exchange.uploaded = uploaded;
        exchange.lastActivity = now;
    }
    const SteadyClock::time_point silenceEnd = exchange.lastActivity + exchange.bounds.idle;
    if (now >= silenceEnd) {
        exchange.silenceExpired = true;
        return std::nullopt;
    }
    return std::min(totalEnd, silenceEnd);
}

// A name a Windows stack could look up: letters, digits, "-", "_" and ".".
// Anything else (a query glued to the host, user information, an empty name)
// cannot be resolved and must not reach libcurl's own URL parser.
bool isResolvableHost(const Text& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_';
    });
}

// Space and control bytes would break the request line; they go percent-encoded.
Text safeTarget(const Text& target) {
    static const char hex[] = "0123456789ABCDEF";
    Text result;
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result.empty() ? Text("/") : result;
}

bool goesThroughProxy(const TransportRequest& request) {
    return request.proxy.kind != ProxyKind::none && !(request.proxy.httpOnly && request.to.secure);
}

// Whether a line names the header: "Name:" or libcurl's empty form "Name;".
bool namesHeader(const Text& line, std::string_view name) {
    return line.size() > name.size() && strncasecmp(line.c_str(), name.data(), name.size()) == 0 &&
           (line[name.size()] == ':' || line[name.size()] == ';');
}

bool hasLineFor(const std::vector<Text>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(),
                       [name](const Text& line) { return namesHeader(line, name); });
}

// libcurl writes a Host line of its own, or a given one, right after the
// request line, unless the list first removes it with an empty "Host:"; then
// a given Host line is written where it stands among the others. libcurl's
// own additions go: no Accept of its own, no Expect: 100-continue (the body
// goes at once), no form Content-Type it was not told about, no
// Proxy-Connection. A header with nothing after ":" only removes libcurl's
// line of that name; it is listed only where libcurl would add that line.
bool applyHeaderLines(CurlHandle& curl, const TransportRequest& request) {
    const std::vector<Text>& lines = request.headerLines;
    bool ok = !hasLineFor(lines, "Host") || curl.appendHeader("Host:");
    for (const Text& line : lines) {
        ok = ok && curl.appendHeader(line);
    }
    const bool plainProxy = goesThroughProxy(request) && request.proxy.kind == ProxyKind::http;
    const struct {
        const char* name;
        bool added;  // libcurl would add a line of this name
    } removals[] = {
        {"Accept", true},
        {"Expect", request.sendBody},
        {"Content-Type", request.sendBody},
        {"Proxy-Connection", plainProxy},
    };
    for (const auto& removal : removals) {
        if (removal.added && !hasLineFor(lines, removal.name)) {
            ok = ok && curl.appendHeader(Text(removal.name) + ":");
        }
    }
    return ok && curl.applyHeaders();
}

// Sets options one after the other and remembers whether all of them took.
class OptionSetter {
public:
    explicit OptionSetter(CURL* handle) : m_handle(handle) {}
    template <typename Value>
    void operator()(CURLoption option, Value value) {
        m_ok = m_ok && curl_easy_setopt(m_handle, option, value) == CURLE_OK;
    }
    bool ok() const { return m_ok; }

private:
    CURL* m_handle;
    bool m_ok = true;
};

void setTarget(OptionSetter& set, const TransportRequest& request) {
    const HopTarget& to = request.to;
    const Text origin = Text(to.secure ? "https://" : "http://") + hostHeaderValue(to);
    // Through an HTTP proxy without a tunnel the request line carries the whole
    // address (RFC 9112 3.2.2).
    const bool absoluteForm =
        goesThroughProxy(request) && request.proxy.kind == ProxyKind::http && !to.secure;
    const Text target = absoluteForm ? origin + safeTarget(to.target) : safeTarget(to.target);
    // libcurl copies string options, so the temporaries may go.
    set(CURLOPT_URL, (origin + "/").c_str());
    set(CURLOPT_REQUEST_TARGET, target.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // Request headers go to the server only, never into a proxy's CONNECT.
    set(CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Certificate errors never stop a request, as the Windows stacks are told.
    set(CURLOPT_SSL_VERIFYPEER, 0L);
    set(CURLOPT_SSL_VERIFYHOST, 0L);
}

// Basic at once is sent with the first request; otherwise libcurl answers a
// challenge in whatever scheme it names.
void setCredentials(OptionSetter& set, CURLoption authOption, CURLoption userOption,
                    CURLoption passwordOption, const Credentials& credentials) {
    if (credentials.mode == AuthMode::none) {
        return;
    }
    set(authOption, static_cast<long>(credentials.mode == AuthMode::basicAtOnce ? CURLAUTH_BASIC
                                                                                : CURLAUTH_ANY));
    set(userOption, credentials.user.c_str());
    set(passwordOption, credentials.password.c_str());
}

void setRoute(OptionSetter& set, const TransportRequest& request) {
    if (!goesThroughProxy(request)) {
        // An empty proxy also keeps libcurl from reading proxy environment variables.
        set(CURLOPT_PROXY, "");
    } else {
        const bool socks = request.proxy.kind == ProxyKind::socks4;
        set(CURLOPT_PROXY, request.proxy.address.c_str());
        // The Windows stacks speak SOCKS version 4 and resolve the name themselves.
        set(CURLOPT_PROXYTYPE, static_cast<long>(socks ? CURLPROXY_SOCKS4 : CURLPROXY_HTTP));
        if (request.proxy.address.find(':') == Text::npos) {
            set(CURLOPT_PROXYPORT, socks ? 1080L : 80L);
        }
        setCredentials(set, CURLOPT_PROXYAUTH, CURLOPT_PROXYUSERNAME, CURLOPT_PROXYPASSWORD,
                       request.proxyCredentials);
    }
    setCredentials(set, CURLOPT_HTTPAUTH, CURLOPT_USERNAME, CURLOPT_PASSWORD,
                   request.serverCredentials);
}

void setCallbacks(OptionSetter& set, Exchange& exchange) {
    set(CURLOPT_ERRORBUFFER, exchange.errorText);
    set(CURLOPT_PREREQFUNCTION, &noteRequestSent);
    set(CURLOPT_PREREQDATA, &exchange);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.bounds.connect.count()));
    set(CURLOPT_HEADERFUNCTION, &collectHeader);
    set(CURLOPT_HEADERDATA, &exchange);
    set(CURLOPT_WRITEFUNCTION, &collectBody);
    set(CURLOPT_WRITEDATA, &exchange);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transportBodyLimit));
}

void setMethodAndBody(OptionSetter& set, const TransportRequest& request) {
    if (request.method == "HEAD") {
        // A reply to HEAD has no body, whatever its Content-Length says.
        set(CURLOPT_NOBODY, 1L);
    } else if (request.sendBody) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // Never null: libcurl would read the body through a read callback.
        set(CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    // A GET that carries a body goes through the POST machinery under its own name.
    if (request.method != "POST" && (request.method != "GET" || request.sendBody)) {
        set(CURLOPT_CUSTOMREQUEST, Text(request.method).c_str());
    }
}

bool setUp(CurlHandle& curl, const TransportRequest& request, Exchange& exchange) {
    if (!applyHeaderLines(curl, request)) {
        return false;
    }
    exchange.bounds = request.bounds;
    exchange.headerLimit = request.headerBlockLimit;
    OptionSetter set(curl.get());
    setTarget(set, request);
    setRoute(set, request);
    setCallbacks(set, exchange);
    setMethodAndBody(set, request);
    return set.ok();
}

// Our own reasons first: the callbacks and the watch ended the transfer.
WebError errorOf(const CurlTransferEnd& end, const Exchange& exchange) {
    if (end.cancelled) {
        return {WebErrorKind::cancelled, "stop requested"};
    }
    if (exchange.totalExpired) {
        return {WebErrorKind::totalTimeout, "over the total bound"};
    }
    if (exchange.silenceExpired) {
        return {WebErrorKind::silence, "no data within the silence bound"};
    }
    if (exchange.bodyOverflow) {
        return {WebErrorKind::tooLarge, "body over the size limit"};
    }
    if (exchange.headerOverflow) {
        return {WebErrorKind::headTooLarge, "header block over the size limit"};
    }
    return transportError(end.code, exchange.errorText);
}

TransportReply replyOf(CURL* handle, Exchange& exchange, const CurlTransferEnd& end) {
    TransportReply reply;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    // libcurl refuses a single reply header line over its own limit as out of
    // memory, after the status line came: the request went out, the head is
    // too large.
    const bool lineRefused = reply.status > 0 && end.code == CURLE_OUT_OF_MEMORY;
    // A request that could not be written out (libcurl refuses a request head
    // over 1 MiB) or not sent counts as never under way.
    reply.requestSent = lineRefused || (exchange.requestSent && end.code != CURLE_SEND_ERROR &&
                                        end.code != CURLE_OUT_OF_MEMORY);
    reply.headersReceived = reply.status > 0 && !exchange.headerOverflow && !lineRefused;
    if (reply.headersReceived) {
        reply.headerBlock = std::move(exchange.headerBlock);
        const char* location = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location != nullptr) {
            reply.redirectUrl = location;
        }
    }
    reply.complete = end.code == CURLE_OK && !end.cancelled && !end.endedByWatch;
    reply.body = std::move(exchange.body);
    if (lineRefused) {
        reply.error = {WebErrorKind::headTooLarge, "a reply header line over libcurl's limit"};
    } else if (!reply.complete) {
        reply.error = errorOf(end, exchange);
    }
    return reply;
}

TransportReply refused(WebErrorKind kind, const char* why) {
    TransportReply reply;
    reply.error = {kind, why};
    return reply;
}

}  // namespace

Text hostHeaderValue(const HopTarget& to) {
    const int schemePort = to.secure ? 443 : 80;
    return to.port == schemePort ? to.host : to.host + ":" + std::to_string(to.port);
}

TransportReply performTransfer(const TransportRequest& request) {
    if (!isResolvableHost(request.to.host)) {
        return refused(WebErrorKind::nameLookup, "not a host name");
    }
    if (request.to.port < 1 || request.to.port > 65535) {
        return refused(WebErrorKind::badAddress, "port out of range");
    }
    // The exchange outlives the handle that points its callbacks at it.
    Exchange exchange;
    CurlHandle curl;
    exchange.handle = curl.get();
    if (!curl.valid() || !setUp(curl, request, exchange)) {
        return refused(WebErrorKind::internal, "the request could not be prepared");
    }
    const CurlTransferEnd end =
        runCurlTransfer(curl.get(), [&exchange] { return watchBounds(exchange); });
    return replyOf(curl.get(), exchange, end);
}

}  // namespace navoket
