#include "tools/patrol/ServiceTick.h"

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "tests/support/MailAccount.h"
#include "tests/support/WatchFixture.h"

namespace navoket {
namespace {

using ServiceTickerTest = test::WatchFixture;

// Mails owed keep the time of the attempt that failed: checks that come more
// often than the retry schedule's wait neither push the retry back nor start
// the schedule again, whether they find the same change or a new one.
TEST_F(ServiceTickerTest, OwedMailsKeepTheirTimeAcrossChecks) {
    writeSetting("Email", "smtp", "127.0.25.96");  // nobody listens there
    writeSetting("Email", "account", test::account);
    writeSetting("Email", "password", test::password);
    writeSetting("Email", "receive", test::recipient);
    site().setSchedule("PATROLLED", "NINGBO,12-18 06:00,12-20 09:00");
    ServiceTicker ticker;
    ASSERT_TRUE(ticker.tick(schedulePage(), "PATROLLED"));
    const auto due = ticker.owedMailDue();
    ASSERT_TRUE(due);
    for (const char* schedule :
         {"NINGBO,12-18 06:00,12-20 09:00", "NINGBO,12-18 06:00,12-21 10:00"}) {
        site().setSchedule("PATROLLED", schedule);
        ASSERT_TRUE(ticker.tick(schedulePage(), "PATROLLED"));
        EXPECT_EQ(ticker.owedMailDue(), due) << schedule;
    }
}

}  // namespace
}  // namespace navoket
