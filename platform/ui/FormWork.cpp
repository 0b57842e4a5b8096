/*
 * Marks a form busy while its WindowWork runs. showBusy disables each enabled button that is not
 * kept usable, records those in m_disabled and sets a busy cursor; showIdle re-enables just those
 * and restores the cursor. Closing the form cancels the work.
 */
#include "platform/ui/FormWork.h"

#include <algorithm>

#include <QWidget>

#include "platform/ui/Form.h"

namespace navoket {

FormWork::FormWork(Form& form) : m_form(form) {
    m_form.onClosed([this] { cancel(); });
}

void FormWork::keepUsable(const Button& button) {
    m_keptUsable.push_back(button.widget());
}

void FormWork::cancel() {
    m_work.cancel();
    showIdle();
}

void FormWork::showBusy() {
    m_disabled.clear();
    for (const Button& button : m_form.buttons()) {
        QWidget* widget = button.widget();
        const bool kept =
            std::find(m_keptUsable.begin(), m_keptUsable.end(), widget) != m_keptUsable.end();
        // Buttons that are already disabled are not recorded, so showIdle leaves them disabled.
        if (!kept && widget->isEnabled()) {
            widget->setEnabled(false);
            m_disabled.push_back(widget);
        }
    }
    m_form.window()->setCursor(Qt::BusyCursor);
}

void FormWork::showIdle() {
    for (QWidget* widget : m_disabled) {
        widget->setEnabled(true);
    }
    m_disabled.clear();
    m_form.window()->unsetCursor();
}

}  // namespace navoket
