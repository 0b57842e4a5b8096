/*
 * Keeps every message box the program shows in one list that lives as long as the process. A
 * caller takes the count as a mark and later copies out the boxes added after it.
 */
#include "tools/driver/RecordedBoxes.h"

#include <vector>

#include "platform/MessageBox.h"

namespace navoket::driver {
namespace {

std::vector<Json>& boxes() {
    static std::vector<Json> recorded;
    return recorded;
}

}  // namespace

void startRecordingBoxes() {
    setDetailedMessageBoxPresenter(
        [](const Text& text, const Text& title, unsigned flags, const Text& details) {
            boxes().push_back(
                Json{{"text", text}, {"title", title}, {"flags", flags}, {"details", details}});
        });
}

std::size_t recordedBoxCount() {
    return boxes().size();
}

Json recordedBoxesSince(std::size_t mark) {
    Json list = Json::array();
    // A mark at or past the list's size yields an empty list.
    for (std::size_t i = mark; i < boxes().size(); ++i) {
        list.push_back(boxes()[i]);
    }
    return list;
}

}  // namespace navoket::driver
