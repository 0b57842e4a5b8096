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

    bool busy() const { return m_work.busy(); }

    // Starts nothing and returns false while earlier work is still out.
    template <typename Work, typename Done>
    bool run(Work work, Done done) {
        if (m_work.busy()) {
            return false;
        }
        showBusy();
        return m_work.start(std::move(work),
                            [this, done = std::move(done)](auto&&... result) mutable {
                                showIdle();
                                done(std::forward<decltype(result)>(result)...);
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
    WindowWork m_work{WorkKind::eventWork};
};

}  // namespace navoket
