/*
 * Builds the details text of a check that found a change. With a baseline block, both blocks go
 * through diffBlocks and the changes are listed one a line, or a fixed sentence stands in when
 * their readable rows agree. Without a baseline block, the fetched block's readable rows are
 * listed under a fixed sentence.
 */
#include "rows/ChangeDetails.h"

#include "rows/BlockRows.h"
#include "rows/RowDiff.h"
#include "text/CodePageText.h"

namespace navoket {

Text beforeBlockUnknownText() {
    return ansiText("变动前的船期没有保存，无法列出变动的行。");
}

Text readableRowsAgreeText() {
    return ansiText("两份船期的可读内容相同。");
}

Text blockChangesText(const Text& beforeBlock, const Text& afterBlock) {
    const auto changes = diffBlocks(beforeBlock, afterBlock);
    return changes.empty() ? readableRowsAgreeText() : rowChangesText(changes);
}

Text checkChangeDetails(const std::optional<Text>& baselineBlock, const Text& fetchedBlock) {
    if (baselineBlock) {
        return blockChangesText(*baselineBlock, fetchedBlock);
    }
    // The sentence and every row that follows end with CR LF, matching the line endings of
    // rowChangesText.
    Text details = ansiText("历史记录中没有缓存时的船期，无法列出变动。这次取得的船期：") + "\r\n";
    for (const Text& row : blockRows(fetchedBlock)) {
        details += row + "\r\n";
    }
    return details;
}

}  // namespace navoket
