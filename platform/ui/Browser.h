#pragma once

#include <functional>
#include <utility>

#include "platform/ui/FormControl.h"

namespace navoket {

// The hypertext-browser control of a form, resolved once when the window is
// built (Form::browser). Setting its address is a navigation.
class Browser {
public:
    explicit Browser(FormControl& control) : m_control(&control) {}

    void onNavigate(std::function<void(const Text& address)> handler) {
        m_control->onNavigate = std::move(handler);
    }
    Text address() const { return m_control->address; }
    void setAddress(const Text& address) { m_control->navigate(address); }
    QWidget* widget() const { return m_control->widget; }

private:
    FormControl* m_control;
};

}  // namespace navoket
