#include "watch/ui/ChangesWindow.h"

#include "text/CodePageText.h"
#include "watch/RowDiff.h"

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
    if (!beforeBlock) {
        m_form.textPane("diff").setText(ansiText("变动前的船期没有保存，无法列出变动的行。"));
        return;
    }
    const auto changes = diffBlocks(*beforeBlock, afterBlock);
    // The digests differ while the readable rows agree: only markup changed.
    m_form.textPane("diff").setText(changes.empty() ? ansiText("两份船期的可读内容相同。")
                                                    : rowChangesText(changes));
}

void openChangesWindow(const std::optional<Text>& beforeBlock, const Text& afterBlock) {
    ChangesWindow window(beforeBlock, afterBlock);
    window.loadModal();
}

}  // namespace navoket
