#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/Bytes.h"
#include "web/HttpTransport.h"

namespace navoket {

// What changes from one hop of a request to the next.
struct HopPlan {
    HopTarget to;
    std::string_view method = "GET";
    bool sendBody = false;
    std::string_view body;
    bool withCredentials = true;  // the first origin's credentials still apply
};

// The wire request of a hop as far as the plan says: target, method, body.
TransportRequest plannedRequest(const HopPlan& plan);

struct RedirectPolicy {
    bool follow = true;
    int limit = 20;  // redirects followed; the one after them ends the request
    // Where the Location of a followed redirect leads; nothing: the redirect
    // itself is the reply.
    std::function<std::optional<HopTarget>(const Text& location, const HopTarget& from)> next;
};

// Builds the wire request of a hop. Its bounds' total is the whole request's:
// later hops get what is left of it.
using HopRequestBuilder = std::function<TransportRequest(const HopPlan&)>;
// Sees each reply before the next hop goes out (cookies a redirect sets).
using HopReplyObserver = std::function<void(const HopPlan&, const TransportReply&)>;

// Makes the request and follows the redirects both Windows stacks follow by
// themselves (301, 302, 303, 307, 308). RFC 9110 15.4: 303 makes every method
// but HEAD a GET; 301 and 302 turn a POST into a GET, as browsers do; the body
// then goes. Credentials go no further than the origin they were given for.
// More redirects than the limit give the last one's head, no body and a
// tooManyRedirects error.
TransportReply followRedirects(HopPlan plan, const RedirectPolicy& policy,
                               const HopRequestBuilder& build,
                               const HopReplyObserver& observe = {});

}  // namespace navoket
