#pragma once

#include "platform/ui/FormControl.h"

namespace navoket {

// A label of a form, resolved once when the window is built (Form::label).
class Label {
public:
    explicit Label(FormControl& control) : m_control(&control) {}

    Text caption() const { return m_control->caption(); }
    void setCaption(const Text& caption) { m_control->setCaption(caption); }
    unsigned colour() const { return m_control->colour(); }  // 0x00BBGGRR
    void setColour(unsigned colour) { m_control->setColour(colour); }

private:
    FormControl* m_control;
};

}  // namespace navoket
