// A site that sends one byte just before each silence bound runs out never
// trips that bound; the whole-request bound ends it. Bounds are shortened for
// the test: 1 s of silence, 1.5 s for the whole request, a byte every 300 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/RecordingHttpServer.h"
#include "text/CodePageText.h"
#include "web/WebRequestInet.h"
#include "web/WebRequestObject.h"
#include "web/WebRequestWinHttp.h"

namespace navoket {
namespace {

using test::RecordingHttpServer;
using Json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TotalBoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ready());
        setInetTimeoutsForTesting(5s, 1s, 1500ms);
        // 40 bytes at 300 ms each would take 12 s.
        ASSERT_TRUE(m_server.script(
            {Json{{"body", std::string(40, 'd')}, {"pieceSize", 1}, {"pieceDelayMs", 300}}}));
        m_started = Clock::now();
    }
    void TearDown() override { setInetTimeoutsForTesting(60s, 30s); }

    // Ended by the whole-request bound: after it, and long before the drip ends.
    void expectEndedByTheTotalBound(std::chrono::milliseconds bound) const {
        const auto took = Clock::now() - m_started;
        EXPECT_GE(took, bound);
        EXPECT_LT(took, bound + 3s);
    }

    RecordingHttpServer m_server;
    Clock::time_point m_started;
};

TEST_F(TotalBoundTest, InetRequestEndsWithWhatArrived) {
    InetOutcome outcome;
    InetRequestOptions options;
    options.outcome = &outcome;
    const Bytes body = webRequestInet(m_server.url("/drip"), options);
    expectEndedByTheTotalBound(1500ms);
    EXPECT_FALSE(outcome.replied);
    EXPECT_EQ(outcome.failure.kind, WebErrorKind::totalTimeout) << outcome.failure;
    EXPECT_EQ(outcome.status, 200);
    EXPECT_FALSE(body.empty());
    EXPECT_LT(body.size(), 40u);
    EXPECT_EQ(body.find_first_not_of('d'), Bytes::npos);
}

// The object's own time-outs (1 s each) never make the whole request shorter
// than one connect and one silence wait: here 2 s.
TEST_F(TotalBoundTest, ObjectRequestGetsNoReply) {
    int status = -1;
    ObjectRequestOptions options;
    options.timeoutSeconds = 1;
    options.statusCode = &status;
    EXPECT_EQ(webRequestObject(m_server.url("/drip"), options), "");
    expectEndedByTheTotalBound(2s);
    EXPECT_EQ(status, 0);
}

TEST_F(TotalBoundTest, WinHttpRequestGivesThePartialBodyAsABrokenRead) {
    Text status;
    Bytes body;
    WinHttpRequestOptions options;
    options.timeoutSeconds = 1;
    options.statusText = &status;
    options.responseBody = &body;
    const Text result = webRequestWinHttp(m_server.url("/drip"), options);
    expectEndedByTheTotalBound(2s);
    EXPECT_EQ(status, ansiText("713 读取数据失败!"));
    EXPECT_FALSE(body.empty());
    EXPECT_LT(body.size(), 40u);
    EXPECT_EQ(result, body);
}

}  // namespace
}  // namespace navoket
