#pragma once

#include <utility>
#include <vector>

#include "platform/ui/WindowWork.h"

class QWidget;

namespace navoket {

class Button;
class Form;

// The event work of one window: a click's or a tick's wait for the network,
// off the window thread (WindowWork), one piece at a time. While it is out the
// window shows that it is busy: a busy cursor over it, and every button
// disabled but those kept usable, so that no second operation starts and no
// other window opens; the window still repaints, its timers tick and its
// close box works. When the work ends the buttons come back as they were and
// done runs on the window thread. Closing the window cancels the work.
class FormWork {
public:
    explicit FormWork(Form& form);
    FormWork(const FormWork&) = delete;
    FormWork& operator=(const FormWork&) = delete;

    // A button that stays usable while work is out (one that stops it).
    void keepUsable(const Button& button);

    // True while work is out and while its done runs: a step of done (a
    // message box) lets events through, and a timer that fires then must not
    // start other work between two pieces of one sequence.
    bool busy() const { return m_work.busy() || m_finishing; }

    // Starts nothing and returns false while earlier work is still out; done
    // itself may run the next piece of a sequence.
    template <typename Work, typename Done>
    bool run(Work work, Done done) {
        if (m_work.busy()) {
            return false;
        }
        showBusy();
        return m_work.start(std::move(work),
                            [this, done = std::move(done)](auto&&... result) mutable {
                                showIdle();
                                m_finishing = true;
                                done(std::forward<decltype(result)>(result)...);
                                m_finishing = false;
                            });
    }

    // Ends the work without its result; the window is no longer busy.
    void cancel();

private:
    void showBusy();
    void showIdle();

    Form& m_form;
    std::vector<QWidget*> m_keptUsable;
    std::vector<QWidget*> m_disabled;  // by showBusy, enabled again by showIdle
    bool m_finishing = false;
    WindowWork m_work{WorkKind::eventWork};
};

}  // namespace navoket
