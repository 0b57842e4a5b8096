/*
 * Tests the layer that maps Windows-style C: paths onto a host folder and works on files there:
 * path mapping under setDriveRoot, the default drive folder taken from XDG_DATA_HOME or HOME,
 * one-level folder creation, whole-file writes, the running executable's name, and host reads that
 * tell a missing file from a failed one. Tests that hold a TempFolder use it as the drive that
 * their C: paths land in. Calling setDriveRoot({}) clears an explicit root so that driveRoot()
 * works out the default again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/DriveC.h"
#include "platform/Files.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

using test::modeOf;
using test::readBytes;

TEST(HostPath, MapsWindowsPathsBelowTheDriveFolder) {
    setDriveRoot("/drive");
    // Case of the drive letter, forward slashes, doubled separators, trailing separators and '.'
    // all normalise away; '..' above the root is dropped, so the last case stays below /drive.
    const struct {
        Text windows;
        const char* host;
    } cases[] = {
        {"C:\\Torvane\\Navoket\\run.txt", "/drive/Torvane/Navoket/run.txt"},
        {"C:\\Torvane\\Navoket\\Person\\", "/drive/Torvane/Navoket/Person"},
        {"\\Torvane\\x", "/drive/Torvane/x"},
        {"c:/Torvane//x", "/drive/Torvane/x"},
        {"C:\\", "/drive"},
        {"C:\\..\\..\\etc\\.\\passwd", "/drive/etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(hostPath(c.windows), std::filesystem::path(c.host));
    }
    // Clears the root fixed above so it doesn't carry into the tests that follow.
    setDriveRoot({});
}

// Restores one environment variable on scope exit.
class EnvironmentOverride {
public:
    // Saves the current value, if any, before changing it; a null value unsets the variable
    // instead of setting it.
    EnvironmentOverride(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it had none at construction.
    ~EnvironmentOverride() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    // Copying is deleted because two copies would each restore the variable, and the second could
    // undo a newer override.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Kept as the pointer given, so the name string must outlive this object.
    const char* m_name;
    // Empty when the variable was unset at construction.
    std::optional<std::string> m_old;
};

TEST(DriveRoot, DefaultsToAPrivatePerUserDataFolder) {
    test::TempFolder scratch;
    setDriveRoot({});
    {
        // An absolute XDG_DATA_HOME is the base; the drive folder is created beneath it with mode
        // 0700.
        const EnvironmentOverride dataHome("XDG_DATA_HOME", scratch.path().c_str());
        const std::filesystem::path expected = scratch.path() / "navoket" / "drive-c";
        EXPECT_EQ(driveRoot(), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        EXPECT_EQ(modeOf(expected), 0700u);
    }
    {
        // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead; the two
        // overrides are undone in reverse order at the end of the scope.
        const EnvironmentOverride dataHome("XDG_DATA_HOME", "relative/ignored");
        const EnvironmentOverride home("HOME", scratch.path().c_str());
        EXPECT_EQ(driveRoot(), scratch.path() / ".local/share/navoket/drive-c");
    }
}

TEST(Files, CreateFolderMakesOnePrivateLevel) {
    test::TempFolder drive;
    // A trailing backslash is accepted, and the new folder gets mode 0700.
    EXPECT_TRUE(createFolder("C:\\Torvane\\"));
    EXPECT_EQ(modeOf(drive.path() / "Torvane"), 0700u);
    EXPECT_TRUE(createFolder("C:\\Torvane"));  // existing is no error
    // No parents are made: a missing parent fails and leaves nothing behind. A regular file that
    // already has the name fails too.
    EXPECT_FALSE(createFolder("C:\\Missing\\Child"));
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "Missing"));
    std::ofstream(drive.path() / "file") << "x";
    EXPECT_FALSE(createFolder("C:\\file"));
}

TEST(Files, WriteFileCreatesOrTruncates) {
    test::TempFolder drive;
    EXPECT_FALSE(fileExists("C:\\run.txt"));
    ASSERT_TRUE(writeFile("C:\\run.txt", "False and more"));
    // The second write is shorter, so only a truncating write leaves exactly "False" in the file.
    ASSERT_TRUE(writeFile("C:\\run.txt", "False"));
    EXPECT_TRUE(fileExists("C:\\run.txt"));
    EXPECT_EQ(readBytes(drive.path() / "run.txt"), "False");
    EXPECT_EQ(modeOf(drive.path() / "run.txt"), 0600u);
    ASSERT_TRUE(writeFile("C:\\empty", ""));
    EXPECT_TRUE(fileExists("C:\\empty"));
    EXPECT_EQ(std::filesystem::file_size(drive.path() / "empty"), 0u);
    // A missing folder makes the write fail rather than being created; fileExists also holds for
    // folders.
    EXPECT_FALSE(writeFile("C:\\Missing\\run.txt", "False"));
    EXPECT_TRUE(fileExists("C:\\"));  // folders exist too
}

TEST(Files, ExecutableNameIsTheFileNameAlone) {
    // Expects the test binary's own file name, with no folder part.
    EXPECT_EQ(executableName(), "platform_tests");
}

TEST(Files, ReadHostFileTellsMissingFromFailed) {
    test::TempFolder drive;
    // A missing path, even under a missing parent, reads as missing, while a folder reads as
    // failed.
    EXPECT_EQ(readHostFile(drive.path() / "none", 100).status, ReadStatus::missing);
    EXPECT_EQ(readHostFile(drive.path() / "none" / "deeper", 100).status, ReadStatus::missing);
    EXPECT_EQ(readHostFile(drive.path(), 100).status, ReadStatus::failed);
    std::ofstream(drive.path() / "f", std::ios::binary) << Bytes("a\0b", 3);
    // The size argument caps the read. With 3, the zero byte in the middle is kept; with 2, the
    // read fails instead of returning a cut file.
    const HostFileContent content = readHostFile(drive.path() / "f", 3);
    EXPECT_EQ(content.status, ReadStatus::ok);
    EXPECT_EQ(content.bytes, Bytes("a\0b", 3));
    EXPECT_EQ(readHostFile(drive.path() / "f", 2).status, ReadStatus::failed);
}

}  // namespace
}  // namespace navoket
