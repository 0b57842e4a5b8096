#pragma once

#include "platform/ui/FormControl.h"

namespace navoket {

// A text pane (several lines to read, not to edit) of a form, resolved once
// when the window is built (Form::textPane). Lines are joined by CR LF.
class TextPane {
public:
    explicit TextPane(FormControl& control) : m_control(&control) {}

    Text text() const { return m_control->text(); }
    void setText(const Text& text) { m_control->setText(text); }

private:
    FormControl* m_control;
};

}  // namespace navoket
