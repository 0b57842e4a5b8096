#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "patrol/PatrolEngine.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormWork.h"

namespace navoket {

// The patrol window "自动巡查": checks the vessel named in its name box on a
// timer against the stored baseline, mails a change notice at the first
// difference and stops itself (PatrolEngine, window mode). Its state is the
// timer's period together with the enabled states of "stop" and "开始自动巡查".
// Ticks, the refresh, the test mail and the retries of owed mails wait for
// the network off the window thread, one at a time; the status label says
// what the window waits for. A change, a failure alert and a recovery also
// show as desktop notifications.
class PatrolWindow {
public:
    // Ticks and refreshes ask the schedule page at schedulePageUrl.
    explicit PatrolWindow(Text schedulePageUrl);

    Form& form() { return m_form; }

    // Loads the window as a modal dialog; returns when it has been closed,
    // which ends any patrol and any wait.
    void loadModal() { m_form.loadModal(); }

    // One check: what the timer runs at each tick. Returns at once; the
    // outcome shows when the check has ended.
    void patrolTick();

    // Shows the button "查看变动" ("diff"), which opens the changes window for
    // the two blocks; the window grows to hold it.
    // Without the block before, the changes window says so.
    void offerChanges(const std::optional<Text>& beforeBlock, const Text& afterBlock);

private:
    void created();
    void start();
    void stop();
    void sendTestMail();
    void refresh();
    void showRunning(bool running);
    void setStatus(const Text& text, unsigned colour);
    void showWaiting(const Text& text);
    void restoreStatus();
    void showChangeFound();
    void showTickOutcome(const PatrolTickReport& report);
    void stopAtChange(const PatrolTickReport& report);
    void showMailAttempts(const MailAttemptReport& report, bool retried);
    void retryOwedMail();
    void scheduleRetry(std::optional<std::chrono::seconds> retryIn);

    Form m_form;
    EditBox m_periodBox;
    EditBox m_recipientBox;
    EditBox m_vesselBox;
    Button m_testMailButton;
    Button m_stopButton;
    Button m_startButton;
    Button m_refreshButton;
    Button m_changesButton;
    Label m_status;
    FormTimer m_timer;
    FormTimer m_retryTimer;  // owed mails, while the window is open
    Text m_schedulePageUrl;
    std::optional<Text> m_changeBefore;
    Text m_changeAfter;
    std::pair<Text, unsigned> m_statusBeforeWait;  // caption and colour
    // Used by the work's thread while work is out, by the window thread
    // otherwise; the work (declared after it) ends before it goes.
    PatrolEngine m_engine;
    FormWork m_work{m_form};
};

// What the main window's "自动巡查" button does.
void openPatrolWindow(const Text& schedulePageUrl);

}  // namespace navoket
