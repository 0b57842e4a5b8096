#include "watch/HistoryLocation.h"

#include "app/settings/Settings.h"
#include "platform/DriveC.h"

namespace navoket {

std::filesystem::path historyFilePath() {
    return hostPath(Text(settingsFolderPath) + "history.db");
}

}  // namespace navoket
