#pragma once

#include "platform/ui/FormControl.h"

namespace navoket {

// An edit box (a password box too) of a form, resolved once when the window
// is built (Form::editBox).
class EditBox {
public:
    explicit EditBox(FormControl& control) : m_control(&control) {}

    Text text() const { return m_control->text(); }
    void setText(const Text& text) { m_control->setText(text); }

private:
    FormControl* m_control;
};

}  // namespace navoket
