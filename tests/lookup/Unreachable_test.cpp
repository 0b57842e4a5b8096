#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "lookup/LookupPublicAddress.h"
#include "platform/StopToken.h"
#include "tests/lookup/LookupFixture.h"

namespace navoket::test {
namespace {

using Clock = std::chrono::steady_clock;
using UnreachableTest = LookupFixture;

// Nothing listens on port 1 of loopback: every connection is refused at once.
TEST_F(UnreachableTest, RefusedServiceGivesEmptyTextsAtOnce) {
    for (int service = -1; service <= 8; ++service) {
        SCOPED_TRACE(service);
        writeSetting("Endpoints", endpointKey(service), "127.0.0.1:1");
        const auto start = Clock::now();
        Text place = "old place";
        EXPECT_EQ(lookupPublicAddress(&place, service), "");
        // Service 4 joins its two empty members with a space.
        EXPECT_EQ(place, service == 4 ? " " : "");
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    }
}

// A service that takes the request and never answers ends with the request's
// time-out (15 s for the first request; "http:" then fails at once).
TEST_F(UnreachableTest, UnansweringDefaultServiceEndsWithTheTimeout) {
    RecordingHttpServer silent;
    ASSERT_TRUE(silent.ready());
    ASSERT_TRUE(silent.script({{{"silent", true}}}));
    writeSetting("Endpoints", "lookup0", hostOf(silent));
    const auto start = Clock::now();
    Text place = "old place";
    EXPECT_EQ(lookupPublicAddress(&place), "");
    EXPECT_EQ(place, "");
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(14));
    EXPECT_LT(took, std::chrono::seconds(25));
    EXPECT_EQ(silent.requests().size(), 1u);
}

// The window reads the service's address on its own thread and asks the
// service on another: a settings change after that changes nothing, and a
// stop request ends the wait for a silent service at once, with empty texts.
TEST_F(UnreachableTest, AskingOffTheWindowThreadEndsWhenStopped) {
    RecordingHttpServer silent;
    ASSERT_TRUE(silent.ready());
    ASSERT_TRUE(silent.script({{{"silent", true}}}));
    writeSetting("Endpoints", "lookup0", hostOf(silent));
    const Text url = addressServiceUrl(0);
    writeSetting("Endpoints", "lookup0", "127.0.0.1:1");

    std::stop_source source;
    std::promise<PublicAddress> delivered;
    std::jthread asking([&] {
        const ScopedStopToken installed(source.get_token());
        delivered.set_value(askAddressService(0, url));
    });
    auto result = delivered.get_future();
    for (auto waited = Clock::now(); silent.requests().empty();) {
        ASSERT_LT(Clock::now() - waited, std::chrono::seconds(10)) << "no request arrived";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    source.request_stop();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    const PublicAddress found = result.get();
    EXPECT_EQ(found.address, "");
    EXPECT_EQ(found.place, "");
    // The default service's second request never went out.
    EXPECT_EQ(silent.requests().size(), 1u);
}

// Asked on another thread, a service gives what the synchronous lookup gives.
TEST_F(UnreachableTest, AskingOffTheWindowThreadGivesTheAnswer) {
    RecordingHttpServer& server = standInFor(6);
    ASSERT_TRUE(server.script({{{"body", "203.0.113.7\n"}}}));
    std::promise<PublicAddress> delivered;
    std::jthread asking(
        [&, url = addressServiceUrl(6)] { delivered.set_value(askAddressService(6, url)); });
    auto result = delivered.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get().address, "203.0.113.7");
}

}  // namespace
}  // namespace navoket::test
