#pragma once

#include "platform/Bytes.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormWork.h"
#include "platform/ui/WindowWork.h"

class QEventLoop;

namespace navoket {

// The main window "船期变动检测": the vessel name box with the manual check,
// the clock, the location label and the buttons that open the other windows.
// The check and the refresh wait for the schedule site off the window thread,
// the window busy meanwhile; closing the window ends every wait.
class MainWindow {
public:
    MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Form& form() { return m_form; }

    // Creates the window: its creation handler runs (first-run setup and the
    // settings window included), then the window is shown.
    void open() { m_form.open(); }

    // The location label's lookup runs beside the window thread, so that an
    // unreachable service cannot hold the window up. waitForLocation lets
    // events through until its result is shown or the window has closed (at
    // once when none is due).
    bool locationPending() const { return m_lookup.busy(); }
    void waitForLocation();

private:
    void created();
    void closed();
    void clockTick();
    void check();
    void refresh();
    void startLocationLookup();
    void showLocation(const Text& address);

    Form m_form;
    EditBox m_nameBox;
    Button m_checkButton;
    Button m_refreshButton;
    Button m_patrolButton;
    Button m_settingsButton;
    Button m_updateButton;
    Button m_historyButton;
    FormTimer m_clock;
    Label m_clockLabel;
    Label m_locationLabel;
    QEventLoop* m_locationWait = nullptr;
    // Declared last, so that they end (cancelled and joined) first.
    WindowWork m_lookup{WorkKind::background};
    FormWork m_work{m_form};
};

}  // namespace navoket
