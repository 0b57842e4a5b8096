/*
 * Checks the per-thread stop token. A thread with no token sees one that can never be stopped.
 * ScopedStopToken installs a token for its own thread only and restores the previous one when its
 * scope ends, so scopes nest.
 */
#include "platform/StopToken.h"

#include <thread>

#include <gtest/gtest.h>

namespace navoket {
namespace {

TEST(StopToken, AThreadWithoutATokenIsNeverStopped) {
    EXPECT_FALSE(currentStopToken().stop_possible());
}

TEST(StopToken, AScopedTokenIsSeenByItsThreadAloneAndPutBackAfter) {
    std::stop_source outer;
    std::stop_source inner;
    {
        const ScopedStopToken outerScope(outer.get_token());
        {
            const ScopedStopToken innerScope(inner.get_token());
            inner.request_stop();
            EXPECT_TRUE(currentStopToken().stop_requested());
            // A new thread starts with no token, even while the thread that created it holds one.
            std::thread([] { EXPECT_FALSE(currentStopToken().stop_possible()); }).join();
        }
        EXPECT_TRUE(currentStopToken().stop_possible());
        EXPECT_FALSE(currentStopToken().stop_requested());
    }
    EXPECT_FALSE(currentStopToken().stop_possible());
}

}  // namespace
}  // namespace navoket
