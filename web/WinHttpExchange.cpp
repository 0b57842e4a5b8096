/*
 * Carries out one WinHttp-style exchange. The request becomes a HopPlan and a RedirectPolicy for
 * followRedirects, which asks hopRequest for the wire request of each hop and nextTarget for each
 * Location. Helpers turn second and millisecond time-outs into transfer bounds.
 */
#include "web/WinHttpExchange.h"

#include <cstdint>
#include <optional>

#include "web/HeaderRules.h"
#include "web/RedirectChain.h"

namespace navoket {

namespace {

constexpr int redirectLimit = 10;

HopTarget hopTargetOf(const WinHttpUrl& url, const Text& objectName) {
    return {url.secure, url.host, url.port, objectName};
}

TransportRequest hopRequest(const WinHttpExchangeRequest& request, const HopPlan& plan) {
    TransportRequest hop = plannedRequest(plan);
    hop.proxy = request.proxy;
    hop.proxyCredentials = request.proxyCredentials;
    // Proxy credentials go on every hop, server credentials only on hops the plan marks.
    if (plan.withCredentials) {
        hop.serverCredentials = request.serverCredentials;
    }
    hop.bounds = request.bounds;
    hop.headerBlockLimit = request.headerBlockLimit;
    for (const Text& line : request.headerLines) {
        hop.headerLines.push_back(wireHeaderLine(line));
    }
    // The caller's own lines win: Content-Length, Host and Connection are appended after them, in
    // that order, only when absent. A 5-byte body gives "Content-Length: 5".
    if (plan.sendBody && !hasHeaderNamed(request.headerLines, "Content-Length")) {
        hop.headerLines.push_back("Content-Length: " + std::to_string(plan.body.size()));
    }
    if (!hasHeaderNamed(request.headerLines, "Host")) {
        hop.headerLines.push_back("Host: " + hostHeaderValue(plan.to));
    }
    if (!hasHeaderNamed(request.headerLines, "Connection")) {
        hop.headerLines.push_back("Connection: Keep-Alive");
    }
    return hop;
}

// WinHttp's default redirect policy never leaves HTTPS for plain HTTP: the
// redirect itself is then the reply, as it is for a target it cannot crack.
std::optional<HopTarget> nextTarget(const Text& location, const HopTarget& from, bool httpsToHttp) {
    const std::optional<WinHttpUrl> next = crackWinHttpUrl(location);
    // No target, an empty host or a refused downgrade ends the chain.
    if (!next || next->host.empty() || (from.secure && !next->secure && !httpsToHttp)) {
        return std::nullopt;
    }
    return hopTargetOf(*next, winHttpObjectName(*next));
}

}  // namespace

TransportReply performWinHttpExchange(const WinHttpExchangeRequest& request) {
    HopPlan plan;
    plan.to = hopTargetOf(request.url, request.objectName);
    plan.method = request.method;
    plan.sendBody = request.sendBody;
    plan.body = request.body;
    RedirectPolicy policy;
    policy.follow = request.followRedirects;
    policy.limit = redirectLimit;
    policy.next = [&request](const Text& location, const HopTarget& from) {
        return nextTarget(location, from, request.httpsToHttpRedirects);
    };
    return followRedirects(plan, policy,
                           [&request](const HopPlan& hop) { return hopRequest(request, hop); });
}

int wrappedMilliseconds(int seconds) {
    // The product is taken modulo 2^32, so 3000000 seconds gives 3000000000, which wraps to
    // -1294967296.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds) * 1000));
}

std::chrono::milliseconds winHttpTimeout(int milliseconds) {
    // Both special values become one day, so the bound stays finite.
    if (milliseconds == 0 || milliseconds == -1) {
        return std::chrono::hours(24);
    }
    return std::chrono::milliseconds(milliseconds);
}

TransferBounds winHttpBounds(int connectMilliseconds, int receiveMilliseconds) {
    return boundsWithTotal(winHttpTimeout(connectMilliseconds),
                           winHttpTimeout(receiveMilliseconds));
}

}  // namespace navoket
