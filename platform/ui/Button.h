#pragma once

#include <functional>
#include <utility>

#include "platform/ui/FormControl.h"

namespace navoket {

// A button of a form, resolved once when the window is built (Form::button).
class Button {
public:
    explicit Button(FormControl& control) : m_control(&control) {}

    // The handler of a click, by the user or by Form::click; given again, it
    // replaces the earlier one.
    void onClicked(std::function<void()> handler) { m_control->onClick = std::move(handler); }
    Text caption() const { return m_control->caption(); }
    void setCaption(const Text& caption) { m_control->setCaption(caption); }
    bool enabled() const { return m_control->enabled(); }
    void setEnabled(bool enabled) { m_control->setEnabled(enabled); }
    bool visible() const { return m_control->visible(); }
    void setVisible(bool visible) { m_control->setVisible(visible); }
    QWidget* widget() const { return m_control->widget; }

private:
    FormControl* m_control;
};

}  // namespace navoket
