// Every request watches the stop token of its thread: a stop requested from
// another thread ends a wait on a silent server within well under a second,
// long before any time-out, and the request ends as cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/StopToken.h"
#include "tests/support/RecordingHttpServer.h"
#include "tests/support/StopTiming.h"
#include "text/CodePageText.h"
#include "web/WebRequestInet.h"
#include "web/WebRequestObject.h"
#include "web/WebRequestWinHttp.h"

namespace navoket {
namespace {

using test::RecordingHttpServer;
using test::timeToStop;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Far below the 30 s silence and 15 s object bounds the requests keep here.
constexpr auto promptly = 500ms;

class CancellationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ready());
        ASSERT_TRUE(m_server.script({Json{{"silent", true}}}));
    }
    // The request has reached the server, which never answers: the call waits.
    bool requestArrived() { return m_server.requests().size() == 1; }

    RecordingHttpServer m_server;
};

TEST_F(CancellationTest, InetRequestEndsAsCancelled) {
    InetOutcome outcome;
    Bytes body = "kept";
    const auto stopped = timeToStop(
        [&] {
            InetRequestOptions options;
            options.outcome = &outcome;
            body = webRequestInet(m_server.url("/wait"), options);
        },
        [&] { return requestArrived(); });
    ASSERT_TRUE(stopped) << "the request did not wait";
    EXPECT_LT(*stopped, promptly);
    EXPECT_FALSE(outcome.replied);
    EXPECT_EQ(outcome.failure.kind, WebErrorKind::cancelled) << outcome.failure;
    EXPECT_EQ(body, "");
}

TEST_F(CancellationTest, ObjectRequestEndsWithoutAReply) {
    int status = -1;
    Bytes body = "kept";
    const auto stopped = timeToStop(
        [&] {
            ObjectRequestOptions options;
            options.statusCode = &status;
            body = webRequestObject(m_server.url("/wait"), options);
        },
        [&] { return requestArrived(); });
    ASSERT_TRUE(stopped) << "the request did not wait";
    EXPECT_LT(*stopped, promptly);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(body, "");
}

TEST_F(CancellationTest, WinHttpRequestEndsAsUnanswered) {
    Text status;
    Text result = "kept";
    const auto stopped = timeToStop(
        [&] {
            WinHttpRequestOptions options;
            options.statusText = &status;
            result = webRequestWinHttp(m_server.url("/wait"), options);
        },
        [&] { return requestArrived(); });
    ASSERT_TRUE(stopped) << "the request did not wait";
    EXPECT_LT(*stopped, promptly);
    EXPECT_EQ(result, "");
    EXPECT_EQ(status, ansiText("712 服务器未响应!"));
}

// A stop that came before the call lets it make no connection at all.
TEST_F(CancellationTest, AStopBeforeTheCallSendsNothing) {
    std::stop_source source;
    source.request_stop();
    const ScopedStopToken scoped(source.get_token());
    InetOutcome outcome;
    InetRequestOptions options;
    options.outcome = &outcome;
    EXPECT_EQ(webRequestInet(m_server.url("/never"), options), "");
    EXPECT_EQ(outcome.failure.kind, WebErrorKind::cancelled) << outcome.failure;
    EXPECT_TRUE(m_server.requests().empty());
}

// While connecting (a server that never accepts) the stop ends the wait too.
TEST(CancellationWhileConnecting, InetRequestEndsAsCancelled) {
    RecordingHttpServer::Options neverAccepting;
    neverAccepting.blackhole = true;
    RecordingHttpServer blackhole(neverAccepting);
    ASSERT_TRUE(blackhole.ready());
    InetOutcome outcome;
    std::atomic<bool> calling{false};
    const auto stopped = timeToStop(
        [&] {
            InetRequestOptions options;
            options.outcome = &outcome;
            calling = true;
            webRequestInet(blackhole.url("/"), options);
        },
        [&] { return calling.load(); });
    ASSERT_TRUE(stopped);
    EXPECT_LT(*stopped, promptly);
    EXPECT_EQ(outcome.failure.kind, WebErrorKind::cancelled) << outcome.failure;
}

}  // namespace
}  // namespace navoket
