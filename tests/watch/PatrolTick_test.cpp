#include "watch/PatrolTick.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "platform/MailSender.h"
#include "tests/mail/BoxRecorder.h"
#include "tests/mail/MailAccount.h"
#include "tests/mail/SmtpPeers.h"
#include "tests/watch/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// One tick without a window: the stand-in site, a real SMTP server on port 25
// of this suite's own loopback address, the stored settings pointing at both.
class PatrolTickTest : public test::WatchFixture {
protected:
    void SetUp() override {
        WatchFixture::SetUp();
        m_mail = std::make_unique<test::PeerProcess>(
            test::accountServer({"--host", "127.0.25.41", "--port", "25"}));
        ASSERT_TRUE(m_mail->ready());
        writeSetting("Email", "smtp", "127.0.25.41");
        writeSetting("Email", "account", test::account);
        writeSetting("Email", "password", test::password);
        writeSetting("Email", "receive", test::recipient);
        writeSetting("Ship", "Name", ansiText("海鸥号"));
        site().setSchedule("PATROLLED", "NINGBO,12-18 06:00,12-19 14:00");
    }
    void TearDown() override {
        connectMailServer("", 25, "", "");
        m_mail.reset();
        WatchFixture::TearDown();
    }

    nlohmann::json mails() { return test::serverMessages(*m_mail); }

    std::unique_ptr<test::PeerProcess> m_mail;
};

// Each finding, with what it mails: only a change, once, after onChecked has
// heard of it; the baseline is never written and nothing is shown.
TEST_F(PatrolTickTest, FindsSameChangedOrFailedAndMailsOnlyAChange) {
    const Text digest = fetchVesselDigest(schedulePage(), "PATROLLED").digest;
    const struct {
        const char* name;
        Text vessel;
        Text baseline;
        PatrolFinding finding;
        std::size_t mailsAfter;
    } rows[] = {
        {"same", "PATROLLED", digest, PatrolFinding::same, 0},
        {"changed", "PATROLLED", "0", PatrolFinding::changed, 1},
        {"unknown vessel", "NOBODY", "0", PatrolFinding::failed, 1},
    };
    test::BoxRecorder boxes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSetting("Ship", "Data", row.baseline);
        int heard = 0;
        std::size_t mailsWhenHeard = 0;
        const PatrolTickOutcome outcome =
            runPatrolTick(schedulePage(), row.vessel, [&](const PatrolTickOutcome& found) {
                ++heard;
                EXPECT_EQ(found.finding, row.finding);
                mailsWhenHeard = mails().size();
            });
        EXPECT_EQ(outcome.finding, row.finding);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(outcome.failure.empty(), row.finding != PatrolFinding::failed);
        EXPECT_EQ(mails().size(), row.mailsAfter);
        EXPECT_EQ(mailsWhenHeard + (row.finding == PatrolFinding::changed ? 1 : 0), row.mailsAfter);
        EXPECT_EQ(readSetting("Ship", "Data"), row.baseline);
    }
    // The notice names the stored vessel, not the one checked.
    EXPECT_EQ(mails()[0]["subject"], "Navoket 你所关注的海鸥号有最新变动");
    EXPECT_TRUE(boxes.boxes().empty());
}

// An error page that carries the markers says nothing about the schedule.
TEST_F(PatrolTickTest, AnErrorPageIsAFailureThatNamesItsStatus) {
    site().setPage("PATROLLED", "<div style=\"width:1200px;margin:0 auto\">down<br> <br>", 503);
    writeSetting("Ship", "Data", "0");
    const PatrolTickOutcome outcome = runPatrolTick(schedulePage(), "PATROLLED", {});
    EXPECT_EQ(outcome.finding, PatrolFinding::failed);
    EXPECT_NE(outcome.failure.find("503"), Text::npos);
    EXPECT_TRUE(mails().empty());
}

}  // namespace
}  // namespace navoket
