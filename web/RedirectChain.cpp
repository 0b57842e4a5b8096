/*
 * Runs one request and follows its redirects: each round builds a request from the HopPlan,
 * performs it, lets the observer see the reply, then asks the policy for the next target and
 * rewrites the plan for it. One total time bound spans all hops, so each transfer gets only the
 * time that remains.
 */
#include "web/RedirectChain.h"

#include <chrono>

namespace navoket {
namespace {

using SteadyClock = std::chrono::steady_clock;

bool isFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool turnsIntoGet(long status, std::string_view method) {
    // 303 turns any method but HEAD into GET; 301 and 302 turn only POST into GET; 307 and 308
    // keep the method and body.
    return (status == 303 && method != "HEAD") ||
           (status != 307 && status != 308 && method == "POST");
}

bool sameOrigin(const HopTarget& a, const HopTarget& b) {
    return a.secure == b.secure && a.port == b.port && a.host == b.host;
}

bool endsTheRequest(const TransportReply& reply) {
    return reply.error.kind == WebErrorKind::cancelled ||
           reply.error.kind == WebErrorKind::totalTimeout;
}

TransportReply endedWith(TransportReply reply, WebErrorKind kind, const char* why) {
    reply.complete = false;
    reply.body.clear();
    reply.error = {kind, why};
    return reply;
}

void moveOn(HopPlan& plan, long status, const HopTarget& next) {
    if (turnsIntoGet(status, plan.method)) {
        plan.method = "GET";
        plan.sendBody = false;
        plan.body = {};
    }
    // Once a hop leaves the origin, credentials stay off for the rest of the chain, even if a
    // later hop returns to it.
    plan.withCredentials = plan.withCredentials && sameOrigin(plan.to, next);
    plan.to = next;
}

}  // namespace

TransportRequest plannedRequest(const HopPlan& plan) {
    TransportRequest request;
    request.to = plan.to;
    request.method = plan.method;
    request.sendBody = plan.sendBody;
    request.body = plan.body;
    return request;
}

TransportReply followRedirects(HopPlan plan, const RedirectPolicy& policy,
                               const HopRequestBuilder& build, const HopReplyObserver& observe) {
    std::optional<SteadyClock::time_point> deadline;
    for (int redirects = 0;; ++redirects) {
        TransportRequest request = build(plan);
        const SteadyClock::time_point now = SteadyClock::now();
        if (!deadline) {
            // The deadline comes from the first request's bounds only; every later hop's total is
            // replaced by what remains of it.
            deadline = now + request.bounds.total;
        }
        request.bounds.total =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
        TransportReply reply = performTransfer(request);
        if (observe) {
            observe(plan, reply);
        }
        // A cancel or total time-out ends the chain even when a redirect head arrived.
        if (!policy.follow || !reply.headersReceived || endsTheRequest(reply) ||
            !isFollowedRedirect(reply.status) || reply.redirectUrl.empty()) {
            return reply;
        }
        const std::optional<HopTarget> next =
            policy.next ? policy.next(reply.redirectUrl, plan.to) : std::nullopt;
        if (!next) {
            return reply;
        }
        // With a limit of 3, the fourth redirect reply, which arrives after three follows, ends
        // the chain with an error and no body.
        if (redirects == policy.limit) {
            return endedWith(std::move(reply), WebErrorKind::tooManyRedirects,
                             "more redirects than followed");
        }
        moveOn(plan, reply.status, *next);
    }
}

}  // namespace navoket
