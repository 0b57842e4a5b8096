#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/StopToken.h"
#include "tests/support/RecordingHttpServer.h"
#include "web/WebRequestInet.h"
#include "web/WebRequestObject.h"

namespace navoket {
namespace {

using test::RecordingHttpServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Lets time pass until the condition holds, at most bound.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A request that waits on a server which never answers, or which stops
// sending half-way, ends soon after the stop token of its thread is asked to
// stop, long before any of its time-outs, and gives no reply.
TEST(WebRequestStop, AWaitingRequestEndsWhenItsThreadIsStopped) {
    const struct {
        const char* name;
        nlohmann::json reply;
        bool object;  // webRequestObject, else webRequestInet
    } rows[] = {
        {"silent site, WinINet request", {{"silent", true}}, false},
        {"silent site, request object", {{"silent", true}}, true},
        {"body stalls half-way", {{"bodySize", 100000}, {"holdAfter", 50000}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingHttpServer server;
        ASSERT_TRUE(server.ready());
        ASSERT_TRUE(server.script({row.reply}));
        std::stop_source source;
        std::atomic<bool> finished{false};
        Bytes body = "untouched";
        std::jthread worker([&] {
            const ScopedStopToken installed(source.get_token());
            body = row.object ? webRequestObject(server.url("/page"))
                              : webRequestInet(server.url("/page"));
            finished = true;
        });
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 10s));
        EXPECT_FALSE(finished);
        const Clock::time_point stopped = Clock::now();
        source.request_stop();
        ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 10s));
        const auto took = Clock::now() - stopped;
        EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        worker.join();
        EXPECT_TRUE(body.empty() || !row.object) << body.size();
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// A thread that was asked to stop before it asks anything sends nothing.
TEST(WebRequestStop, AStoppedThreadSendsNoRequest) {
    RecordingHttpServer server;
    ASSERT_TRUE(server.ready());
    std::stop_source source;
    source.request_stop();
    const ScopedStopToken installed(source.get_token());
    EXPECT_TRUE(webRequestInet(server.url("/page")).empty());
    EXPECT_TRUE(webRequestObject(server.url("/page")).empty());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace navoket
