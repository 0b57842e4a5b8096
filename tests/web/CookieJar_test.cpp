/*
 * Tests the process-wide cookie jar through table rows. Each row clears the jar, stores Set-Cookie
 * strings as if they came from a given request host and path, then compares the Cookie line built
 * for a later request's host, path and secure flag. The jar is one shared instance, so every test
 * clears it before each case and again when it ends, and no cookie leaks into another test. The
 * cases cover host and domain matching, default and segment-wise path matching, ordering, Secure,
 * replacement, expiry at far dates, a flood of cookies and Domain values that are public suffixes.
 */
#include "web/CookieJar.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace navoket {
namespace {

// One received cookie: the Set-Cookie text together with the host and path of the request that
// brought it, which give the cookie's default domain and path.
struct StoredCookie {
    const char* setCookie;
    const char* host;
    const char* path;
};

// One case: the cookies stored in order, then the request asked about. expected is the exact
// Cookie line, and it is empty when nothing may be sent.
struct StoreRow {
    const char* name;
    std::vector<StoredCookie> stored;
    const char* host;
    const char* path;
    bool secure;
    const char* expected;
};

// Each row alone in an empty jar: its cookies stored, the line asked for.
void expectCookieLines(std::span<const StoreRow> rows) {
    // instance() hands back the same jar to every caller, so anything left in it by one row or
    // test would show up in the next.
    CookieJar& store = CookieJar::instance();
    for (const StoreRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this clear, a=1 stored for srv in the first row would still be sent in later
        // rows such as the Secure or Max-Age ones.
        store.clear();
        for (const StoredCookie& cookie : row.stored) {
            store.store(cookie.setCookie, cookie.host, cookie.path);
        }
        EXPECT_EQ(store.cookieLine(row.host, row.path, row.secure), row.expected);
    }
    // Left empty so the next test starts from nothing.
    store.clear();
}

TEST(CookieJar, SendsWhatMatchesTheRequest) {
    // Worked cases: a request to /dir/page.php gives the default path /dir, which /other does not
    // match. Path=/dir matches /dir/x because a '/' follows the prefix, while Path=/di is only a
    // string prefix and is not sent. With Path=/ and Path=/d, the longer path comes first: "b=2;
    // a=1".
    const StoreRow rows[] = {
        {"host-only cookie", {{"a=1", "srv", "/x"}}, "srv", "/", false, "a=1"},
        {"not to another host", {{"a=1", "srv", "/"}}, "other", "/", false, ""},
        {"host-only is not sent to subdomains",
         {{"a=1", "srv.cn", "/"}},
         "www.srv.cn",
         "/",
         false,
         ""},
        {"domain cookie reaches subdomains",
         {{"a=1; Domain=.srv.cn", "www.srv.cn", "/"}},
         "img.srv.cn",
         "/",
         false,
         "a=1"},
        {"domain of another site is refused",
         {{"a=1; Domain=evil.cn", "srv.cn", "/"}},
         "evil.cn",
         "/",
         false,
         ""},
        {"default path is the folder of the request",
         {{"a=1", "srv", "/dir/page.php"}},
         "srv",
         "/other",
         false,
         ""},
        {"path prefix matches on segments",
         {{"a=1; Path=/dir", "srv", "/"}, {"b=2; Path=/di", "srv", "/"}},
         "srv",
         "/dir/x",
         false,
         "a=1"},
        {"longer paths first",
         {{"a=1; Path=/", "srv", "/"}, {"b=2; Path=/d", "srv", "/"}},
         "srv",
         "/d/e",
         false,
         "b=2; a=1"},
        {"secure only over HTTPS", {{"a=1; Secure", "srv", "/"}}, "srv", "/", false, ""},
        {"secure over HTTPS", {{"a=1; Secure", "srv", "/"}}, "srv", "/", true, "a=1"},
        {"a new value replaces the old",
         {{"a=1", "srv", "/"}, {"a=2", "srv", "/"}},
         "srv",
         "/",
         false,
         "a=2"},
        {"Max-Age=0 deletes",
         {{"a=1", "srv", "/"}, {"a=x; Max-Age=0", "srv", "/"}},
         "srv",
         "/",
         false,
         ""},
        {"an expiry in the past deletes",
         {{"a=1", "srv", "/"}, {"a=x; Expires=Thu, 01 Jan 1970 00:00:01 GMT", "srv", "/"}},
         "srv",
         "/",
         false,
         ""},
        {"a future expiry keeps",
         {{"a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "srv", "/"}},
         "srv",
         "/",
         false,
         "a=1"},
        {"a pair without = is ignored", {{"flag; Path=/", "srv", "/"}}, "srv", "/", false, ""},
        {"an empty name is ignored", {{"=v", "srv", "/"}}, "srv", "/", false, ""},
        {"host names compare without case", {{"a=1", "SRV", "/"}}, "srv", "/", false, "a=1"},
    };
    expectCookieLines(rows);
}

// Stores 5000 distinct cookies for one host and expects the earliest to be gone and the latest
// kept. Only which end survives is checked, not how many cookies remain.
TEST(CookieJar, StaysBoundedUnderAFlood) {
    CookieJar& store = CookieJar::instance();
    store.clear();
    for (int i = 0; i < 5000; ++i) {
        store.store("c" + std::to_string(i) + "=1", "srv", "/");
    }
    const Text line = store.cookieLine("srv", "/", false);
    EXPECT_EQ(line.find("c0=1; "), Text::npos);
    EXPECT_NE(line.find("c4999=1"), Text::npos);
    store.clear();
}

// Dates far in the future or the past must neither overflow nor flip: a date
// after now keeps the cookie, one before now deletes it, whatever the year.
TEST(CookieJar, FarDatesKeepOrExpireWithoutOverflow) {
    const struct {
        const char* expires;
        bool kept;
    } rows[] = {
        {"Fri, 31 Dec 9999 23:59:59 GMT", true},
        {"Sat, 01 Jan 2263 00:00:00 GMT", true},  // beyond a nanosecond clock
        {"Tue, 19 Jan 2038 03:14:08 GMT", true},  // beyond 32-bit seconds
        {"Mon, 01 Jan 1601 00:00:00 GMT", false},
        {"Fri, 31 Dec 1600 23:59:59 GMT", false},
        {"Wed, 01 Jan 1677 00:00:00 GMT", false},  // before a nanosecond clock
        {"Thu, 01 Jan 1970 00:00:00 GMT", false},
    };
    CookieJar& store = CookieJar::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expires);
        store.clear();
        // old=1 is stored first without an expiry, so the dated old=2 must delete an existing
        // cookie when its date is past, not merely be refused. new=1 shows a fresh cookie with the
        // same date.
        store.store("old=1", "srv", "/");
        store.store(std::string("old=2; Expires=") + row.expires, "srv", "/");
        store.store(std::string("new=1; Expires=") + row.expires, "srv", "/");
        // The expected order has old=2 before new=1 at equal path length, so a replaced cookie
        // keeps its place ahead of cookies stored after it.
        EXPECT_EQ(store.cookieLine("srv", "/", false), row.kept ? "old=2; new=1" : "");
    }
    store.clear();
}

// RFC 6265 5.3 step 5 with the Public Suffix List: a Domain that names a
// public suffix would reach every site under it and is refused, unless it
// names the very host, which then keeps a host-only cookie.
TEST(CookieJar, RefusesADomainThatIsAPublicSuffix) {
    // Domain=.com from a.example.com is refused outright, because it names a suffix that is not
    // the host itself. Domain=com.cn sent by com.cn is kept but stays host-only, so x.com.cn gets
    // nothing.
    const StoreRow rows[] = {
        {"a top-level domain",
         {{"a=1; Domain=com", "a.example.com", "/"}},
         "b.other.com",
         "/",
         false,
         ""},
        {"nor for its own host",
         {{"a=1; Domain=.com", "a.example.com", "/"}},
         "a.example.com",
         "/",
         false,
         ""},
        {"a two-label suffix",
         {{"a=1; Domain=com.cn", "www.example.com.cn", "/"}},
         "x.com.cn",
         "/",
         false,
         ""},
        {"a private suffix",
         {{"a=1; Domain=github.io", "me.github.io", "/"}},
         "you.github.io",
         "/",
         false,
         ""},
        {"the registered domain is fine",
         {{"a=1; Domain=example.com", "a.example.com", "/"}},
         "b.example.com",
         "/",
         false,
         "a=1"},
        {"a suffix naming the host stays host-only",
         {{"a=1; Domain=com.cn", "com.cn", "/"}},
         "com.cn",
         "/",
         false,
         "a=1"},
        {"which is not sent below it",
         {{"a=1; Domain=com.cn", "com.cn", "/"}},
         "x.com.cn",
         "/",
         false,
         ""},
    };
    expectCookieLines(rows);
}

}  // namespace
}  // namespace navoket
