#pragma once

#include <optional>

#include "platform/Bytes.h"
#include "platform/ui/Form.h"

namespace navoket {

// The changes window "查看变动": what changed from one block to another, as
// readable rows ("- before", "+ after", "~ before → after"), in the text pane
// "diff". Without the block before, it says that the rows cannot be listed.
class ChangesWindow {
public:
    ChangesWindow(const std::optional<Text>& beforeBlock, const Text& afterBlock);

    Form& form() { return m_form; }
    // Loads the window as a modal dialog; returns when it has been closed.
    void loadModal() { m_form.loadModal(); }

private:
    Form m_form;
};

// Opens the changes window for the two blocks and returns when it is closed.
void openChangesWindow(const std::optional<Text>& beforeBlock, const Text& afterBlock);

}  // namespace navoket
