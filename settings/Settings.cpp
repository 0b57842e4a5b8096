/*
 * Keeps named settings as keys of one INI-style profile file, and on first run prepares that
 * file's folders and starter values. The SettingKey overloads look up a section and key through
 * settingPlace and pass them to the text overloads, which all read or write the single settings
 * file. firstRunSetup creates the folders from the outside in, writes the marker file, then writes
 * the six starter values. settingsFileState reads the whole file so that a missing file can be
 * told apart from one that cannot be read.
 */
#include "settings/Settings.h"

#include "platform/DriveC.h"
#include "platform/Files.h"
#include "platform/profile/PrivateProfile.h"

namespace navoket {

const char* const topFolderPath = "C:\\Torvane\\";
const char* const programFolderPath = "C:\\Torvane\\Navoket\\";
const char* const settingsFolderPath = "C:\\Torvane\\Navoket\\Person\\";
const char* const firstRunMarkerPath = "C:\\Torvane\\Navoket\\run.txt";
const char* const settingsFilePath = "C:\\Torvane\\Navoket\\Person\\config.ini";

namespace {

// Examples that show the user what to fill in; they reach no real server.
constexpr const char* placeholderSmtpHost = "smtp.example.com";
constexpr const char* placeholderMailAddress = "user@example.com";
constexpr const char* firstRunPassword = "907381";
// "0" marks the vessel name and the baseline as not set.
constexpr const char* unsetValue = "0";

}  // namespace

Text readSetting(SettingKey key) {
    const SettingPlace place = settingPlace(key);
    return readSetting(Text(place.section), Text(place.key));
}

bool writeSetting(SettingKey key, const Text& value) {
    const SettingPlace place = settingPlace(key);
    return writeSetting(Text(place.section), Text(place.key), value);
}

Text readSetting(const Text& section, const Text& key) {
    // The empty default makes a missing file, section or key all read as the empty text, and
    // profileBufferSize caps what comes back.
    return getPrivateProfileString(section, key, Text(), profileBufferSize, settingsFilePath);
}

bool writeSetting(const Text& section, const Text& key, const Text& value) {
    return writePrivateProfileString(section, key, value, settingsFilePath);
}

void firstRunSetup() {
    // Single-level creations; an existing folder is fine and failures show
    // later as settings that read empty.
    createFolder(topFolderPath);
    createFolder(programFolderPath);
    createFolder(settingsFolderPath);
    // firstRunMarkerExists tests only that this file exists, so its contents play no part.
    writeFile(firstRunMarkerPath, "False");
    // The results of these writes are not checked, so a failed write leaves that key reading
    // empty.
    writeSetting(SettingKey::mailServer, placeholderSmtpHost);
    writeSetting(SettingKey::mailAccount, placeholderMailAddress);
    writeSetting(SettingKey::mailPassword, firstRunPassword);
    writeSetting(SettingKey::mailRecipient, placeholderMailAddress);
    writeSetting(SettingKey::vesselName, unsetValue);
    writeSetting(SettingKey::baseline, unsetValue);
}

bool firstRunMarkerExists() {
    return fileExists(firstRunMarkerPath);
}

SettingsFileState settingsFileState() {
    // Reads the whole file, capped at profileSizeLimit, after hostPath converts the path; only the
    // read status is used.
    switch (readHostFile(hostPath(settingsFilePath), profileSizeLimit).status) {
        case ReadStatus::ok:
            return SettingsFileState::readable;
        case ReadStatus::missing:
            return SettingsFileState::missing;
        case ReadStatus::failed:
            break;
    }
    // A failed read reaches this line and counts as unreadable.
    return SettingsFileState::unreadable;
}

}  // namespace navoket
