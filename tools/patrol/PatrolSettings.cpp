#include "tools/patrol/PatrolSettings.h"

#include "platform/DriveC.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"

namespace navoket {
namespace {

// A missing file reads as empty texts everywhere; the service would then
// check no vessel against no baseline and mail nobody, so it says so instead.
std::optional<std::string> fileProblem() {
    const std::filesystem::path file = hostPath(settingsFilePath);
    switch (settingsFileState()) {
        case SettingsFileState::readable:
            return std::nullopt;
        case SettingsFileState::missing:
            return "the settings file " + file.string() +
                   " is missing: run navoket once to set it up, or give --drive-root";
        case SettingsFileState::unreadable:
            break;
    }
    return "the settings file " + file.string() + " cannot be read";
}

}  // namespace

std::variant<std::string, TickSettings> readTickSettings(const std::optional<Text>& vessel) {
    if (const auto problem = fileProblem()) {
        return *problem;
    }
    TickSettings settings;
    settings.vessel = vessel ? *vessel : readSetting(SettingKey::vesselName);
    if (settings.vessel.find_first_not_of(" \t") == Text::npos || settings.vessel == "0") {
        return std::string(
            "no vessel to check: set the vessel name in the settings (Ship/Name) "
            "or give --vessel");
    }
    setFixedProgramTexts();
    settings.pageUrl = programTexts().dataPageUrl;
    return settings;
}

}  // namespace navoket
