// What the private-profile writer guarantees beyond Windows: no value can
// plant further keys, a file is never left torn or empty, files stay private,
// and bad files or folders give a clear result without losing data.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/DriveC.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

const Text folderPath = "C:\\Person";
const Text filePath = "C:\\Person\\config.ini";
const Bytes original = "[Email]\r\nsmtp=smtp.example.com\r\n[Ship]\r\nName=0\r\n";

using test::readBytes;
using test::writeBytes;

Text read(const Text& section, const Text& key) {
    return getPrivateProfileString(section, key, "DEF", profileBufferSize, filePath);
}

class ProfileSafety : public ::testing::Test {
protected:
    explicit ProfileSafety(test::Storage storage = test::Storage::disk) : m_drive(storage) {}
    void SetUp() override {
        std::filesystem::create_directory(hostPath(folderPath));
        writeBytes(hostPath(filePath), original);
    }
    test::TempFolder m_drive;
};

// Files of many megabytes, kept in memory where the system allows: flushing
// them to a disk would only make the tests slow.
class LargeProfileSafety : public ProfileSafety {
protected:
    LargeProfileSafety() : ProfileSafety(test::Storage::memory) {}
};

TEST_F(ProfileSafety, RefusesWhatWouldNotReadBackAsOneKey) {
    const struct {
        const char* why;
        Text section, key, value;
    } cases[] = {
        {"CR LF in value", "Ship", "Name", "a\r\nsmtp=evil"},
        {"LF in value", "Ship", "Name", "a\n[Email]"},
        {"CR in value", "Ship", "Name", "a\r[Email]"},
        {"LF in key", "Ship", "Na\nme", "x"},
        {"CR in section", "Sh\rip", "Name", "x"},
        {"'=' in key", "Ship", "a=b", "x"},
        {"']' in section", "Sh]ip", "Name", "x"},
        {"key like a section", "Ship", "[Email]", "x"},
        {"key like a comment", "Ship", ";Name", "x"},
        {"empty key", "Ship", "  ", "x"},
        {"empty section", "", "Name", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(writePrivateProfileString(c.section, c.key, c.value, filePath));
        EXPECT_EQ(readBytes(hostPath(filePath)), original);
    }
}

TEST_F(ProfileSafety, WriteReplacesTheFileWholeAndKeepsItPrivate) {
    ::chmod(hostPath(filePath).c_str(), 0644);
    ASSERT_TRUE(writePrivateProfileString("Ship", "Name", "Vessel", filePath));
    EXPECT_EQ(read("Ship", "Name"), "Vessel");
    EXPECT_EQ(read("Email", "smtp"), "smtp.example.com");
    struct stat info {};
    ASSERT_EQ(::stat(hostPath(filePath).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // No temporary file stays behind; the writers' lock file does.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath(folderPath))) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"config.ini", ".config.ini.lock"}));
}

TEST_F(ProfileSafety, NewFileIsPrivate) {
    ASSERT_TRUE(writePrivateProfileString("s", "k", "v", "C:\\Person\\new.ini"));
    struct stat info {};
    ASSERT_EQ(::stat(hostPath("C:\\Person\\new.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProfileSafety, MissingFolderGivesFalseAndCreatesNothing) {
    std::filesystem::remove_all(hostPath(folderPath));
    EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "x", filePath));
    EXPECT_FALSE(std::filesystem::exists(hostPath(folderPath)));
    EXPECT_EQ(read("Ship", "Name"), "DEF");
}

TEST_F(ProfileSafety, ReadOnlyFileIsLeftAlone) {
    ::chmod(hostPath(filePath).c_str(), 0400);
    EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "x", filePath));
    EXPECT_EQ(readBytes(hostPath(filePath)), original);
    EXPECT_EQ(read("Ship", "Name"), "0");
}

// Runs `write` in a child without root's right to ignore folder permissions;
// gives its result.
bool writesAsUnprivilegedUser(const std::filesystem::path& tree,
                              const std::function<bool()>& write) {
    if (::geteuid() != 0) {
        return write();
    }
    const uid_t nobody = 65534;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
    }
    EXPECT_EQ(::chown(tree.c_str(), nobody, nobody), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && write();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileSafety, ReadOnlyFolderGivesFalseAndLosesNothing) {
    const std::filesystem::path folder = hostPath(folderPath);
    ::chmod(folder.c_str(), 0500);
    EXPECT_FALSE(writesAsUnprivilegedUser(
        m_drive.path(), [] { return writePrivateProfileString("Ship", "Name", "x", filePath); }));
    EXPECT_EQ(readBytes(hostPath(filePath)), original);
    // The same write succeeds once the folder is writable: the refusal above
    // was the folder's doing.
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(writesAsUnprivilegedUser(
        m_drive.path(), [] { return writePrivateProfileString("Ship", "Name", "x", filePath); }));
}

TEST_F(ProfileSafety, GarbageFileReadsAsDefaultsAndKeepsItsBytes) {
    Bytes garbage;
    for (int round = 0; round < 64; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            garbage += static_cast<char>((byte * 37 + round * 11) & 0xFF);
        }
    }
    garbage += "\n[[[\n]]]=\n[\xB4";  // broken headers, a lone lead byte at the end
    writeBytes(hostPath(filePath), garbage);
    EXPECT_EQ(read("Ship", "Name"), "DEF");
    EXPECT_EQ(read("", "x"), "DEF");
    ASSERT_TRUE(writePrivateProfileString("Ship", "Name", "v", filePath));
    EXPECT_EQ(read("Ship", "Name"), "v");
    const Bytes after = readBytes(hostPath(filePath));
    EXPECT_GT(after.size(), garbage.size());
    EXPECT_NE(after.find(garbage.substr(0, 10)), Bytes::npos);
}

TEST_F(ProfileSafety, ZeroByteEndsAValue) {
    writeBytes(hostPath(filePath), Bytes("[s]\r\nk=ab\0cd\r\n", 14));
    EXPECT_EQ(read("s", "k"), "ab");
    ASSERT_TRUE(writePrivateProfileString("s", "k2", Bytes("xy\0z", 4), filePath));
    EXPECT_EQ(read("s", "k2"), "xy");
}

TEST_F(ProfileSafety, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
    const struct {
        const char* why;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"folder", [](const auto& path) { std::filesystem::create_directory(path); }},
        {"fifo", [](const auto& path) { ::mkfifo(path.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path path = hostPath(filePath);
        std::filesystem::remove_all(path);
        c.make(path);
        EXPECT_EQ(read("Ship", "Name"), "DEF");
        EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "x", filePath));
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
}

TEST_F(ProfileSafety, OversizedFileIsRefusedWhole) {
    const std::filesystem::path path = hostPath(filePath);
    std::filesystem::resize_file(path, std::uintmax_t{17} << 20);  // sparse
    EXPECT_EQ(read("Ship", "Name"), "DEF");
    EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "x", filePath));
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t{17} << 20);
}

// The reader refuses files over 16 MiB, so a write that would make one would
// leave every setting unreadable and every later write refused.
constexpr std::size_t readLimit = std::size_t{16} << 20;

TEST_F(LargeProfileSafety, WriteThatWouldOutgrowTheReaderIsRefused) {
    const std::filesystem::path path = hostPath(filePath);
    EXPECT_FALSE(writePrivateProfileString("Ship", "Name", Text(17 << 20, 'v'), filePath));
    EXPECT_EQ(readBytes(path), original);

    // "Big=" + value + CR LF exactly fills the file up to the limit.
    const std::size_t fitting = readLimit - original.size() - 6;
    ASSERT_TRUE(writePrivateProfileString("Ship", "Big", Text(fitting, 'b'), filePath));
    EXPECT_EQ(std::filesystem::file_size(path), readLimit);
    EXPECT_EQ(read("Ship", "Big"), Text(profileBufferSize - 1, 'b'));
    const Bytes full = readBytes(path);
    EXPECT_FALSE(writePrivateProfileString("Ship", "Big", Text(fitting + 1, 'b'), filePath));
    EXPECT_FALSE(writePrivateProfileString("Ship", "Other", "x", filePath));
    EXPECT_TRUE(readBytes(path) == full);
    EXPECT_EQ(read("Ship", "Name"), "0");
    // Making room again works.
    EXPECT_TRUE(writePrivateProfileString("Ship", "Big", "small", filePath));
    EXPECT_EQ(read("Ship", "Big"), "small");
}

// Every LF would become CR LF: 32 MiB, in code page 936 and in UTF-16LE.
TEST_F(LargeProfileSafety, LineEndsThatWouldDoubleTheFileAreRefused) {
    const std::filesystem::path path = hostPath(filePath);
    Bytes lineFeeds = "[Ship]\nName=0\n";
    lineFeeds.append(readLimit - lineFeeds.size(), '\n');
    Bytes unicodeLineFeeds =
        "\xFF\xFE" + Bytes("[\0S\0h\0i\0p\0]\0\n\0N\0a\0m\0e\0=\0000\0\n\0", 28);
    while (unicodeLineFeeds.size() < readLimit) {
        unicodeLineFeeds += Bytes("\n\0", 2);
    }
    for (const Bytes& file : {lineFeeds, unicodeLineFeeds}) {
        writeBytes(path, file);
        EXPECT_EQ(read("Ship", "Name"), "0");
        EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "1", filePath));
        EXPECT_TRUE(readBytes(path) == file);
        EXPECT_EQ(read("Ship", "Name"), "0");
    }
}

// A lead byte (0x81..0xFE) at the end of a name would take the header's ']'
// for its second byte, and the section would never be found again. Windows
// converts names to UTF-16, where the lone byte becomes '?'; so do we.
TEST_F(ProfileSafety, NameEndingInALoneLeadByteReadsBackAsWindowsStoresIt) {
    const struct {
        Text section, key, storedSection, storedKey;
    } cases[] = {
        {"\x81", "k", "?", "k"},         {"\xFE", "k", "?", "k"},
        {"Ship\xB4", "k", "Ship?", "k"}, {"\xB4\xAC\xC6", "k", "\xB4\xAC?", "k"},
        {"s", "k\x81", "s", "k?"},       {"\x81  ", "k", "?", "k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedSection + " / " + c.storedKey);
        writeBytes(hostPath(filePath), original);
        ASSERT_TRUE(writePrivateProfileString(c.section, c.key, "v1", filePath));
        ASSERT_TRUE(writePrivateProfileString(c.section, c.key, "v2", filePath));
        EXPECT_EQ(read(c.section, c.key), "v2");
        EXPECT_EQ(read(c.storedSection, c.storedKey), "v2");
        EXPECT_EQ(readBytes(hostPath(filePath)),
                  original + "[" + c.storedSection + "]\r\n" + c.storedKey + "=v2\r\n");
    }
}

// Names whose last byte is a second byte, or that hold a ']' as a second byte,
// are stored as they are and keep working.
TEST_F(ProfileSafety, NamesWithTwoByteCharactersKeepTheirBytes) {
    for (const Text section : {"\xB4\xAC", "x\xB4]", "\x81\x81", "\xB4\xAC\x81\x40"}) {
        SCOPED_TRACE(section);
        writeBytes(hostPath(filePath), original);
        ASSERT_TRUE(writePrivateProfileString(section, "\xC3\xFB", "v", filePath));
        EXPECT_EQ(read(section, "\xC3\xFB"), "v");
        EXPECT_EQ(readBytes(hostPath(filePath)), original + "[" + section + "]\r\n\xC3\xFB=v\r\n");
    }
}

}  // namespace
}  // namespace navoket
