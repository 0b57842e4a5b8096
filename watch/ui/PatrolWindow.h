#pragma once

#include <utility>

#include "platform/ui/Form.h"
#include "platform/ui/FormWork.h"
#include "watch/PatrolTick.h"

namespace navoket {

// The patrol window "自动巡查": checks the vessel named in its name box on a
// timer against the stored baseline, mails a change notice at the first
// difference and stops itself. Its state is the timer's period together with
// the enabled states of "stop" and "开始自动巡查". Ticks, the refresh and the
// test mail wait for the network off the window thread, one at a time; the
// status label says what the window waits for.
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
    void offerChanges(const Text& beforeBlock, const Text& afterBlock);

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
    void showTickOutcome(const PatrolTickOutcome& outcome);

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
    Text m_schedulePageUrl;
    Text m_changeBefore;
    Text m_changeAfter;
    std::pair<Text, unsigned> m_statusBeforeWait;  // caption and colour
    FormWork m_work{m_form};
};

// What the main window's "自动巡查" button does.
void openPatrolWindow(const Text& schedulePageUrl);

}  // namespace navoket
