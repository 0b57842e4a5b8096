#include "patrol/PatrolEngine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "history/HistoryStore.h"
#include "smtp/MailSender.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/HistoryLocation.h"
#include "watch/HistoryRecorder.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

using std::chrono::seconds;

const char* const noticeSubject = "Navoket 你所关注的海鸥号有最新变动";

// The engine without a window: the stand-in site, a real SMTP server on port
// 25 of the test's own loopback address, the stored settings pointing at
// both, and a baseline whose block the history knows.
class PatrolEngineTest : public test::WatchFixture {
protected:
    void SetUp() override {
        WatchFixture::SetUp();
        writeSetting("Email", "account", test::account);
        writeSetting("Email", "password", test::password);
        writeSetting("Email", "receive", test::recipient);
        writeSetting("Ship", "Name", ansiText("海鸥号"));
        site().setSchedule("PATROLLED", "NINGBO,12-18 06:00,12-19 14:00");
        storeBaseline();
    }
    void TearDown() override {
        connectMailServer("", 25, "", "");
        m_mail.reset();
        closeHistoryRecorder();
        WatchFixture::TearDown();
    }

    // Listens on address, port 25, and makes it the stored server.
    void startMailServer(const std::string& address) {
        m_mail = std::make_unique<test::PeerProcess>(
            test::accountServer({"--host", address, "--port", "25"}));
        ASSERT_TRUE(m_mail->ready());
        writeSetting("Email", "smtp", address);
    }
    nlohmann::json mails() { return test::serverMessages(*m_mail); }
    std::vector<std::string> subjects() {
        std::vector<std::string> all;
        for (const auto& mail : mails()) {
            all.push_back(mail["subject"]);
        }
        return all;
    }

    // What a refresh leaves: the digest as baseline, its block in the history.
    void storeBaseline() {
        const VesselFetch fetch = fetchVesselDigest(schedulePage(), "PATROLLED");
        ASSERT_TRUE(fetch.hasBlock);
        writeSetting("Ship", "Data", fetch.digest);
        recordHistoryEvent({"PATROLLED",
                            HistoryKind::refresh,
                            HistoryOutcome::stored,
                            fetch.digest,
                            {},
                            fetch.block});
    }

    // "kind outcome" of the recorded events of a kind, oldest first.
    static std::vector<std::string> recorded(HistoryKind kind) {
        HistoryStore store(historyFilePath());
        store.open();
        std::vector<std::string> found;
        for (const HistoryEvent& event : store.events().events) {
            if (event.kind == kind) {
                found.insert(found.begin(), std::string(historyOutcomeName(event.outcome)));
            }
        }
        return found;
    }

    std::unique_ptr<test::PeerProcess> m_mail;
};

std::string partBody(const nlohmann::json& mail, std::size_t part) {
    return ansiToUtf8(test::fromHex(mail["parts"][part]["body_hex"]));
}

// A change: the report carries both blocks, onChecked hears it before the
// notice, and the notice holds its designed text, the rows that changed and
// an HTML table in which the schedule's markup stays text.
TEST_F(PatrolEngineTest, AChangeMailsTheNoticeWithTheChangedRows) {
    startMailServer("127.0.25.81");
    site().setSchedule("PATROLLED", "A<b>&C,12-18 06:00,12-20 09:00");
    PatrolEngine engine(schedulePage(), PatrolMode::window);
    std::size_t mailsWhenHeard = 99;
    const PatrolTickReport report = engine.tick("PATROLLED", [&](const PatrolTickReport& found) {
        EXPECT_EQ(found.finding, PatrolFinding::changed);
        mailsWhenHeard = mails().size();
    });
    EXPECT_EQ(mailsWhenHeard, 0u);
    ASSERT_EQ(report.finding, PatrolFinding::changed);
    ASSERT_TRUE(report.beforeBlock.has_value());
    EXPECT_NE(report.beforeBlock->find("NINGBO"), Text::npos);
    EXPECT_NE(report.afterBlock.find("A&lt;b&gt;&amp;C"), Text::npos);
    ASSERT_EQ(report.mail.attempts.size(), 1u);
    EXPECT_TRUE(report.mail.attempts[0].outcome.sent());
    EXPECT_FALSE(report.mail.retryIn.has_value());

    const nlohmann::json sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], noticeSubject);
    EXPECT_EQ(sent[0]["content_type"], "multipart/alternative");
    ASSERT_EQ(sent[0]["parts"].size(), 2u);
    EXPECT_EQ(sent[0]["parts"][0]["content_type"], "text/plain");
    EXPECT_EQ(sent[0]["parts"][0]["charset"], "gb2312");
    EXPECT_EQ(sent[0]["parts"][0]["cte"], "base64");
    EXPECT_EQ(partBody(sent[0], 0),
              "你好，这是一封来自 Navoket 主程序的邮件。旨在告诉你你所关注的船有新的移动轨迹。"
              "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。\r\n\r\n"
              "~ PATROLLED | NINGBO | 12-18 06:00 | 12-19 14:00 → "
              "PATROLLED | A<b>&C | 12-18 06:00 | 12-20 09:00\r\n");
    EXPECT_EQ(sent[0]["parts"][1]["content_type"], "text/html");
    const std::string html = partBody(sent[0], 1);
    EXPECT_NE(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("<mark>A&lt;b&gt;&amp;C</mark>"), std::string::npos) << html;
    EXPECT_NE(html.find("<mark>NINGBO</mark>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(recorded(HistoryKind::patrol), std::vector<std::string>{"changed"});
    EXPECT_EQ(recorded(HistoryKind::notice), std::vector<std::string>{"sent"});
}

// Without the baseline's block the notice says so in one line, no rows.
TEST_F(PatrolEngineTest, ANoticeWithoutTheBlockBeforeSaysSo) {
    startMailServer("127.0.25.82");
    writeSetting("Ship", "Data", "0");
    PatrolEngine engine(schedulePage(), PatrolMode::window);
    const PatrolTickReport report = engine.tick("PATROLLED");
    EXPECT_FALSE(report.beforeBlock.has_value());
    const nlohmann::json sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(partBody(sent[0], 0)
                    .ends_with("误填导致的。\r\n\r\n变动前的船期没有保存，无法列出变动的行。\r\n"));
    EXPECT_NE(partBody(sent[0], 1).find("<p>变动前的船期没有保存，无法列出变动的行。</p>"),
              std::string::npos);
}

// A notice the server does not take is owed: tried again after 30 s, 1 and
// 2 minutes…, each attempt recorded, until it goes out.
TEST_F(PatrolEngineTest, ANoticeThatFailsIsOwedAndRetriedOnTheSchedule) {
    writeSetting("Email", "smtp", "127.0.25.83");  // nobody listens yet
    site().setSchedule("PATROLLED", "NINGBO,12-18 06:00,12-20 09:00");
    PatrolEngine engine(schedulePage(), PatrolMode::window);
    EXPECT_FALSE(engine.owedMailRetryIn().has_value());
    const PatrolTickReport report = engine.tick("PATROLLED");
    ASSERT_EQ(report.mail.attempts.size(), 1u);
    EXPECT_FALSE(report.mail.attempts[0].outcome.sent());
    EXPECT_TRUE(
        report.mail.attempts[0].outcome.reason.starts_with(ansiText("无法连接到邮件服务器")));
    EXPECT_EQ(report.mail.retryIn, seconds(30));
    EXPECT_EQ(engine.owedMailRetryIn(), seconds(30));
    for (const long expected : {60, 120, 240}) {
        const MailAttemptReport retried = engine.retryOwedMail();
        ASSERT_EQ(retried.attempts.size(), 1u);
        EXPECT_EQ(retried.attempts[0].kind, PatrolMailKind::notice);
        EXPECT_EQ(retried.retryIn, seconds(expected));
    }
    startMailServer("127.0.25.83");
    const MailAttemptReport delivered = engine.retryOwedMail();
    ASSERT_EQ(delivered.attempts.size(), 1u);
    EXPECT_TRUE(delivered.attempts[0].outcome.sent());
    EXPECT_FALSE(delivered.retryIn.has_value());
    EXPECT_FALSE(engine.owedMailRetryIn().has_value());
    EXPECT_EQ(subjects(), std::vector<std::string>{noticeSubject});
    EXPECT_TRUE(engine.retryOwedMail().attempts.empty());
    EXPECT_EQ(recorded(HistoryKind::notice),
              (std::vector<std::string>{"notSent", "notSent", "notSent", "notSent", "sent"}));
}

// After alertAfter failed ticks in a row one alert, at the next success one
// recovery, nothing in between; 0 switches them off.
TEST_F(PatrolEngineTest, FailedTicksAlertOnceAndRecoverOnce) {
    startMailServer("127.0.25.84");
    const std::string alert = "Navoket 无法检测NOBODY的船期";
    const std::string recovery = "Navoket 已恢复检测NOBODY的船期";
    // A success is sameness here: no notice comes between the alerts.
    site().setSchedule("NOBODY", "X,1,2");
    writeSetting("Ship", "Data", fetchVesselDigest(schedulePage(), "NOBODY").digest);
    const struct {
        Text alertAfter;
        const char* ticks;  // f: failed, s: succeeded
        std::vector<std::string> subjects;
    } rows[] = {
        {"", "ffffss", {alert, recovery}},
        {"2", "ffsfs", {alert, recovery}},
        {"1", "fsff", {alert, recovery, alert}},
        {"0", "ffffffs", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alertAfter + " " + row.ticks);
        writeSetting("Patrol", "alertAfter", row.alertAfter);
        askPeer(*m_mail, R"({"cmd":"clear"})");
        PatrolEngine engine(schedulePage(), PatrolMode::service);
        for (const char* tick = row.ticks; *tick != '\0'; ++tick) {
            if (*tick == 's') {
                site().setSchedule("NOBODY", "X,1,2");
            } else {
                site().remove("NOBODY");
            }
            engine.tick("NOBODY");
        }
        EXPECT_EQ(subjects(), row.subjects);
    }
    // The alert tells the count, the reason and that no check succeeded yet.
    writeSetting("Patrol", "alertAfter", "2");
    askPeer(*m_mail, R"({"cmd":"clear"})");
    site().remove("NOBODY");
    PatrolEngine engine(schedulePage(), PatrolMode::window);
    engine.tick("NOBODY");
    const PatrolTickReport second = engine.tick("NOBODY");
    ASSERT_EQ(second.mail.attempts.size(), 1u);
    EXPECT_EQ(second.mail.attempts[0].kind, PatrolMailKind::failureAlert);
    const std::string body = ansiToUtf8(test::fromHex(mails()[0]["body_hex"]));
    EXPECT_NE(body.find(" 2 "), std::string::npos) << body;
    EXPECT_NE(body.find(ansiToUtf8(second.failure)), std::string::npos) << body;
    EXPECT_NE(body.find("还没有成功过"), std::string::npos) << body;
    EXPECT_EQ(recorded(HistoryKind::alert).size(), 8u);
}

// The service notifies once per new digest; the window at every change it
// is told of, since it stops there.
TEST_F(PatrolEngineTest, TheServiceMailsOncePerNewDigest) {
    startMailServer("127.0.25.85");
    const std::string baseline = "NINGBO,12-18 06:00,12-19 14:00";
    const std::string first = "NINGBO,12-18 06:00,12-20 09:00";
    const std::string second = "NINGBO,12-18 06:00,12-21 10:00";
    const struct {
        PatrolMode mode;
        std::vector<std::string> schedules;
        std::size_t notices;
    } rows[] = {
        {PatrolMode::service, {first, first, second, second, baseline, first, first}, 3},
        {PatrolMode::window, {first, first}, 2},
    };
    for (const auto& row : rows) {
        askPeer(*m_mail, R"({"cmd":"clear"})");
        PatrolEngine engine(schedulePage(), row.mode);
        for (const std::string& schedule : row.schedules) {
            site().setSchedule("PATROLLED", schedule);
            engine.tick("PATROLLED");
        }
        EXPECT_EQ(mails().size(), row.notices);
    }
}

// A service started anew, or run once at a time, learns from the history
// which change it has mailed: a schedule that stays changed mails once, and
// again only after it matched the baseline in between.
TEST_F(PatrolEngineTest, TheServiceRemembersTheChangeItMailedAcrossRuns) {
    startMailServer("127.0.25.87");
    const std::string baseline = "NINGBO,12-18 06:00,12-19 14:00";
    const std::string changed = "NINGBO,12-18 06:00,12-20 09:00";
    const struct {
        std::vector<std::string> schedules;
        std::size_t notices;  // mailed in all runs so far
    } runs[] = {{{changed}, 1}, {{changed, changed}, 1}, {{baseline}, 1}, {{changed}, 2}};
    for (const auto& run : runs) {
        PatrolEngine engine(schedulePage(), PatrolMode::service);
        for (const std::string& schedule : run.schedules) {
            site().setSchedule("PATROLLED", schedule);
            engine.tick("PATROLLED");
        }
        EXPECT_EQ(mails().size(), run.notices);
    }
}

// An error page that carries the markers says nothing about the schedule.
TEST_F(PatrolEngineTest, AnErrorPageIsAFailureThatNamesItsStatus) {
    startMailServer("127.0.25.86");
    site().setPage("PATROLLED", "<div style=\"width:1200px;margin:0 auto\">down<br> <br>", 503);
    test::BoxRecorder boxes;
    PatrolEngine engine(schedulePage(), PatrolMode::window);
    const PatrolTickReport report = engine.tick("PATROLLED");
    EXPECT_EQ(report.finding, PatrolFinding::failed);
    EXPECT_NE(report.failure.find("503"), Text::npos);
    EXPECT_TRUE(mails().empty());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(recorded(HistoryKind::patrol), std::vector<std::string>{"failed"});
}

}  // namespace
}  // namespace navoket
