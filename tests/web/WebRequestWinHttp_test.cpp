/*
 * Drives webRequestWinHttp against a RecordingHttpServer on the loopback address and compares
 * either the exact bytes the server received or the values written back through the options'
 * output pointers. Each test builds fresh WinHttpRequestOptions and points statusText and the
 * other outputs at locals. The server's script call queues one reply per request, and clear
 * empties its record of received requests. Expected requests are assembled from the shared header
 * lines below, and replaceAll puts in the live host and port. The last test checks
 * namedHeaderValue on its own.
 */
#include "web/WebRequestWinHttp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RecordingHttpServer.h"
#include "tests/web/ReplaceAll.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

using test::RecordingHttpServer;
using Json = nlohmann::json;

// The header lines sent when completeHeaders is left on, in the order every expected request needs
// them.
const std::string defaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: identity\r\n"
    "Accept-Language: zh-cn\r\n";
// Follows the default lines, and the form line where there is one, whenever the defaults are
// completed.
const std::string cacheLine = "Cache-Control: no-cache\r\n";
// Sent only with a POST body that brings no content type of its own, and still sent on the GET
// that a 302 makes of such a POST.
const std::string formLine = "Content-Type: application/x-www-form-urlencoded\r\n";

using test::replaceAll;

// The first request of the recorded WinHttp capture, from its hex dump.
std::string recordedRequest() {
    std::ifstream file(NAVOKET_REFERENCE_DATA_DIR "/winhttp-request.txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    // The file holds the capture as whitespace-separated hex pairs between two marker lines; 12 is
    // the length of the opening marker with its newline, so the substring starts at the first
    // pair.
    const size_t hexStart = text.find("--- hex ---\n");
    const size_t hexEnd = text.find("--- end ---", hexStart);
    // A missing file or marker yields an empty string, which the size check in the first test
    // catches before any request is sent.
    if (hexStart == std::string::npos || hexEnd == std::string::npos) {
        return {};
    }
    std::istringstream hex(text.substr(hexStart + 12, hexEnd - hexStart - 12));
    std::string bytes;
    for (std::string pair; hex >> pair;) {
        // Each pair is read in base 16 as one byte, so CR LF and body bytes come back verbatim; a
        // token that is not hex makes std::stoi throw.
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

class WebRequestWinHttpTest : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test before its body runs when the server could not start.
    void SetUp() override { ASSERT_TRUE(m_server.ready()); }
    // Matches the Host line the stack sends, so expected text can swap its {host} placeholder, or
    // the capture's host, for it.
    std::string host() const { return "127.0.0.1:" + std::to_string(m_server.port()); }

    RecordingHttpServer m_server;
};

TEST_F(WebRequestWinHttpTest, DefaultRequestIsTheRecordedCapture) {
    const std::string recorded = recordedRequest();
    ASSERT_EQ(recorded.size(), 276u);
    Text status;
    WinHttpRequestOptions options;
    options.statusText = &status;
    // Default options give a plain GET with completed headers; the recording must equal the
    // capture byte for byte once the capture's host and port are replaced.
    EXPECT_EQ(webRequestWinHttp(m_server.url("/json"), options), "ok");
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(m_server.requests(),
              std::vector<std::string>{replaceAll(recorded, "127.0.0.1:18931", host())});
}

// Over TLS with a self-signed certificate the same block goes inside.
TEST(WebRequestWinHttpTls, SecureDefaultRequestIgnoresCertificateErrors) {
    // The TLS server is built here instead of in the fixture; the same capture is expected inside
    // the TLS stream, so the self-signed certificate must not stop the request.
    RecordingHttpServer::Options tls;
    tls.tls = true;
    RecordingHttpServer server(tls);
    ASSERT_TRUE(server.ready());
    Text status;
    WinHttpRequestOptions options;
    options.statusText = &status;
    EXPECT_EQ(webRequestWinHttp(server.url("/json"), options), "ok");
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(server.requests(),
              std::vector<std::string>{replaceAll(recordedRequest(), "127.0.0.1:18931",
                                                  "127.0.0.1:" + std::to_string(server.port()))});
}

// One row of the header table: setUp changes only the fields its case needs on otherwise default
// options.
struct RequestRow {
    const char* name;
    const char* path;
    std::function<void(WinHttpRequestOptions&)> setUp;
    std::string expected;  // {host} stands for the server's host and port
};

TEST_F(WebRequestWinHttpTest, SendsTheHeaderBlockOfEachParameter) {
    // Static so the captureless lambdas can reach it, and so the pointer stored in sendCookies
    // stays valid after setUp returns and through the request.
    static Text cookies;
    // The ending most rows share: the stack's Host line, Connection: Keep-Alive, then the blank
    // line that closes the headers.
    const std::string tail = "Host: {host}\r\nConnection: Keep-Alive\r\n\r\n";
    const RequestRow rows[] = {
        {"POST adds the form type and Content-Length", "/p",
         [](WinHttpRequestOptions& o) {
             // Method 1 sends POST; the ten bytes of postText give Content-Length: 10 and follow
             // the headers as the body.
             o.method = 1;
             o.postText = "vessel=ABC";
         },
         "POST /p HTTP/1.1\r\n" + defaultLines + formLine + cacheLine +
             "Content-Length: 10\r\nHost: {host}\r\nConnection: Keep-Alive\r\n\r\nvessel=ABC"},
        {"a given content type in any case is not doubled", "/p",
         [](WinHttpRequestOptions& o) {
             o.method = 1;
             o.postText = "t";
             // The lower-case name goes out as Content-Type, ahead of the defaults, and the form
             // type is then left out.
             o.extraHeaders = "content-type: text/plain";
         },
         "POST /p HTTP/1.1\r\nContent-Type: text/plain\r\n" + defaultLines + cacheLine +
             "Content-Length: 1\r\nHost: {host}\r\nConnection: Keep-Alive\r\n\r\nt"},
        {"a GET carries its postText", "/g?q=1",
         [](WinHttpRequestOptions& o) { o.postText = "a=1"; },
         "GET /g?q=1 HTTP/1.1\r\n" + defaultLines + cacheLine +
             "Content-Length: 3\r\nHost: {host}\r\nConnection: Keep-Alive\r\n\r\na=1"},
        {"postBytes goes before postText, zero bytes included", "/b",
         [](WinHttpRequestOptions& o) {
             // Method 3 sends PUT. With both bodies set only postBytes is sent, and Content-Length
             // 3 counts its zero byte.
             o.method = 3;
             o.postText = "text";
             // The length form of the constructor keeps the zero byte that a char-pointer
             // constructor would stop at.
             o.postBytes = Bytes("\x01\x00\x02", 3);
         },
         "PUT /b HTTP/1.1\r\n" + defaultLines + cacheLine + "Content-Length: 3\r\n" + tail +
             std::string("\x01\x00\x02", 3)},
        {"method 8 is GET", "/8", [](WinHttpRequestOptions& o) { o.method = 8; },
         "GET /8 HTTP/1.1\r\n" + defaultLines + cacheLine + tail},
        {"method -1 is GET", "/m", [](WinHttpRequestOptions& o) { o.method = -1; },
         "GET /m HTTP/1.1\r\n" + defaultLines + cacheLine + tail},
        {"method 5 is DELETE", "/d", [](WinHttpRequestOptions& o) { o.method = 5; },
         "DELETE /d HTTP/1.1\r\n" + defaultLines + cacheLine + tail},
        {"extra headers first, names fixed, defaults after", "/x",
         [](WinHttpRequestOptions& o) { o.extraHeaders = "x-requested-with: 1\r\nuser-agent: U"; },
         "GET /x HTTP/1.1\r\nX-Requested-With: 1\r\nUser-Agent: U\r\n"
         "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: identity\r\n"
         "Accept-Language: zh-cn\r\n" +
             cacheLine + tail},
        {"fixHeaderCase false keeps the names", "/f",
         [](WinHttpRequestOptions& o) {
             // With completeHeaders false neither the default lines nor Cache-Control are added,
             // leaving the given lines and the tail.
             o.extraHeaders = "x-a: 1";
             o.completeHeaders = false;
             o.fixHeaderCase = false;
         },
         "GET /f HTTP/1.1\r\nx-a: 1\r\n" + tail},
        {"a keep-alive line is dropped", "/k",
         [](WinHttpRequestOptions& o) {
             // Only keep-alive spelled this way and followed by CR LF is removed, as this row and
             // the next two show.
             o.extraHeaders = "Connection: keep-alive\r\nX-A: 1";
             o.completeHeaders = false;
         },
         "GET /k HTTP/1.1\r\nX-A: 1\r\n" + tail},
        {"Keep-Alive in another case stays, and the stack adds none", "/k",
         [](WinHttpRequestOptions& o) {
             // This line is kept as given and the request carries no second Connection line, so
             // Host comes last.
             o.extraHeaders = "Connection: Keep-Alive\r\nX-A: 1";
             o.completeHeaders = false;
         },
         "GET /k HTTP/1.1\r\nConnection: Keep-Alive\r\nX-A: 1\r\nHost: {host}\r\n\r\n"},
        {"a last keep-alive line has no CR LF after it and stays", "/k",
         [](WinHttpRequestOptions& o) {
             o.extraHeaders = "X-A: 1\r\nConnection: keep-alive";
             o.completeHeaders = false;
         },
         "GET /k HTTP/1.1\r\nX-A: 1\r\nConnection: keep-alive\r\nHost: {host}\r\n\r\n"},
        {"cookies get their own line", "/c",
         [](WinHttpRequestOptions& o) {
             // The Cookie line follows the extra headers; with completeHeaders off it stands right
             // before the tail.
             cookies = "a=1";
             o.sendCookies = &cookies;
             o.completeHeaders = false;
             o.extraHeaders = "X-A: 1";
         },
         "GET /c HTTP/1.1\r\nX-A: 1\r\nCookie: a=1\r\n" + tail},
        {"a complete Cookie line is not prefixed again", "/c",
         [](WinHttpRequestOptions& o) {
             // A value already starting with "Cookie: " is sent as it is, after Cache-Control when
             // the defaults are on.
             cookies = "Cookie: a=1";
             o.sendCookies = &cookies;
         },
         "GET /c HTTP/1.1\r\n" + defaultLines + "Cache-Control: no-cache\r\nCookie: a=1\r\n" +
             tail},
        {"a Cookie line in the extra headers wins", "/c",
         [](WinHttpRequestOptions& o) {
             cookies = "a=1";
             o.sendCookies = &cookies;
             // A Cookie line in extraHeaders is sent under the name Cookie and takes the place of
             // sendCookies, whose a=1 is not sent.
             o.extraHeaders = "cookie: b=2";
             o.completeHeaders = false;
         },
         "GET /c HTTP/1.1\r\nCookie: b=2\r\n" + tail},
        {"without normalisation the default lines keep their CR LF", "/n",
         [](WinHttpRequestOptions& o) {
             cookies = "a=1";
             o.sendCookies = &cookies;
             // fixHeaderCase false with completeHeaders on still yields the full default block,
             // each line ended by CR LF.
             o.fixHeaderCase = false;
         },
         "GET /n HTTP/1.1\r\n" + defaultLines + cacheLine + "Cookie: a=1\r\n" + tail},
        {"an empty header value is sent", "/e",
         [](WinHttpRequestOptions& o) {
             // A name with a colon and nothing after it is sent unchanged.
             o.extraHeaders = "X-Empty:";
             o.completeHeaders = false;
         },
         "GET /e HTTP/1.1\r\nX-Empty:\r\n" + tail},
        {"Basic server credentials go with the request", "/s",
         [](WinHttpRequestOptions& o) {
             o.userName = "u";
             // The colon inside the password is kept, and the Authorization line comes before the
             // extra headers.
             o.password = "p:w";
             o.completeHeaders = false;
             o.extraHeaders = "X-A: 1";
         },
         "GET /s HTTP/1.1\r\nAuthorization: Basic dTpwOnc=\r\nX-A: 1\r\n" + tail},
        {"a user name without password sets no credentials", "/s",
         [](WinHttpRequestOptions& o) {
             // A user name alone adds no Authorization line.
             o.userName = "u";
             o.completeHeaders = false;
             o.extraHeaders = "X-A: 1";
         },
         "GET /s HTTP/1.1\r\nX-A: 1\r\n" + tail},
    };
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.name);
        // clear empties the server's record so requests() holds only this row's request; a failed
        // clear stops the loop.
        ASSERT_TRUE(m_server.clear());
        Text status;
        WinHttpRequestOptions options;
        options.statusText = &status;
        // Options are fresh on each pass, so nothing a row sets reaches the next, apart from the
        // static cookies, which every cookie row sets again.
        row.setUp(options);
        EXPECT_EQ(webRequestWinHttp(m_server.url(row.path), options), "ok");
        EXPECT_EQ(status, "200 OK");
        EXPECT_EQ(m_server.requests(),
                  std::vector<std::string>{replaceAll(row.expected, "{host}", host())});
    }
}

TEST_F(WebRequestWinHttpTest, AnEmptyPathWithAQueryRequestsTheRoot) {
    // The URL has no slash before the query; the first 16 bytes must be the whole request line
    // "GET / HTTP/1.1" with its CR LF.
    EXPECT_EQ(webRequestWinHttp("http://" + host() + "?x=1"), "ok");
    const std::vector<std::string> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, 16), "GET / HTTP/1.1\r\n");
}

TEST_F(WebRequestWinHttpTest, ReplyOutputsReplaceTheCallersValues) {
    const std::string page = "<html>captured</html>";
    // The scripted reply has a status line, four header lines and a body; the server adds
    // Content-Length, here 21, the length of page.
    ASSERT_TRUE(
        m_server.script({Json{{"status", "HTTP/1.1 404 Not Found"},
                              {"headers",
                               {"Content-Type: text/html", "Set-Cookie: sid=42; path=/; HttpOnly",
                                "Set-Cookie: t=1", "set-cookie: x=1"}},
                              {"body", page}}}));
    // Every output starts with a value so the checks can tell which ones the call overwrites.
    Text headers = "old";
    Text received = "old=1";
    Text status = "old";
    Text location = "kept";
    Bytes body = "old";
    WinHttpRequestOptions options;
    options.responseHeaders = &headers;
    options.receivedCookies = &received;
    options.statusText = &status;
    options.redirectLocation = &location;
    options.responseBody = &body;
    // The call returns the body as text even for a 404 status.
    EXPECT_EQ(webRequestWinHttp(m_server.url("/"), options), page);
    EXPECT_EQ(headers,
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n"
              "Set-Cookie: sid=42; path=/; HttpOnly\r\nSet-Cookie: t=1\r\nset-cookie: x=1\r\n"
              "Content-Length: 21\r\n\r\n");
    // Only lines spelled Set-Cookie are collected, each cut at its first semicolon, so path and
    // HttpOnly go and the lower-case set-cookie line is left out.
    EXPECT_EQ(received, "sid=42; t=1");
    EXPECT_EQ(status, "404 Not Found");
    // No Location header came back, so the caller's value is left as it was.
    EXPECT_EQ(location, "kept");
    EXPECT_EQ(body, page);
}

TEST_F(WebRequestWinHttpTest, CookiesCarryAcrossTwoRequests) {
    // Two scripted replies, served in order to the two requests below.
    ASSERT_TRUE(m_server.script({Json{{"headers", {"Set-Cookie: sid=7; path=/"}}, {"body", "1"}},
                                 Json{{"headers", {"Set-Cookie: b=3"}}, {"body", "2"}}}));
    Text cookies = "a=1; b=2";
    Text received;
    WinHttpRequestOptions options;
    options.sendCookies = &cookies;
    options.receivedCookies = &received;
    options.completeHeaders = false;
    options.extraHeaders = "X-A: 1";
    EXPECT_EQ(webRequestWinHttp(m_server.url("/1"), options), "1");
    // The new cookie goes in front of the caller's set; this request itself still sent the
    // original a=1; b=2, as requests[0] shows.
    EXPECT_EQ(cookies, "sid=7; a=1; b=2");
    EXPECT_EQ(received, "sid=7; a=1; b=2");
    EXPECT_EQ(webRequestWinHttp(m_server.url("/2"), options), "2");
    // b=3 replaces b=2 and moves to the front, so each name appears once in the merged set.
    EXPECT_EQ(cookies, "b=3; sid=7; a=1");
    const std::vector<std::string> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("\r\nCookie: a=1; b=2\r\n"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nCookie: sid=7; a=1; b=2\r\n"), std::string::npos);

    // Without merging the caller's set stays as it was.
    options.autoMergeCookies = false;
    // The record is not cleared here, and only c=4 from this reply reaches receivedCookies.
    ASSERT_TRUE(m_server.script({Json{{"headers", {"Set-Cookie: c=4"}}, {"body", "3"}}}));
    EXPECT_EQ(webRequestWinHttp(m_server.url("/3"), options), "3");
    EXPECT_EQ(cookies, "b=3; sid=7; a=1");
    EXPECT_EQ(received, "c=4");
}

TEST_F(WebRequestWinHttpTest, RedirectsAreFollowedUnlessNoRedirect) {
    const Json redirect{{"status", "HTTP/1.1 302 Found"},
                        {"headers", {"location: /next", "Set-Cookie: r=1"}},
                        {"body", "moved"}};
    // The 302 reply carries a lower-case location header and a cookie; the second scripted reply
    // answers the followed request.
    ASSERT_TRUE(m_server.script({redirect, Json{{"body", "arrived"}}}));
    Text location = "none";
    Text status;
    WinHttpRequestOptions options;
    options.method = 1;
    options.postText = "a=1";
    options.redirectLocation = &location;
    options.statusText = &status;
    EXPECT_EQ(webRequestWinHttp(m_server.url("/start"), options), "arrived");
    EXPECT_EQ(status, "200 OK");
    // When the redirect is followed, redirectLocation keeps the caller's value.
    EXPECT_EQ(location, "none");
    std::vector<std::string> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // 302 turns the POST into a GET without body; the headers stay.
    EXPECT_EQ(requests[1], "GET /next HTTP/1.1\r\n" + defaultLines + formLine + cacheLine +
                               "Host: " + host() + "\r\nConnection: Keep-Alive\r\n\r\n");

    // Clears the record so that only the unfollowed request is counted below.
    ASSERT_TRUE(m_server.clear());
    ASSERT_TRUE(m_server.script({redirect}));
    // With noRedirect the 302 itself is the result: its body, its status, and /next taken from its
    // location header.
    options.noRedirect = true;
    EXPECT_EQ(webRequestWinHttp(m_server.url("/start"), options), "moved");
    EXPECT_EQ(status, "302 Found");
    EXPECT_EQ(location, "/next");
    EXPECT_EQ(m_server.requests().size(), 1u);
}

// One case of the charset table: body is what the server sends, expected is what the call returns.
struct CharsetRow {
    const char* name;
    std::string body;
    std::string expected;
};

// The page's own declaration in its first 1024 bytes decides; the text comes
// back in code page 936.
TEST_F(WebRequestWinHttpTest, DecodesTheDeclaredCharset) {
    // In the utf-8 rows the first string is sent and the second is expected back.
    const std::string zhongUtf8 = "\xE4\xB8\xAD";
    const std::string zhongGbk = "\xD6\xD0";
    // Five hundred characters, which the row below shows is treated as an unknown charset name.
    const std::string longName(500, 'q');
    // In the 1024-byte row the declaration starts at byte 1020, so it does not lie wholly inside
    // the first 1024 bytes and is not used.
    const CharsetRow rows[] = {
        {"utf-8", "<meta charset=\"utf-8\">" + zhongUtf8, "<meta charset=\"utf-8\">" + zhongGbk},
        {"UTF-8 in a content attribute",
         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + zhongUtf8,
         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + zhongGbk},
        {"gbk read as it is", "<meta charset=gbk>" + zhongGbk, "<meta charset=gbk>" + zhongGbk},
        {"gb2312 read as it is, even when not GBK", "<meta charset='gb2312'>" + zhongUtf8,
         "<meta charset='gb2312'>" + zhongUtf8},
        {"GBK goes through the converter", "<meta charset=\"GBK\">" + zhongGbk,
         "<meta charset=\"GBK\">" + zhongGbk},
        {"big5", "<meta charset=\"big5\">\xA4\xA4", "<meta charset=\"big5\">" + zhongGbk},
        {"an unknown charset leaves the text", "<meta charset=\"x-nowhere\">" + zhongUtf8,
         "<meta charset=\"x-nowhere\">" + zhongUtf8},
        {"a charset name of 500 characters is unknown", "<meta charset=" + longName + ">\xC3\xA9",
         "<meta charset=" + longName + ">\xC3\xA9"},
        {"a declaration after the first 1024 bytes is not seen",
         std::string(1020, ' ') + "<meta charset=\"utf-8\">" + zhongUtf8,
         std::string(1020, ' ') + "<meta charset=\"utf-8\">" + zhongUtf8},
        {"no declaration", zhongUtf8, zhongUtf8},
        {"the text ends at a zero byte", std::string("ab\0cd", 5), "ab"},
        {"a leading byte-order mark goes, and ? stands for what code page 936 lacks",
         "\xEF\xBB\xBF <meta charset=utf-8>\xF0\x9F\x98\x80\xE2\x82\xAC",
         " <meta charset=utf-8>??\x80"},
    };
    for (const CharsetRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row scripts one reply; the record is not cleared, since only the returned text and
        // raw body are checked.
        ASSERT_TRUE(m_server.script({Json{{"body", row.body}}}));
        Bytes raw;
        WinHttpRequestOptions options;
        // responseBody receives the undecoded bytes, which must equal what was sent, even in the
        // row where the returned text stops at the zero byte.
        options.responseBody = &raw;
        EXPECT_EQ(webRequestWinHttp(m_server.url("/page"), options), row.expected);
        EXPECT_EQ(raw, row.body);
    }
}

TEST(NamedHeaderValue, TakesTheFirstLineThatBeginsWithTheName) {
    struct Row {
        const char* block;
        const char* name;
        const char* expected;
    };
    // The rows set these rules: the name is matched with its case, it must be followed by a colon
    // and a space, and the first line that begins with the name decides even when it gives no
    // value, as with Connection-Extra and nospace.
    const Row rows[] = {
        {"Connection: keep-alive\r\nX: 1", "Connection", "keep-alive"},
        {"X: 1\r\nConnection: close\r\nConnection: keep-alive", "Connection", "close"},
        {"connection: keep-alive", "Connection", ""},
        {"Connection-Extra: a\r\nConnection: b", "Connection", ""},
        {"Connection: a Connection: b", "Connection", "b"},
        {"Connection:nospace", "Connection", ""},
        {"", "Connection", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        EXPECT_EQ(namedHeaderValue(row.block, row.name), row.expected);
    }
}

}  // namespace
}  // namespace navoket
