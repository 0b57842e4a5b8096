/*
 * Checks the settings file kept below drive C: where it lies, what firstRunSetup writes, and how
 * readSetting and writeSetting behave on stored values, typed keys, line breaks, long values and a
 * missing, read-only or garbled file. Each test gets a fresh temporary drive from the fixture, and
 * firstRunSetup fills it with the six first-run keys. Whether a previous run happened is decided
 * only by the marker file, not by the settings file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DriveC.h"
#include "platform/profile/PrivateProfile.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

using test::modeOf;
using test::readBytes;

// The exact bytes firstRunSetup leaves, with CRLF line ends and sections and keys in the order
// they are written.
const Bytes firstRunFile =
    "[Email]\r\nsmtp=smtp.example.com\r\naccount=user@example.com\r\npassword=907381\r\n"
    "receive=user@example.com\r\n[Ship]\r\nName=0\r\nData=0\r\n";

// The six keys firstRunSetup writes, as section and key names.
const struct {
    const char* section;
    const char* key;
} allKeys[] = {{"Email", "smtp"},    {"Email", "account"}, {"Email", "password"},
               {"Email", "receive"}, {"Ship", "Name"},     {"Ship", "Data"}};

class SettingsFile : public ::testing::Test {
protected:
    std::filesystem::path settingsFile() const { return hostPath(settingsFilePath); }
    // A fresh temporary drive C for each test, so no file or folder carries over between tests.
    test::TempFolder m_drive;
};

TEST_F(SettingsFile, FixedLocationsLieBelowDriveC) {
    EXPECT_EQ(hostPath(settingsFilePath), m_drive.path() / "Torvane/Navoket/Person/config.ini");
    EXPECT_EQ(hostPath(firstRunMarkerPath), m_drive.path() / "Torvane/Navoket/run.txt");
}

TEST_F(SettingsFile, FirstRunSetupMakesFoldersMarkerAndSixKeys) {
    EXPECT_FALSE(firstRunMarkerExists());
    firstRunSetup();
    EXPECT_TRUE(firstRunMarkerExists());
    EXPECT_EQ(readBytes(hostPath(firstRunMarkerPath)), "False");
    for (const char* folder : {topFolderPath, programFolderPath, settingsFolderPath}) {
        SCOPED_TRACE(folder);
        // Each folder firstRunSetup makes is open to its owner only.
        EXPECT_EQ(modeOf(hostPath(folder)), 0700u);
    }
    EXPECT_EQ(modeOf(settingsFile()), 0600u);
    // The keys in their order, as Windows lays out the same six writes.
    EXPECT_EQ(readBytes(settingsFile()), firstRunFile);
    EXPECT_EQ(readSetting("Email", "password"), "907381");
    // On a first run the account and the recipient hold the same address.
    EXPECT_EQ(readSetting("Email", "account"), readSetting("Email", "receive"));
    EXPECT_EQ(readSetting("Ship", "Name"), "0");
    EXPECT_EQ(readSetting("Ship", "Data"), "0");
}

TEST_F(SettingsFile, FirstRunSetupAgainRestoresTheDefaults) {
    firstRunSetup();
    ASSERT_TRUE(writeSetting("Ship", "Data", "0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(writeSetting("Email", "smtp", "mail.test"));
    // With the marker gone the next firstRunSetup counts as a first run and writes the whole file
    // again, undoing both writes above.
    std::filesystem::remove(hostPath(firstRunMarkerPath));
    EXPECT_FALSE(firstRunMarkerExists());
    firstRunSetup();
    EXPECT_EQ(readBytes(settingsFile()), firstRunFile);
}

TEST_F(SettingsFile, MissingFileWithMarkerReadsEmpty) {
    firstRunSetup();
    // The marker stays, so this is not a first run and nothing recreates the file.
    std::filesystem::remove(settingsFile());
    EXPECT_TRUE(firstRunMarkerExists());
    for (const auto& [section, key] : allKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(readSetting(section, key), "");
    }
    // The next write creates the file again, with that one key.
    ASSERT_TRUE(writeSetting("Ship", "Data", "abc"));
    // Only the key written is in the new file; the other first-run keys stay missing.
    EXPECT_EQ(readBytes(settingsFile()), "[Ship]\r\nData=abc\r\n");
}

// Each typed key reads and writes its own section and key of the file.
TEST_F(SettingsFile, TypedKeysReachTheirSectionAndKey) {
    firstRunSetup();
    const struct {
        SettingKey key;
        const char* section;
        const char* name;
    } rows[] = {
        {SettingKey::mailServer, "Email", "smtp"},
        {SettingKey::mailAccount, "Email", "account"},
        {SettingKey::mailPassword, "Email", "password"},
        {SettingKey::mailRecipient, "Email", "receive"},
        {SettingKey::mailPort, "Email", "port"},
        {SettingKey::mailSecurity, "Email", "security"},
        {SettingKey::vesselName, "Ship", "Name"},
        {SettingKey::baseline, "Ship", "Data"},
        {SettingKey::alertAfter, "Patrol", "alertAfter"},
        {SettingKey::scheduleHost, "Endpoints", "schedule"},
        {SettingKey::updateHost, "Endpoints", "update"},
        {addressHostKey(0), "Endpoints", "lookup0"},
        {addressHostKey(8), "Endpoints", "lookup0"},
        {addressHostKey(-1), "Endpoints", "lookup0"},
        {addressHostKey(1), "Endpoints", "lookup1"},
        {addressHostKey(7), "Endpoints", "lookup7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.name);
        const Text value = std::string("value of ") + row.name;
        ASSERT_TRUE(writeSetting(row.key, value));
        EXPECT_EQ(readSetting(row.section, row.name), value);
        // Writes back by section and key name and reads through the typed key, so both routes are
        // checked for each key.
        ASSERT_TRUE(writeSetting(row.section, row.name, value + "!"));
        EXPECT_EQ(readSetting(row.key), value + "!");
    }
    // readStoredMailSettings must pick up the six Email values written last, each ending in "!".
    const StoredMailSettings mail = readStoredMailSettings();
    EXPECT_EQ(mail.server, "value of smtp!");
    EXPECT_EQ(mail.user, "value of account!");
    EXPECT_EQ(mail.password, "value of password!");
    EXPECT_EQ(mail.recipients, "value of receive!");
    EXPECT_EQ(mail.port, "value of port!");
    EXPECT_EQ(mail.security, "value of security!");
}

TEST_F(SettingsFile, EmptyMarkerCountsAsAPreviousRun) {
    std::filesystem::create_directories(hostPath(programFolderPath));
    // An empty marker file, not one holding "False", is enough to count as a previous run.
    std::ofstream(hostPath(firstRunMarkerPath)).close();
    EXPECT_TRUE(firstRunMarkerExists());
}

TEST_F(SettingsFile, ValuesReadBackAsStored) {
    firstRunSetup();
    const struct {
        const char* why;
        Text value;
        Text readBack;
    } cases[] = {
        {"empty value stays a key", "", ""},
        {"two zeros are not the unset value", "00", "00"},
        {"code page 936", "\xD6\xD0\xB9\xFA\xBA\xC5", "\xD6\xD0\xB9\xFA\xBA\xC5"},
        {"blanks around are dropped", "  COSCO  ", "COSCO"},
        {"longest value", Text(10239, 'x'), Text(10239, 'x')},
        {"longer value is cut", Text(10239, 'x') + "yz", Text(10239, 'x')},
        {"cut before a two-byte character", Text(10238, 'x') + "\xD6\xD0", Text(10238, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(writeSetting("Ship", "Name", c.value));
        EXPECT_EQ(readSetting("Ship", "Name"), c.readBack);
    }
    // The long value is stored whole in the file; the cut happens only when it is read.
    EXPECT_NE(readBytes(settingsFile()).find("\r\nName=" + Text(10238, 'x') + "\xD6\xD0\r\n"),
              Bytes::npos);
}

TEST_F(SettingsFile, ValueWithLineBreakIsRefusedWhole) {
    firstRunSetup();
    // Every value has a CR or LF in it, so nothing is written and the file keeps its first-run
    // bytes.
    for (const Text value : {"a\r\nsmtp=evil.example", "a\n[Email]\nsmtp=evil", "a\rb"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(writeSetting("Ship", "Name", value));
        EXPECT_EQ(readBytes(settingsFile()), firstRunFile);
    }
}

TEST_F(SettingsFile, DeletedFolderLosesTheWriteAndIsNotRecreated) {
    firstRunSetup();
    std::filesystem::remove_all(hostPath(settingsFolderPath));
    // The write fails rather than making the missing folder again.
    EXPECT_FALSE(writeSetting("Ship", "Data", "abc"));
    EXPECT_FALSE(std::filesystem::exists(hostPath(settingsFolderPath)));
    EXPECT_EQ(readSetting("Ship", "Data"), "");
}

TEST_F(SettingsFile, ReadOnlyFileKeepsItsValues) {
    firstRunSetup();
    ::chmod(settingsFile().c_str(), 0400);
    EXPECT_FALSE(writeSetting("Ship", "Data", "abc"));
    EXPECT_EQ(readSetting("Ship", "Data"), "0");
    EXPECT_EQ(readBytes(settingsFile()), firstRunFile);
}

TEST_F(SettingsFile, GarbageFileReadsEmptyAndTakesNewValues) {
    firstRunSetup();
    Bytes garbage;
    for (int byte = 255; byte >= 0; --byte) {
        garbage += static_cast<char>(byte);
    }
    // The section header lacks its closing bracket, so "Name=lost" lies in no section and is not
    // read.
    garbage += "[Ship\r\nName=lost\r\n\xFF[\x81";
    std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << garbage;
    for (const auto& [section, key] : allKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(readSetting(section, key), "");
    }
    // A write still succeeds on the garbled file and can be read back.
    ASSERT_TRUE(writeSetting("Ship", "Name", "Vessel"));
    EXPECT_EQ(readSetting("Ship", "Name"), "Vessel");
}

}  // namespace
}  // namespace navoket
