/*
 * Composes the damaged-history notice, naming only the moved file, not its folder.
 */
#include "watch/HistoryDamageText.h"

#include "text/CodePageText.h"

namespace navoket {

Text historyDamageText(const std::filesystem::path& movedTo) {
    return ansiText("历史记录文件已损坏，已改名保存为 ") + movedTo.filename().string() +
           ansiText("，并已重新开始记录。");
}

}  // namespace navoket
