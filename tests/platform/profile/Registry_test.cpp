/*
 * Checks the registry emulation. DWORD values set under registryCurrentUser are kept apart by key
 * path and value name, and are read back without regard to case. They live in an INI hive below
 * the drive folder with owner-only permissions. Other roots, names that cannot be stored, stored
 * text that is no 32-bit number, and a drive where the hive cannot be written all give false or no
 * value. Each test starts from its own TempFolder drive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/DriveC.h"
#include "platform/profile/Registry.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

// The two keys differ only in their last part, so reading one back after writing both shows that
// values are kept per key and not per name alone.
const Text emulationKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
const Text renderingKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING";

TEST(Registry, DwordValuesRoundTripPerKeyAndName) {
    test::TempFolder drive;
    // An absent value reads as nullopt, not as 0, which the "other" entry set to 0 later tells
    // apart.
    EXPECT_EQ(registryGetDword(registryCurrentUser, emulationKey, "navoket"), std::nullopt);
    ASSERT_TRUE(registrySetDword(registryCurrentUser, emulationKey, "navoket", 9999));
    // 0xFFFFFFFF checks that the top of the unsigned 32-bit range survives being stored and
    // parsed.
    ASSERT_TRUE(registrySetDword(registryCurrentUser, renderingKey, "navoket", 0xFFFFFFFFu));
    ASSERT_TRUE(registrySetDword(registryCurrentUser, emulationKey, "other", 0));
    EXPECT_EQ(registryGetDword(registryCurrentUser, emulationKey, "navoket"), 9999u);
    EXPECT_EQ(registryGetDword(registryCurrentUser, renderingKey, "navoket"), 0xFFFFFFFFu);
    EXPECT_EQ(registryGetDword(registryCurrentUser, emulationKey, "other"), 0u);
    // The registry ignores case in key paths and value names.
    EXPECT_EQ(registryGetDword(registryCurrentUser,
                               "SOFTWARE\\microsoft\\internet explorer\\main\\"
                               "featurecontrol\\feature_browser_emulation",
                               "NAVOKET"),
              9999u);
    // Writing to an existing name replaces its value; the read gives 11001, not the earlier 9999.
    ASSERT_TRUE(registrySetDword(registryCurrentUser, emulationKey, "navoket", 11001));
    EXPECT_EQ(registryGetDword(registryCurrentUser, emulationKey, "navoket"), 11001u);
}

TEST(Registry, KeptInAPrivateFileBelowTheDriveFolder) {
    test::TempFolder drive;
    ASSERT_TRUE(registrySetDword(registryCurrentUser, emulationKey, "navoket", 9999));
    const std::filesystem::path hive = drive.path() / ".registry" / "HKEY_CURRENT_USER.ini";
    struct stat info {};
    ASSERT_EQ(::stat(hive.c_str(), &info), 0);
    // Masking with 07777 keeps only the permission and special bits: 0600 is owner read and write
    // for the hive, and 0700 lets only the owner enter its folder.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(hive.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(Registry, OtherRootsAndBadEntriesGiveNoValue) {
    test::TempFolder drive;
    const int localMachine = 2;
    // Only the current-user root has a hive, so any other root refuses the write and reads as
    // absent.
    EXPECT_FALSE(registrySetDword(localMachine, emulationKey, "navoket", 1));
    EXPECT_EQ(registryGetDword(localMachine, emulationKey, "navoket"), std::nullopt);
    // A name holding '=' could not be told apart from the value in an INI line, so the write
    // fails.
    EXPECT_FALSE(registrySetDword(registryCurrentUser, emulationKey, "a=b", 1));

    std::filesystem::create_directory(drive.path() / ".registry");
    // Every entry holds text that is not a plain decimal from 0 to 4294967295: letters, one past
    // the 32-bit maximum, a negative, nothing, and trailing letters. "missing" has no line at all.
    std::ofstream(drive.path() / ".registry" / "HKEY_CURRENT_USER.ini", std::ios::binary)
        << "[k]\r\nword=nine\r\nbig=4294967296\r\nneg=-1\r\nempty=\r\nmixed=12x\r\n";
    for (const char* name : {"word", "big", "neg", "empty", "mixed", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registryGetDword(registryCurrentUser, "k", name), std::nullopt);
    }
}

TEST(Registry, UnwritableDriveGivesFalse) {
    test::TempFolder drive;
    // A file where the registry folder belongs.
    std::ofstream(drive.path() / ".registry") << "x";
    // With a file in place of the folder, the hive cannot be created, so the write reports false
    // and nothing is stored.
    EXPECT_FALSE(registrySetDword(registryCurrentUser, emulationKey, "navoket", 9999));
    EXPECT_EQ(registryGetDword(registryCurrentUser, emulationKey, "navoket"), std::nullopt);
}

}  // namespace
}  // namespace navoket
