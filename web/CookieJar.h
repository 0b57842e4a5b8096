#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Bytes.h"

namespace navoket {

// The process-wide cookie jar that stands for a Windows stack's own cookie
// handling: requests that are not given cookies by their caller send the
// stored cookies that match them and store the cookies their replies set
// (RFC 6265 storage and matching, kept in memory for the life of the
// process). A Domain attribute that names a public suffix is refused.
class CookieJar {
public:
    static CookieJar& instance();

    // The value of a Cookie line for a request ("a=1; b=2"), empty when no
    // stored cookie matches.
    Text cookieLine(const Text& host, const Text& path, bool secure);
    // Stores the cookie of one Set-Cookie value received from host for path.
    void store(const Text& setCookieValue, const Text& host, const Text& path);
    void clear();

private:
    // Whole seconds since the epoch: every date a cookie can carry, from the
    // year 1601 to 9999 and beyond, fits without overflow.
    using Seconds = std::chrono::sys_seconds;
    struct Cookie {
        Text name;
        Text value;
        Text domain;
        Text path;
        bool hostOnly = true;
        bool secure = false;
        std::optional<Seconds> expires;
        std::uint64_t created = 0;
    };

    static std::optional<Cookie> parse(const Text& setCookieValue, const Text& host,
                                       const Text& path, Seconds now);
    void keep(Cookie cookie, Seconds now);
    void dropExpired(Seconds now);

    std::mutex m_mutex;
    std::vector<Cookie> m_cookies;
    std::uint64_t m_counter = 0;
};

}  // namespace navoket
