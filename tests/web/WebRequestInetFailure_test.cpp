/*
 * Tests how webRequestInet reports transport failures and long or slow bodies. It uses a recording
 * server, a blackhole server that never accepts, a freed loopback port and addresses that fail
 * name lookup. SetUp shortens the inet time-outs and TearDown sets 60 s and 30 s, so the silent
 * rows end quickly and later tests get those values. Each failure row checks the partial body, the
 * failure kind, the status, the response-header output and the cookie outputs.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/RecordingHttpServer.h"
#include "web/WebRequestInet.h"

namespace navoket {
namespace {

using test::RecordingHttpServer;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// A loopback port with nothing listening on it: bound once, then released.
int closedPort() {
    // Port 0 lets the system choose a free port. If bind or getsockname fails, the port stays 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

class WebRequestInetFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ready());
        // These shortened bounds let the silent, stalled and never-accepting rows fail well inside
        // the 10 s check below.
        setInetTimeoutsForTesting(1500ms, 800ms);
    }
    void TearDown() override { setInetTimeoutsForTesting(60s, 30s); }

    RecordingHttpServer m_server;
};

// When reply is absent the row is not served by the recording server and url is requested as
// given. headersArrive means a status line came back, so the status is 200 and the headers start
// with "HTTP/1.1 ".
struct FailureRow {
    const char* name;
    std::optional<Json> reply;  // scripted for the recording server
    const char* url;            // used when there is no reply
    bool headersArrive;
    WebErrorKind failure;
    std::size_t partialBytes = 0;  // body bytes that arrived before the failure
};

// Every failure keeps what arrived of the body (as a read loop that stops at
// the failing read does), an outcome that says why, WinINet's
// outputs (5000 spaces unless headers arrived, the caller's cookies merged with
// nothing), within the time-outs.
TEST_F(WebRequestInetFailureTest, TransportFailuresGiveADefinedResult) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    RecordingHttpServer::Options neverAccepting;
    // A server that never accepts, so the connect does not complete and must hit its time-out.
    neverAccepting.blackhole = true;
    RecordingHttpServer blackhole(neverAccepting);
    ASSERT_TRUE(blackhole.ready());
    const std::string unreachable = blackhole.url("/");
    // The '?' and '@' rows are expected to fail at name lookup, so the query or the user part is
    // not split off from the host. The 100 MiB row keeps no body bytes although one arrived.
    const FailureRow rows[] = {
        {"connection refused", std::nullopt, refused.c_str(), false, WebErrorKind::connect},
        {"connect never completes", std::nullopt, unreachable.c_str(), false,
         WebErrorKind::connectTimeout},
        {"name not resolved", std::nullopt, "http://nonexistent.invalid/", false,
         WebErrorKind::nameLookup},
        {"host with a query glued on", std::nullopt, "http://127.0.0.1?x=1", false,
         WebErrorKind::nameLookup},
        {"user information as host", std::nullopt, "http://user:pw@127.0.0.1/", false,
         WebErrorKind::nameLookup},
        {"server never answers", Json{{"silent", true}}, nullptr, false, WebErrorKind::silence},
        {"connection closed without a reply", Json{{"close", true}}, nullptr, false,
         WebErrorKind::noReply},
        {"body cut off", Json{{"body", std::string(1000, 'b')}, {"length", 1000}, {"cutAfter", 10}},
         nullptr, true, WebErrorKind::brokenReply, 10},
        {"body stalls after a few bytes", Json{{"body", std::string(1000, 'b')}, {"holdAfter", 10}},
         nullptr, true, WebErrorKind::silence, 10},
        {"body announced over the size limit",
         Json{{"body", "x"}, {"length", 100 * 1024 * 1024}, {"cutAfter", 1}}, nullptr, true,
         WebErrorKind::tooLarge},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string url = row.url == nullptr ? m_server.url("/f") : row.url;
        if (row.reply) {
            ASSERT_TRUE(m_server.script({*row.reply}));
        }
        // Preset values show the outputs are overwritten: received becomes the sent "a=1" merged
        // with no new cookies, and headers lose "old".
        Text send = "a=1";
        Text received = "old=1";
        Text headers = "old";
        InetOutcome outcome;
        InetRequestOptions options;
        options.sendCookies = &send;
        options.receivedCookies = &received;
        options.responseHeaders = &headers;
        options.outcome = &outcome;
        const auto started = std::chrono::steady_clock::now();
        const Bytes body = webRequestInet(url, options);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_EQ(body, std::string(row.partialBytes, 'b'));
        EXPECT_FALSE(outcome.replied);
        EXPECT_EQ(outcome.failure.kind, row.failure) << outcome.failure;
        EXPECT_EQ(outcome.status, row.headersArrive ? 200 : 0);
        // Compares only the first 9 characters, the status-line prefix.
        EXPECT_EQ(headers.compare(0, 9, "HTTP/1.1 ") == 0, row.headersArrive);
        if (!row.headersArrive) {
            EXPECT_EQ(headers, std::string(5000, ' '));
        }
        EXPECT_EQ(send, "a=1");
        EXPECT_EQ(received, "a=1");
    }
}

TEST_F(WebRequestInetFailureTest, FiftyMegabyteBodyArrivesWhole) {
    // 50 MiB with no failure, so the size limit that refused the 100 MiB announcement lies above
    // this.
    const size_t size = 50u * 1024 * 1024;
    ASSERT_TRUE(m_server.script({Json{{"bodySize", size}}}));
    InetOutcome outcome;
    InetRequestOptions options;
    options.outcome = &outcome;
    const Bytes body = webRequestInet(m_server.url("/big"), options);
    EXPECT_TRUE(outcome.replied) << outcome.failure;
    EXPECT_EQ(body.size(), size);
    EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
}

// The receive time-out bounds silence, not the whole exchange.
TEST_F(WebRequestInetFailureTest, SlowBodyWithinTheReceiveTimeOutArrives) {
    // Three 2-byte pieces with 400 ms pauses: each pause stays under the shortened silence bound,
    // while the whole exchange runs longer than that bound.
    ASSERT_TRUE(
        m_server.script({Json{{"body", "abcdef"}, {"pieceSize", 2}, {"pieceDelayMs", 400}}}));
    InetOutcome outcome;
    InetRequestOptions options;
    options.outcome = &outcome;
    EXPECT_EQ(webRequestInet(m_server.url("/slow"), options), "abcdef");
    EXPECT_TRUE(outcome.replied) << outcome.failure;
}

// A 500 is a reply, not a transport failure: the error page comes back as the body and replied
// holds.
TEST_F(WebRequestInetFailureTest, HttpStatusIsNoFailure) {
    ASSERT_TRUE(m_server.script(
        {Json{{"status", "HTTP/1.1 500 Internal Server Error"}, {"body", "error page"}}}));
    InetOutcome outcome;
    InetRequestOptions options;
    options.outcome = &outcome;
    EXPECT_EQ(webRequestInet(m_server.url("/"), options), "error page");
    EXPECT_TRUE(outcome.replied);
    EXPECT_EQ(outcome.status, 500);
}

}  // namespace
}  // namespace navoket
