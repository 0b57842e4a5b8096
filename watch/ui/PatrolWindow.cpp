#include "watch/ui/PatrolWindow.h"

#include <optional>
#include <string>
#include <utility>

#include "mail/AlertMail.h"
#include "mail/ChangeNotice.h"
#include "mail/VerificationMail.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextToInteger.h"
#include "platform/ui/DesktopNotice.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"
#include "watch/ManualCheck.h"
#include "watch/VesselDigest.h"
#include "watch/ui/ChangesWindow.h"

namespace navoket {
namespace {

// Status colours as Windows colour values (0x00BBGGRR).
constexpr unsigned changeColour = 0x0000FF;     // red
constexpr unsigned unchangedColour = 0xC06000;  // blue
constexpr unsigned stoppedColour = 0x000000;    // black
constexpr unsigned failedColour = 0x0080FF;     // orange: red 255, green 128, blue 0

FormDesign patrolWindowDesign() {
    using enum ControlKind;
    return {"patrol",
            "自动巡查",
            50,
            50,
            380,
            249,
            {
                {"标签1", label, 118, 9, 137, 24, "创建自动巡查任务"},
                {"标签2", label, 32, 40, 88, 24, "巡逻周期（毫秒）"},
                {"编辑框1", editBox, 136, 41, 208, 21, "600000"},
                {"标签3", label, 13, 67, 112, 24, "将变动的消息发送至"},
                {"编辑框2", editBox, 136, 68, 208, 21, ""},
                {"标签4", label, 60, 96, 66, 24, "欲检测船名"},
                {"编辑框3", editBox, 137, 97, 208, 21, ""},
                {"按钮1", button, 15, 129, 104, 32, "测试邮箱是否工作"},
                {"stop", button, 135, 129, 104, 32, "停止自动巡查"},
                {"按钮2", button, 254, 129, 104, 32, "开始自动巡查"},
                {"按钮3", button, 16, 168, 104, 32, "刷新存储缓存"},
                {"标签5", label, 144, 176, 216, 40, "状态：等待开始。"},
                {"时钟1", timer, 200, 40, 26, 26, "", 0},
                // Below the others, hidden until there is a change to show.
                {"diff", button, 16, 222, 104, 32, "查看变动"},
                // Tries owed mails again; never seen.
                {"retry", timer, 0, 0, 0, 0, "", 0},
            }};
}

// The window's height once "diff" shows: the designed margin below it.
constexpr int heightWithChanges = 287;

const Text& title() {
    static const Text text = "Navoket";
    return text;
}

}  // namespace

PatrolWindow::PatrolWindow(Text schedulePageUrl)
    : m_form(patrolWindowDesign()),
      m_periodBox(m_form.editBox("编辑框1")),
      m_recipientBox(m_form.editBox("编辑框2")),
      m_vesselBox(m_form.editBox("编辑框3")),
      m_testMailButton(m_form.button("按钮1")),
      m_stopButton(m_form.button("stop")),
      m_startButton(m_form.button("按钮2")),
      m_refreshButton(m_form.button("按钮3")),
      m_changesButton(m_form.button("diff")),
      m_status(m_form.label("标签5")),
      m_timer(m_form.timer("时钟1")),
      m_retryTimer(m_form.timer("retry")),
      m_schedulePageUrl(std::move(schedulePageUrl)),
      m_engine(m_schedulePageUrl, PatrolMode::window) {
    m_form.onCreated([this] { created(); });
    m_startButton.onClicked([this] { start(); });
    m_stopButton.onClicked([this] { stop(); });
    m_testMailButton.onClicked([this] { sendTestMail(); });
    m_refreshButton.onClicked([this] { refresh(); });
    m_timer.onTick([this] { patrolTick(); });
    m_retryTimer.onTick([this] { retryOwedMail(); });
    m_changesButton.onClicked([this] { openChangesWindow(m_changeBefore, m_changeAfter); });
    m_changesButton.setVisible(false);
    // "stop" ends a tick that still waits.
    m_work.keepUsable(m_stopButton);
}

void PatrolWindow::offerChanges(const std::optional<Text>& beforeBlock, const Text& afterBlock) {
    m_changeBefore = beforeBlock;
    m_changeAfter = afterBlock;
    m_changesButton.setVisible(true);
    m_form.setHeight(heightWithChanges);
}

// The recipient box only shows where notices go; nothing reads it back.
void PatrolWindow::created() {
    m_recipientBox.setText(readSetting(SettingKey::mailRecipient));
    m_stopButton.setEnabled(false);
    m_vesselBox.setText(readSetting(SettingKey::vesselName));
}

void PatrolWindow::showRunning(bool running) {
    m_stopButton.setEnabled(running);
    m_startButton.setEnabled(!running);
}

void PatrolWindow::setStatus(const Text& text, unsigned colour) {
    m_status.setCaption(text);
    m_status.setColour(colour);
}

// The status label says what the window waits for; a refresh or a test mail
// gives the patrol's own status back when it ends.
void PatrolWindow::showWaiting(const Text& text) {
    m_statusBeforeWait = {m_status.caption(), m_status.colour()};
    m_status.setCaption(text);
}

void PatrolWindow::restoreStatus() {
    setStatus(m_statusBeforeWait.first, m_statusBeforeWait.second);
}

// The first check runs one full period after the start. A period that is
// not a positive number would start no timer; rather than show a running
// patrol that never ticks, the window says so and stays as it was.
void PatrolWindow::start() {
    const Text periodText = m_periodBox.text();
    const int period = textToInteger(periodText);
    if (period <= 0) {
        // Like every box of this window: information icon, task-modal.
        showMessageBox(ansiText("巡逻周期必须是大于 0 的整数（毫秒），自动巡查没有开始。"), title(),
                       messageBoxOk | messageBoxIconInformation);
        return;
    }
    m_status.setCaption(ansiText("最新的检测任务将会在 ") + periodText + ansiText(" ms 后开始。"));
    m_timer.setPeriod(period);
    showRunning(true);
    showMessageBox(ansiText("创建自动巡查成功"), title(), messageBoxOk | messageBoxIconInformation);
}

// A tick that still waits ends with the patrol.
void PatrolWindow::stop() {
    m_work.cancel();
    m_timer.setPeriod(0);
    showRunning(false);
    setStatus(ansiText("停止自动巡查成功。"), stoppedColour);
}

// The verification mail with the stored settings, read at the click: the
// connection and the mail wait off the window thread, the first box shows
// between them.
void PatrolWindow::sendTestMail() {
    const StoredMailSettings mail = readStoredMailSettings();
    const std::optional<VerificationAccount> account = verificationAccount(mail);
    if (!account) {
        return;
    }
    showWaiting(ansiText("正在测试邮箱……"));
    m_work.run([account = *account] { return connectForVerification(account); },
               [this, mail](bool connected) {
                   restoreStatus();
                   tellVerificationStatus(connected);
                   showWaiting(ansiText("正在测试邮箱……"));
                   m_work.run([mail] { sendVerificationMessage(mail.recipients, mail.user); },
                              [this] {
                                  restoreStatus();
                                  tellVerificationSent();
                              });
               });
}

// "刷新存储缓存": the stored vessel name, fetched and made the baseline, then
// recorded; all beside the window but for the status and the box.
void PatrolWindow::refresh() {
    showWaiting(ansiText("正在刷新存储缓存……"));
    m_work.run(
        [this, url = m_schedulePageUrl,
         name = readSetting(SettingKey::vesselName)](const WindowWork::Post& post) {
            const VesselFetch fetch = fetchVesselDigest(url, name);
            const RefreshResult result = storeBaseline(fetch);
            post([this, result] {
                restoreStatus();
                tellRefreshResult(result);
            });
            recordRefresh(name, fetch, result);
        },
        [] {});
}

// A tick that comes while earlier work is still out is skipped: no two
// checks overlap, and the next tick comes one period later.
void PatrolWindow::patrolTick() {
    if (m_work.busy()) {
        return;
    }
    m_status.setCaption(ansiText("正在检测……"));
    m_work.run(
        [this, name = m_vesselBox.text()](const WindowWork::Post& post) {
            return m_engine.tick(name, [this, &post](const PatrolTickReport& found) {
                if (found.finding == PatrolFinding::changed) {
                    post([this] { showChangeFound(); });
                }
            });
        },
        [this](const PatrolTickReport& report) { showTickOutcome(report); });
}

// Before the notice goes out, as the time of the change.
void PatrolWindow::showChangeFound() {
    setStatus(ansiText("最新的变动在 ") + currentTimeText() + ansiText(" 被发现。"), changeColour);
}

void PatrolWindow::showTickOutcome(const PatrolTickReport& report) {
    switch (report.finding) {
        case PatrolFinding::failed:
            setStatus(ansiText("在 ") + currentTimeText() + ansiText(" 的检测失败：") +
                          report.failure + ansiText("。巡查继续。"),
                      failedColour);
            break;
        case PatrolFinding::same:
            setStatus(ansiText("上一在 ") + currentTimeText() + ansiText(" 没有发现新变动。"),
                      unchangedColour);
            break;
        case PatrolFinding::changed:
            showDesktopNotice(
                changeNoticeSubject(readSetting(SettingKey::vesselName)),
                ansiText("最新的变动在 ") + currentTimeText() + ansiText(" 被发现。"));
            break;
    }
    showMailAttempts(report.mail, false);
    scheduleRetry(report.mail.retryIn);
    if (report.finding == PatrolFinding::changed) {
        stopAtChange(report);
    }
}

// Stopped before the box, so no tick runs while it is open; the time is
// taken anew after the mail.
void PatrolWindow::stopAtChange(const PatrolTickReport& report) {
    m_timer.setPeriod(0);
    showRunning(false);
    offerChanges(report.beforeBlock, report.afterBlock);
    showMessageBox(
        ansiText("由于在 ") + currentTimeText() + ansiText(" 发现新变动。因此任务自动停止了。"),
        title(), messageBoxOk | messageBoxIconInformation);
}

// A notice that did not go out is said in the status until it does; alerts
// and recoveries show on the desktop, sent or not.
void PatrolWindow::showMailAttempts(const MailAttemptReport& report, bool retried) {
    const Text vessel = m_vesselBox.text();
    for (const PatrolMailAttempt& attempt : report.attempts) {
        switch (attempt.kind) {
            case PatrolMailKind::notice:
                if (!attempt.outcome.sent()) {
                    const long seconds = report.retryIn ? report.retryIn->count() : 0;
                    setStatus(ansiText("变动通知未能发出：") + attempt.outcome.reason +
                                  ansiText("。将在 ") + std::to_string(seconds) +
                                  ansiText(" 秒后重试。"),
                              failedColour);
                } else if (retried) {
                    setStatus(
                        ansiText("变动通知已在 ") + currentTimeText() + ansiText(" 补发成功。"),
                        changeColour);
                }
                break;
            case PatrolMailKind::failureAlert:
                if (!retried) {
                    showDesktopNotice(failureAlertSubject(vessel), m_status.caption());
                }
                break;
            case PatrolMailKind::recovery:
                if (!retried) {
                    showDesktopNotice(recoveryMailSubject(vessel), m_status.caption());
                }
                break;
        }
    }
}

// A retry that comes due while other work is out waits one more delay.
void PatrolWindow::retryOwedMail() {
    if (m_work.busy()) {
        return;
    }
    m_work.run([this] { return m_engine.retryOwedMail(); },
               [this](const MailAttemptReport& report) {
                   showMailAttempts(report, true);
                   scheduleRetry(report.retryIn);
               });
}

void PatrolWindow::scheduleRetry(std::optional<std::chrono::seconds> retryIn) {
    m_retryTimer.setPeriod(retryIn ? static_cast<int>(std::chrono::milliseconds(*retryIn).count())
                                   : 0);
}

void openPatrolWindow(const Text& schedulePageUrl) {
    PatrolWindow window(schedulePageUrl);
    window.loadModal();
}

}  // namespace navoket
