// Writers of one settings file in several processes: they take turns, so no
// acknowledged write is lost; a busy writer makes the others wait only within
// a bound, readers not at all; what killed writers leave is cleaned up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/DriveC.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/WriterLock.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

using namespace std::chrono_literals;
using test::endedWell;
using test::readBytes;
using test::runInChild;
using test::writeBytes;

const Text folderPath = "C:\\Person";
const Text filePath = "C:\\Person\\config.ini";

Text read(const Text& section, const Text& key) {
    return getPrivateProfileString(section, key, "", profileBufferSize, filePath);
}

class ProfileWriters : public ::testing::Test {
protected:
    // In memory where the system allows: hundreds of flushes to a disk would
    // only make the test slow.
    ProfileWriters() : m_drive(test::Storage::memory) {}
    void SetUp() override {
        std::filesystem::create_directory(hostPath(folderPath));
        writeBytes(file(), "[Ship]\r\nName=0\r\n");
    }
    static std::filesystem::path file() { return hostPath(filePath); }

    test::TempFolder m_drive;
};

// Each child writes its own key 1, 2, ... and checks after every write that
// its value reads back and that the other child's value never goes back: a
// write made between another writer's read and rename would undo it.
TEST_F(ProfileWriters, TwoProcessesLoseNoAcknowledgedWrite) {
    constexpr int writes = 300;
    const auto writer = [](const Text& own, const Text& other) {
        int otherSeen = 0;
        for (int count = 1; count <= writes; ++count) {
            if (!writePrivateProfileString("Ship", own, std::to_string(count), filePath) ||
                read("Ship", own) != std::to_string(count)) {
                return false;
            }
            const int otherNow = std::atoi(read("Ship", other).c_str());
            if (otherNow < otherSeen) {
                return false;
            }
            otherSeen = otherNow;
        }
        return true;
    };
    const pid_t first = runInChild([&] { return writer("a", "b"); });
    const pid_t second = runInChild([&] { return writer("b", "a"); });
    EXPECT_TRUE(endedWell(first));
    EXPECT_TRUE(endedWell(second));
    EXPECT_EQ(read("Ship", "a"), std::to_string(writes));
    EXPECT_EQ(read("Ship", "b"), std::to_string(writes));
    EXPECT_EQ(read("Ship", "Name"), "0");
}

TEST_F(ProfileWriters, TheLockWaitIsBoundedAndEndsWithItsHolder) {
    std::optional<WriterLock> held = WriterLock::acquire(file(), 0ms);
    ASSERT_TRUE(held);
    EXPECT_FALSE(WriterLock::acquire(file(), 50ms));
    // Readers do not wait for writers.
    EXPECT_EQ(read("Ship", "Name"), "0");
    held.reset();
    EXPECT_TRUE(WriterLock::acquire(file(), 0ms));

    // A holder that is killed holds nothing any more.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = runInChild([&] {
        const std::optional<WriterLock> lock = WriterLock::acquire(file(), 0ms);
        const char byte = lock ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) == 1) {
            ::pause();  // until killed
        }
        return false;
    });
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 'y');
    EXPECT_FALSE(WriterLock::acquire(file(), 0ms));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(WriterLock::acquire(file(), 0ms));
}

void makeFile(const std::filesystem::path& path, std::chrono::minutes age) {
    writeBytes(path, "[Ship]\r\nName=torn");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(path, now - age);
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST_F(ProfileWriters, StaleTemporaryFilesOfKilledWritersGoOnTheNextWrite) {
    const std::filesystem::path folder = file().parent_path();
    makeFile(folder / ".config.ini.Ab12Cd", 2min);   // killed writer's: goes
    makeFile(folder / ".config.ini.zzzzzz", 90min);  // goes
    makeFile(folder / ".config.ini.Fresh1", 0min);   // may be a running writer's
    makeFile(folder / ".config.ini.Ab12C", 2min);    // not the pattern
    makeFile(folder / ".config.ini.Ab12Cde", 2min);  // not the pattern
    makeFile(folder / ".other.ini.Ab12Cd", 2min);    // another file's
    makeFile(folder / "config.ini.Ab12Cd", 2min);    // not the pattern
    std::filesystem::create_directory(folder / ".config.ini.Dir123");
    std::filesystem::create_symlink("/nonexistent", folder / ".config.ini.Link12");
    ASSERT_TRUE(writePrivateProfileString("Ship", "Name", "1", filePath));
    EXPECT_EQ(
        namesIn(folder),
        (std::set<std::string>{"config.ini", ".config.ini.lock", ".config.ini.Fresh1",
                               ".config.ini.Ab12C", ".config.ini.Ab12Cde", ".other.ini.Ab12Cd",
                               "config.ini.Ab12Cd", ".config.ini.Dir123", ".config.ini.Link12"}));
    EXPECT_EQ(read("Ship", "Name"), "1");
}

// A writer that holds the lock may still be writing its temporary file, however
// old: the next writer waits for it (within its bound) and leaves the file be.
TEST_F(ProfileWriters, ATemporaryFileOfARunningWriterIsNeverTaken) {
    const std::filesystem::path folder = file().parent_path();
    const std::optional<WriterLock> running = WriterLock::acquire(file(), 0ms);
    ASSERT_TRUE(running);
    makeFile(folder / ".config.ini.Run123", 5min);
    const Bytes before = readBytes(file());
    EXPECT_FALSE(writePrivateProfileString("Ship", "Name", "1", filePath));
    EXPECT_TRUE(std::filesystem::exists(folder / ".config.ini.Run123"));
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(read("Ship", "Name"), "0");
}

}  // namespace
}  // namespace navoket
