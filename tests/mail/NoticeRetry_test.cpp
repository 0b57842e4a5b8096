/*
 * Unit tests for three mail pieces that need no server: the retry delay schedule, the
 * failure-alert state that decides when an alert or recovery mail is due, and the builders of
 * alert subjects and bodies. The state tests feed a FailureAlertState strings of ticks through run
 * and compare the mail each tick asks for. The text tests compare code page 936 Text built with
 * ansiText.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "mail/AlertMail.h"
#include "mail/FailureAlertState.h"
#include "mail/NoticeRetrySchedule.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

using std::chrono::seconds;

TEST(NoticeRetryScheduleTest, DoublesFromThirtySecondsToHalfAnHourThenStays) {
    NoticeRetrySchedule schedule;
    // Each failure doubles the delay until 960. The next doubling, 1920, is held at 1800, and
    // every later failure stays there.
    const std::vector<long> expected = {30, 60, 120, 240, 480, 960, 1800, 1800, 1800, 1800};
    std::vector<long> delays;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        delays.push_back(static_cast<long>(schedule.delayAfterFailure().count()));
    }
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(schedule.failedAttempts(), 10);
    // reset clears the failure count, so the next delay starts over at 30 s.
    schedule.reset();
    EXPECT_EQ(schedule.failedAttempts(), 0);
    EXPECT_EQ(schedule.delayAfterFailure(), seconds(30));
}

const LocalTime noon{2026, 3, 9, 12, 0, 0};
const LocalTime later{2026, 3, 9, 12, 30, 5};

// One tick each: 'f' failed, 's' succeeded; the mails they call for.
std::vector<AlertMail> run(FailureAlertState& state, const char* ticks) {
    std::vector<AlertMail> mails;
    for (const char* tick = ticks; *tick != '\0'; ++tick) {
        // Any character other than 'f' counts as a success, always at noon. The reason is fixed,
        // so only the mail kind is compared.
        mails.push_back(*tick == 'f' ? state.tickFailed("reason").mail
                                     : state.tickSucceeded(noon).mail);
    }
    return mails;
}

TEST(FailureAlertStateTest, OneAlertAfterTheThresholdAndOneRecovery) {
    using enum AlertMail;
    struct Row {
        int alertAfter;
        const char* ticks;
        std::vector<AlertMail> mails;
    };
    // With threshold 3, "ffsffs" shows a success clearing the count before it reaches 3, so
    // neither mail goes. "fffsfff" shows a recovery restarting the count, so a third new failure
    // alerts again. Thresholds 0 and -2 never mail.
    const Row rows[] = {
        {3, "fffffs", {none, none, failure, none, none, recovery}},
        {3, "ffsffs", {none, none, none, none, none, none}},
        {3, "fffsss", {none, none, failure, recovery, none, none}},
        {3, "fffsfff", {none, none, failure, recovery, none, none, failure}},
        {1, "fsf", {failure, recovery, failure}},
        {0, "ffffffs", {none, none, none, none, none, none, none}},
        {-2, "fffs", {none, none, none, none}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.alertAfter) + " " + row.ticks);
        FailureAlertState state(row.alertAfter);
        EXPECT_EQ(run(state, row.ticks), row.mails);
    }
}

TEST(FailureAlertStateTest, TheMailsCarryCountReasonAndLastSuccess) {
    FailureAlertState state(2);
    state.tickSucceeded(noon);
    state.tickFailed("first");
    const AlertDecision alert = state.tickFailed("second");
    EXPECT_EQ(alert.mail, AlertMail::failure);
    EXPECT_EQ(alert.facts.failedTicks, 2);
    EXPECT_EQ(alert.facts.lastReason, "second");
    ASSERT_TRUE(alert.facts.lastSuccess.has_value());
    // The failure mail carries the time of the last success before the failures.
    EXPECT_EQ(currentTimeText(*alert.facts.lastSuccess), currentTimeText(noon));
    EXPECT_TRUE(state.alerted());

    state.tickFailed("third");
    // The third failure asks for no mail, since the alert is already out. The recovery carries the
    // full count of 3 and the new success time, and the state drops back to zero failures.
    const AlertDecision recovery = state.tickSucceeded(later);
    EXPECT_EQ(recovery.mail, AlertMail::recovery);
    EXPECT_EQ(recovery.facts.failedTicks, 3);
    EXPECT_EQ(recovery.facts.lastReason, "third");
    EXPECT_EQ(currentTimeText(*recovery.facts.lastSuccess), currentTimeText(later));
    EXPECT_FALSE(state.alerted());
    EXPECT_EQ(state.facts().failedTicks, 0);
}

// "海鸥号" in code page 936.
const Text seagull = "\xba\xa3\xc5\xb8\xba\xc5";

TEST(AlertMailTest, SubjectsNameTheVessel) {
    EXPECT_EQ(failureAlertSubject(seagull),
              ansiText("Navoket 无法检测") + seagull + ansiText("的船期"));
    EXPECT_EQ(recoveryMailSubject(seagull),
              ansiText("Navoket 已恢复检测") + seagull + ansiText("的船期"));
}

TEST(AlertMailTest, BodiesGiveReasonCountAndTime) {
    const AlertFacts facts{4, ansiText("网站没有回应"), noon};
    for (const Text& body : {failureAlertBody(seagull, facts), recoveryMailBody(seagull, facts)}) {
        SCOPED_TRACE(ansiToUtf8(body));
        EXPECT_NE(body.find(seagull), Text::npos);
        EXPECT_NE(body.find(ansiText("网站没有回应")), Text::npos);
        // The count is padded with spaces, so a digit 4 inside another number does not match.
        EXPECT_NE(body.find(" 4 "), Text::npos);
        EXPECT_NE(body.find(currentTimeText(noon)), Text::npos);
    }
    const Text neverSucceeded = failureAlertBody(seagull, AlertFacts{3, "x", std::nullopt});
    EXPECT_NE(neverSucceeded.find(ansiText("还没有成功过")), Text::npos);
}

}  // namespace
}  // namespace navoket
