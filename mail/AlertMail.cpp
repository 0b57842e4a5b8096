/*
 * Builds the subject and body of the failure alert and of the recovery mail from a vessel name and
 * the AlertFacts that FailureAlertState hands back. Each piece of Chinese text goes through
 * ansiText, so the mail is code-page-936 bytes. Both kinds of mail are sent over
 * sendWithMailSettings, the path the change notice also takes.
 */
#include "mail/AlertMail.h"

#include <string>

#include "mail/StoredMail.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

Text lastSuccessText(const AlertFacts& facts) {
    // A recovery always carries the succeeding tick's time. An alert before any success in the
    // patrol has no time, so it gets a fixed sentence instead.
    return facts.lastSuccess ? currentTimeText(*facts.lastSuccess)
                             : ansiText("自本次巡查开始以来还没有成功过");
}

// Kept as a raw literal and passed through ansiText at each use, like the other texts.
const char* const closingWords = "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。";

}  // namespace

Text failureAlertSubject(const Text& vessel) {
    return ansiText("Navoket 无法检测") + vessel + ansiText("的船期");
}

Text failureAlertBody(const Text& vessel, const AlertFacts& facts) {
    // std::to_string writes ASCII digits, which read the same in code page 936. For example, 3
    // failed ticks puts "3" between the two surrounding phrases.
    return ansiText("你好，这是一封来自 Navoket 主程序的邮件。自动巡查已经连续 ") +
           std::to_string(facts.failedTicks) + ansiText(" 次无法检测") + vessel +
           ansiText("的船期，在恢复之前不会发出变动通知。最近一次失败的原因：") + facts.lastReason +
           ansiText("。上一次成功检测的时间：") + lastSuccessText(facts) + ansiText("。") +
           ansiText(closingWords);
}

Text recoveryMailSubject(const Text& vessel) {
    return ansiText("Navoket 已恢复检测") + vessel + ansiText("的船期");
}

Text recoveryMailBody(const Text& vessel, const AlertFacts& facts) {
    // For a recovery, failedTicks and lastReason describe the failure run that just ended, because
    // tickSucceeded copies them before it resets its count.
    return ansiText("你好，这是一封来自 Navoket 主程序的邮件。自动巡查已经恢复检测") + vessel +
           ansiText("的船期。成功检测的时间：") + lastSuccessText(facts) + ansiText("。此前连续 ") +
           std::to_string(facts.failedTicks) + ansiText(" 次检测失败，最后一次失败的原因：") +
           facts.lastReason + ansiText("。") + ansiText(closingWords);
}

MailOutcome deliverFailureAlert(const StoredMailSettings& mail, const Text& vessel,
                                const AlertFacts& facts) {
    return sendWithMailSettings(mail, failureAlertSubject(vessel), failureAlertBody(vessel, facts));
}

MailOutcome deliverRecoveryMail(const StoredMailSettings& mail, const Text& vessel,
                                const AlertFacts& facts) {
    return sendWithMailSettings(mail, recoveryMailSubject(vessel), recoveryMailBody(vessel, facts));
}

}  // namespace navoket
