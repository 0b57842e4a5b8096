#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/FormControl.h"

namespace navoket {

// A choice (a drop-down list of texts) of a form, resolved once when the
// window is built (Form::choice).
class Choice {
public:
    explicit Choice(FormControl& control) : m_control(&control) {}

    // Another item chosen, by the user or by the program.
    void onChanged(std::function<void()> handler) { m_control->onChange = std::move(handler); }
    Text text() const { return m_control->text(); }  // the chosen item
    // Picks the item with that text; false when there is none.
    bool choose(const Text& item) { return m_control->choose(item); }
    void setItems(const std::vector<Text>& items) { m_control->setChoiceItems(items); }
    int currentRow() const { return m_control->currentRow(); }
    void setCurrentRow(int row) { m_control->setCurrentRow(row); }

private:
    FormControl* m_control;
};

}  // namespace navoket
