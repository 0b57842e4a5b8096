/*
 * Builds the modal changes window from a fixed design and fills its text pane once, at
 * construction, with the changes between two blocks or a note that the earlier block is unknown.
 */
#include "watch/ui/ChangesWindow.h"

#include "rows/ChangeDetails.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

FormDesign changesWindowDesign() {
    using enum ControlKind;
    return {
        "changes",
        "查看变动",
        60,
        60,
        600,
        420,
        {
            {"标签1", label, 12, 10, 576, 24, "船期的变动（- 删去的行，+ 新增的行，~ 改动的行）："},
            {"diff", textPane, 12, 38, 576, 370, ""},
        }};
}

}  // namespace

ChangesWindow::ChangesWindow(const std::optional<Text>& beforeBlock, const Text& afterBlock)
    : m_form(changesWindowDesign()) {
    // Without an earlier block there is nothing to compare, so the pane gets the fixed note.
    if (!beforeBlock) {
        m_form.textPane("diff").setText(beforeBlockUnknownText());
        return;
    }
    m_form.textPane("diff").setText(blockChangesText(*beforeBlock, afterBlock));
}

void openChangesWindow(const std::optional<Text>& beforeBlock, const Text& afterBlock) {
    ChangesWindow window(beforeBlock, afterBlock);
    window.loadModal();
}

}  // namespace navoket
