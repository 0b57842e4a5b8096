#pragma once

#include <functional>

#include "platform/Bytes.h"
#include "platform/ui/Form.h"

class QTimer;
class QWidget;

namespace navoket {

// One control of a form and its handlers; the widgets belong to the dialog.
struct Form::Control {
    ControlKind kind = ControlKind::label;
    QWidget* widget = nullptr;  // null for timers
    QTimer* timer = nullptr;    // timers only
    int period = 0;
    Text address;
    std::function<void()> onClick;
    std::function<void()> onTick;
    std::function<void(const Text&)> onNavigate;
    std::function<void()> onChange;
};

}  // namespace navoket
