#pragma once

#include <functional>

#include "platform/Bytes.h"
#include "platform/ui/FormDesign.h"

class QTimer;
class QWidget;

namespace navoket {

// One control of a form, as the form and the handles to it reach it: its
// widget (owned by the form's window) and what the runtime keeps beside it.
// Properties a kind lacks read as empty, 0 or false and ignore writes.
struct FormControl {
    Text name;
    ControlKind kind = ControlKind::label;
    QWidget* widget = nullptr;  // null for timers
    QTimer* timer = nullptr;    // timers only
    int period = 0;
    Text address;
    const bool* formOpen = nullptr;  // a timer runs only while its form is open
    std::function<void()> onClick;
    std::function<void()> onTick;
    std::function<void(const Text&)> onNavigate;

    Text caption() const;  // labels and buttons
    void setCaption(const Text& caption);
    Text text() const;  // edit boxes
    void setText(const Text& text);
    unsigned colour() const;  // 0x00BBGGRR
    void setColour(unsigned colour);
    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;  // as the window shows it
    void setEnabled(bool enabled);
    int height() const;
    // 0 or less stops the timer, the period it already has changes nothing,
    // any other value (re)starts it.
    void setPeriod(int newPeriod);
    // Sets the address of a browser control and tells its handler.
    void navigate(const Text& newAddress);
};

}  // namespace navoket
