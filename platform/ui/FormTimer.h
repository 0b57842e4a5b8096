#pragma once

#include <functional>
#include <utility>

#include "platform/ui/FormControl.h"

namespace navoket {

// A timer of a form, resolved once when the window is built (Form::timer).
// It ticks only while its window is open.
class FormTimer {
public:
    explicit FormTimer(FormControl& control) : m_control(&control) {}

    void onTick(std::function<void()> handler) { m_control->onTick = std::move(handler); }
    int period() const { return m_control->period; }
    // Milliseconds; 0 or less stops the timer, the period it already has
    // changes nothing, any other value (re)starts it with that period.
    void setPeriod(int period) { m_control->setPeriod(period); }

private:
    FormControl* m_control;
};

}  // namespace navoket
