/*
 * Appends "history.db" to the settings folder and converts it to a host path.
 */
#include "watch/HistoryLocation.h"

#include "platform/DriveC.h"
#include "settings/Settings.h"

namespace navoket {

std::filesystem::path historyFilePath() {
    return hostPath(Text(settingsFolderPath) + "history.db");
}

}  // namespace navoket
