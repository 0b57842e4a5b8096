#include "web/WebRequestInet.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "text/TextSearch.h"
#include "text/Trim.h"
#include "web/BlockLines.h"
#include "web/CookieJar.h"
#include "web/HeaderRules.h"
#include "web/Headers.h"
#include "web/HttpTransport.h"
#include "web/RedirectChain.h"
#include "web/ReplyCookies.h"
#include "web/RequestMethodTable.h"
#include "web/Url.h"

namespace navoket {

namespace {

constexpr std::string_view DefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// WinINet's header buffer: a block that does not fit leaves it as it started.
constexpr std::size_t responseHeaderBufferSize = 5000;
constexpr int redirectLimit = 20;

Text chooseAgent(const Text& block) {
    if (!containsIgnoringCase(block, "User-Agent:")) {
        return Text(DefaultUserAgent);
    }
    const Text agent = trimText(textBetween(block + "\r\n", "User-Agent:", "\r\n"));
    return agent.empty() ? headerValue(block) : agent;
}

ProxyRoute chooseProxy(const Text& proxy, bool socksProxy, bool secure) {
    ProxyRoute route;
    if (proxy.empty()) {
        return route;
    }
    route.address = proxy;
    if (socksProxy) {
        route.kind = ProxyKind::socks4;  // "SOCKS=" + proxy: every scheme
    } else {
        route.kind = ProxyKind::http;
        route.httpOnly = !secure;  // "http=" + proxy for a plain request
    }
    return route;
}

// The lines a block lacks, each appended behind a line break; an empty block
// starts as the Accept line.
void completeHeaderBlock(Text& block, const Text& url, int method) {
    const Text referer = "Referer: " + url;
    const DefaultHeader defaults[] = {
        {"Accept:", "Accept: */*"},
        {"Referer:", referer},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", true},
    };
    if (block.empty()) {
        block = "Accept: */*";
    }
    appendMissingHeaders(block, defaults, method, LineJoin::breakBefore);
}

// The lines of the block as they go on the wire. WinINet keeps one User-Agent
// header, so a User-Agent line of the block goes into the single line that
// carries the chosen agent. Lines without a name cannot be sent.
std::vector<Text> blockLines(const Text& block) {
    std::vector<Text> lines;
    std::size_t from = 0;
    while (from < block.size()) {
        const auto lineEnd =
            std::find_if(block.begin() + static_cast<std::ptrdiff_t>(from), block.end(),
                         [](char c) { return c == '\r' || c == '\n'; });
        const auto end = static_cast<std::size_t>(lineEnd - block.begin());
        const Text line = block.substr(from, end - from);
        from = end + 1;
        const Text name = headerName(line);
        if (!name.empty() && !equalsIgnoringCase(name, "User-Agent")) {
            lines.push_back(wireHeaderLine(line));
        }
    }
    return lines;
}

// The body that goes with a method other than GET: postBytes, or the bytes of
// postText, which the caller's postBytes then receive.
Bytes requestBody(const InetRequestOptions& options, int method) {
    if (method == 0) {
        return {};
    }
    if (options.postBytes != nullptr && !options.postBytes->empty()) {
        return *options.postBytes;
    }
    Bytes body = bytesToText(options.postText);
    if (options.postBytes != nullptr) {
        *options.postBytes = body;
    }
    return body;
}

HopTarget targetOf(const Text& url) {
    UrlParts parts = urlParts(url);
    HopTarget target;
    target.secure = startsWithIgnoringCase(url, "https://");
    target.host = std::move(parts.host);
    // Port 0 is WinINet's INTERNET_INVALID_PORT_NUMBER: the service's default port.
    target.port = parts.port != 0 ? parts.port : (target.secure ? 443 : 80);
    target.target = std::move(parts.path);
    return target;
}

Text pathWithoutQuery(const Text& path) {
    return path.substr(0, path.find_first_of("?#"));
}

// Whether a line's name, trimmed of blanks and full-width spaces (A1 A1), may
// be Set-Cookie in any case: the first byte past those is an "s".
bool mayBeSetCookie(const Text& line) {
    const std::size_t first = line.find_first_not_of(" \xA1");
    return first != Text::npos && (line[first] == 's' || line[first] == 'S');
}

void storeReplyCookies(const Text& headerBlock, const HopTarget& target) {
    forEachBlockLine(headerBlock, [&target](const Text& line) {
        const std::size_t colon = line.find(':');
        if (colon != Text::npos && mayBeSetCookie(line) &&
            equalsIgnoringCase(headerName(line), "Set-Cookie")) {
            CookieJar::instance().store(trimText(line.substr(colon + 1)), target.host,
                                        pathWithoutQuery(target.target));
        }
        return true;
    });
}

// What every hop of one call shares.
struct InetCall {
    Text agent;  // on one header line: it ends at a line break
    std::vector<Text> lines;
    ProxyRoute proxy;
    bool useCookieJar = false;  // cookies given by the caller switch the jar off both ways
};

// WinINet sends Content-Length with any body and with every POST or PUT, then
// its one User-Agent line, the block, and the cookies its own store holds.
TransportRequest hopRequest(const InetCall& call, const HopPlan& plan) {
    TransportRequest request = plannedRequest(plan);
    request.proxy = call.proxy;
    request.bounds = processTransferBounds();
    if (plan.sendBody) {
        request.headerLines.push_back("Content-Length: " + std::to_string(plan.body.size()));
    }
    if (!call.agent.empty()) {
        request.headerLines.push_back("User-Agent: " + call.agent);
    }
    request.headerLines.insert(request.headerLines.end(), call.lines.begin(), call.lines.end());
    if (call.useCookieJar) {
        const Text stored = CookieJar::instance().cookieLine(
            plan.to.host, pathWithoutQuery(plan.to.target), plan.to.secure);
        if (!stored.empty()) {
            request.headerLines.push_back("Cookie: " + stored);
        }
    }
    return request;
}

InetCall callOf(const Text& url, const InetRequestOptions& options, int method, bool secure) {
    Text block =
        options.fixHeaderCase ? normalizeHeaders(options.extraHeaders) : options.extraHeaders;
    InetCall call;
    const Text agent = chooseAgent(block);
    call.agent = agent.substr(0, agent.find_first_of("\r\n"));
    call.proxy = chooseProxy(options.proxy, options.socksProxy, secure);
    call.useCookieJar = options.sendCookies == nullptr;
    if (options.completeHeaders) {
        completeHeaderBlock(block, url, method);
    }
    if (options.sendCookies != nullptr && !options.sendCookies->empty()) {
        block += "\r\n" + cookieHeaderLine(*options.sendCookies, false);
    }
    call.lines = blockLines(block);
    return call;
}

void deliverOutputs(const TransportReply& reply, const InetRequestOptions& options) {
    const bool fits = reply.headersReceived && reply.headerBlock.size() < responseHeaderBufferSize;
    const Text responseHeaders =
        fits ? bytesToText(reply.headerBlock) : Text(responseHeaderBufferSize, ' ');
    const Text receivedCookies =
        receivedCookieSet(responseHeaders, options.sendCookies, options.autoMergeCookies);
    if (options.receivedCookies != nullptr) {
        *options.receivedCookies = receivedCookies;
    }
    if (options.responseHeaders != nullptr) {
        *options.responseHeaders = responseHeaders;
    }
    if (options.outcome != nullptr) {
        options.outcome->replied = reply.complete;
        options.outcome->status = reply.headersReceived ? reply.status : 0;
        options.outcome->failure = reply.error;
    }
}

}  // namespace

Bytes webRequestInet(const Text& url, const InetRequestOptions& options) {
    const int method = requestMethodIndex(options.method);
    const std::string_view methodName = RequestMethodTable[static_cast<std::size_t>(method)];
    const Bytes body = requestBody(options, method);
    HopPlan plan;
    plan.to = targetOf(url);
    plan.method = methodName;
    // A HEAD request goes without its body: libcurl cannot send one and still
    // read the reply as the answer to a HEAD.
    plan.sendBody =
        methodName != "HEAD" && (!body.empty() || methodName == "POST" || methodName == "PUT");
    plan.body = body;
    const InetCall call = callOf(url, options, method, plan.to.secure);

    RedirectPolicy policy;
    policy.follow = !options.noRedirect;
    policy.limit = redirectLimit;
    policy.next = [](const Text& location, const HopTarget&) { return targetOf(location); };
    TransportReply reply = followRedirects(
        plan, policy, [&call](const HopPlan& hop) { return hopRequest(call, hop); },
        [&call](const HopPlan& hop, const TransportReply& hopReply) {
            if (call.useCookieJar && hopReply.headersReceived) {
                storeReplyCookies(hopReply.headerBlock, hop.to);
            }
        });
    deliverOutputs(reply, options);
    return std::move(reply.body);
}

void clearInetCookieStore() {
    CookieJar::instance().clear();
}

void setInetTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds idle,
                               std::chrono::milliseconds total) {
    setProcessTransferBounds({connect, idle, total});
}

}  // namespace navoket
