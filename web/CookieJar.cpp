/*
 * Keeps one process-wide set of cookies from Set-Cookie values and builds the Cookie line for each
 * request. store parses a value against the request's host and path, and keep merges it under the
 * mutex, replacing any cookie with the same name, domain and path. cookieLine sweeps expired
 * cookies, picks those whose host, path and secure flag fit, and orders them. A creation counter
 * that survives replacement fixes each cookie's place in that order.
 */
#include "web/CookieJar.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "web/PublicSuffix.h"

namespace navoket {

namespace {

// Beyond this many cookies the oldest go: a hostile server cannot grow the jar
// without bound.
constexpr std::size_t maximumCookies = 3000;
// RFC 6265bis 5.6.2: a Max-Age is capped at 400 days.
constexpr long long longestMaxAge = 400LL * 24 * 3600;

Text lowerAscii(Text text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

Text trimWhitespace(const Text& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == Text::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Treats a host of only digits and dots, or any host with a colon, as an address, so a domain
// cookie never suffix-matches it.
bool isIpAddress(const Text& host) {
    return host.find_first_not_of("0123456789.") == Text::npos || host.find(':') != Text::npos;
}

// RFC 6265 5.1.3.
bool domainMatches(const Text& host, const Text& domain) {
    if (host == domain) {
        return true;
    }
    // The suffix must start on a label boundary: host "a.example.com" against "example.com" has
    // '.' at index 1 (13 - 11 - 1), so it matches; "badexample.com" has 'd' at that index and does
    // not.
    return !isIpAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// RFC 6265 5.1.4.
Text defaultPath(const Text& requestPath) {
    // A path that is empty or not absolute falls back to "/"; otherwise the result is everything
    // before the last slash, so "/a/b/c" gives "/a/b" and "/a" gives "/".
    if (requestPath.empty() || requestPath[0] != '/') {
        return "/";
    }
    const std::size_t last = requestPath.rfind('/');
    return last == 0 ? Text("/") : requestPath.substr(0, last);
}

// A prefix match that stops on a segment boundary: cookie path "/a" fits "/a" and "/a/b" but not
// "/ab", where the next character is 'b'.
bool pathMatches(const Text& requestPath, const Text& cookiePath) {
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) {
        return false;
    }
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

// One "key=value" attribute of a Set-Cookie value, key in lower case.
struct Attribute {
    Text key;
    Text value;
};

// Splits the text from position from on ';'; an attribute without '=' gets an empty value, so
// flags such as Secure are still recognised by their key.
std::vector<Attribute> attributesOf(const Text& setCookieValue, std::size_t from) {
    std::vector<Attribute> attributes;
    while (from < setCookieValue.size()) {
        std::size_t end = setCookieValue.find(';', from);
        if (end == Text::npos) {
            end = setCookieValue.size();
        }
        const Text attribute = setCookieValue.substr(from, end - from);
        const std::size_t split = attribute.find('=');
        attributes.push_back(
            {lowerAscii(trimWhitespace(attribute.substr(0, split))),
             split == Text::npos ? Text() : trimWhitespace(attribute.substr(split + 1))});
        from = end + 1;
    }
    return attributes;
}

// RFC 6265 5.2.1 and 5.3: curl_getdate reads the date formats servers send
// (years before 1583 fail); a date that does not parse is ignored.
std::optional<std::chrono::sys_seconds> expiryOf(const Text& date) {
    const time_t when = curl_getdate(date.c_str(), nullptr);
    if (when == -1) {
        return std::nullopt;
    }
    return std::chrono::sys_seconds(std::chrono::seconds(when));
}

// A Max-Age of zero or less yields the earliest time, which keep and dropExpired treat as already
// expired; a positive one is capped at 400 days from now.
std::chrono::sys_seconds maxAgeExpiry(const Text& value, std::chrono::sys_seconds now) {
    const long long seconds = std::strtoll(value.c_str(), nullptr, 10);
    if (seconds <= 0) {
        return std::chrono::sys_seconds::min();
    }
    return now + std::chrono::seconds(std::min(seconds, longestMaxAge));
}

bool isMaxAge(const Text& value) {
    return !value.empty() && value.find_first_not_of("-0123456789") == Text::npos;
}

}  // namespace

CookieJar& CookieJar::instance() {
    static CookieJar jar;
    return jar;
}

Text CookieJar::cookieLine(const Text& host, const Text& path, bool secure) {
    const std::lock_guard lock(m_mutex);
    if (m_cookies.empty()) {
        return {};
    }
    dropExpired(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    const Text lowerHost = lowerAscii(host);
    std::vector<const Cookie*> matching;
    for (const Cookie& cookie : m_cookies) {
        // A host-only cookie needs the exact host, and a secure cookie goes out only when secure
        // is set.
        const bool hostFits =
            cookie.hostOnly ? lowerHost == cookie.domain : domainMatches(lowerHost, cookie.domain);
        if (hostFits && pathMatches(path, cookie.path) && (secure || !cookie.secure)) {
            matching.push_back(&cookie);
        }
    }
    // RFC 6265 5.4: longer paths first, then the older cookie first.
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        // Example: paths "/a/b" and "/" put "/a/b" first; cookies with equal path lengths go by
        // their creation counter, so a replaced cookie keeps its place.
        if (a->path.size() != b->path.size()) {
            return a->path.size() > b->path.size();
        }
        return a->created < b->created;
    });
    Text line;
    for (const Cookie* cookie : matching) {
        if (!line.empty()) {
            line += "; ";
        }
        line += cookie->name + "=" + cookie->value;
    }
    return line;
}

void CookieJar::store(const Text& setCookieValue, const Text& host, const Text& path) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::optional<Cookie> cookie = parse(setCookieValue, host, path, now);
    if (cookie) {
        keep(std::move(*cookie), now);
    }
}

void CookieJar::clear() {
    const std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

// RFC 6265 5.2 and 5.3; nothing for a cookie that must be ignored.
std::optional<CookieJar::Cookie> CookieJar::parse(const Text& setCookieValue, const Text& host,
                                                  const Text& path, Seconds now) {
    // The name=value pair is the text before the first ';'; a pair without '=' or with an empty
    // name makes the whole value ignored.
    const std::size_t semicolon = setCookieValue.find(';');
    const Text pair = setCookieValue.substr(0, semicolon);
    const std::size_t equals = pair.find('=');
    Cookie cookie;
    cookie.name = trimWhitespace(pair.substr(0, equals));
    if (equals == Text::npos || cookie.name.empty()) {
        return std::nullopt;
    }
    cookie.value = trimWhitespace(pair.substr(equals + 1));
    cookie.domain = lowerAscii(host);
    cookie.path = defaultPath(path);
    std::optional<Seconds> maxAge;
    const std::size_t from = semicolon == Text::npos ? setCookieValue.size() : semicolon + 1;
    for (const Attribute& attribute : attributesOf(setCookieValue, from)) {
        const Text& value = attribute.value;
        if (attribute.key == "domain" && !value.empty()) {
            const Text domain = lowerAscii(value[0] == '.' ? value.substr(1) : value);
            if (!domainMatches(cookie.domain, domain)) {
                return std::nullopt;
            }
            // A public suffix only ever names the host itself: the cookie
            // then stays host-only; from any other host it is refused.
            if (isPublicSuffix(domain)) {
                if (domain != cookie.domain) {
                    return std::nullopt;
                }
                continue;
            }
            cookie.hostOnly = false;
            cookie.domain = domain;
        } else if (attribute.key == "path") {
            cookie.path = !value.empty() && value[0] == '/' ? value : defaultPath(path);
        } else if (attribute.key == "secure") {
            cookie.secure = true;
        } else if (attribute.key == "max-age" && isMaxAge(value)) {
            maxAge = maxAgeExpiry(value, now);
        } else if (attribute.key == "expires") {
            if (const std::optional<Seconds> when = expiryOf(value)) {
                cookie.expires = when;
            }
        }
    }
    // Max-Age wins over Expires whatever their order, because it is applied only after all the
    // attributes are read.
    if (maxAge) {
        cookie.expires = maxAge;
    }
    return cookie;
}

void CookieJar::keep(Cookie cookie, Seconds now) {
    const std::lock_guard lock(m_mutex);
    // A cookie is identified by name, domain and path; a match is replaced in place and keeps its
    // creation counter, so its order in cookieLine does not change.
    auto same = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& stored) {
        return stored.name == cookie.name && stored.domain == cookie.domain &&
               stored.path == cookie.path;
    });
    const bool expired = cookie.expires && *cookie.expires <= now;
    if (same != m_cookies.end()) {
        cookie.created = same->created;
        // An already expired value for a stored cookie removes it, so a server can delete a cookie
        // by sending it already expired.
        if (expired) {
            m_cookies.erase(same);
        } else {
            *same = std::move(cookie);
        }
        return;
    }
    if (expired) {
        return;
    }
    cookie.created = ++m_counter;
    m_cookies.push_back(std::move(cookie));
    // Only one cookie is added per call, so erasing the single front entry, the earliest stored,
    // keeps the size at the limit.
    if (m_cookies.size() > maximumCookies) {
        m_cookies.erase(m_cookies.begin());
    }
}

// Called under the lock from cookieLine; cookies without an expiry are not removed by this sweep.
void CookieJar::dropExpired(Seconds now) {
    std::erase_if(m_cookies,
                  [now](const Cookie& cookie) { return cookie.expires && *cookie.expires <= now; });
}

}  // namespace navoket
