// config.ini while its writer is killed at random moments, and on a full
// disk: the file holds the whole old or the whole new content, never a torn
// one, and a refused write says so.

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/DriveC.h"
#include "settings/Settings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

using test::readBytes;

Text dataValue(std::uint64_t number) {
    return "digest-" + std::to_string(number);
}

// The settings file is the first-run file with a large key behind it (so that
// a write takes long enough to be hit in the middle); writes change "Data".
class SettingsUnderKills : public ::testing::Test {
protected:
    // In memory where the system allows: the kills are about the program's
    // steps, not about the disk.
    SettingsUnderKills() : m_drive(test::Storage::memory) {}
    void SetUp() override {
        firstRunSetup();
        ASSERT_TRUE(writeSetting("Filler", "f", Text(64 * 1024, 'f')));
        const Bytes content = readBytes(file());
        const std::size_t value = content.find("Data=0\r\n") + 5;
        m_before = content.substr(0, value);
        m_after = content.substr(value + 1);
    }
    static std::filesystem::path file() { return hostPath(settingsFilePath); }

    // The number of the "Data" value that the file holds whole, or nothing
    // when the file is anything but one of the contents a write makes.
    std::optional<std::uint64_t> wholeContentNumber() const {
        const Bytes content = readBytes(file());
        if (content.size() <= m_before.size() + m_after.size() || !content.starts_with(m_before) ||
            !content.ends_with(m_after)) {
            return std::nullopt;
        }
        const std::string_view value(content.data() + m_before.size(),
                                     content.size() - m_before.size() - m_after.size());
        if (value == "0") {
            return 0;
        }
        constexpr std::string_view prefix = "digest-";
        std::uint64_t number = 0;
        const char* end = value.data() + value.size();
        if (!value.starts_with(prefix) ||
            std::from_chars(value.data() + prefix.size(), end, number).ptr != end) {
            return std::nullopt;
        }
        return number;
    }

    test::TempFolder m_drive;
    Bytes m_before;  // the file up to the "Data" value
    Bytes m_after;   // the file behind it
};

TEST_F(SettingsUnderKills, ConfigIniAlwaysHoldsTheWholeOldOrNewContent) {
    constexpr int rounds = 200;
    // The kills fall anywhere in the first few writes of each child (a new
    // child's first write is slower than these).
    const auto start = std::chrono::steady_clock::now();
    for (int write = 1; write <= 10; ++write) {
        ASSERT_TRUE(writeSetting("Ship", "Data", dataValue(write)));
    }
    const auto longestPause = std::chrono::duration_cast<std::chrono::microseconds>(
        (std::chrono::steady_clock::now() - start) * 5 / 10);
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uint64_t seen = 10;
    int killed = 0;
    int changed = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Each child writes numbers above every earlier child's.
        const std::uint64_t first = static_cast<std::uint64_t>(round) * 1000000;
        killed += test::killAtRandomMoment(
            [first] {
                for (std::uint64_t number = first;; ++number) {
                    writeSetting("Ship", "Data", dataValue(number));
                }
            },
            longestPause, random);
        const std::optional<std::uint64_t> number = wholeContentNumber();
        ASSERT_TRUE(number) << "round " << round << ": a torn file";
        // A completed write is never undone by a later kill.
        ASSERT_GE(*number, seen) << "round " << round;
        changed += *number != seen;
        seen = *number;
    }
    EXPECT_EQ(killed, rounds);
    // Some children were killed before their first write was done, others after.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, rounds);
    // A kill between making the temporary file and the rename leaves it; it is
    // of the program's own pattern (removed by a write a minute later).
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "config.ini" || name == ".config.ini.lock" ||
                    (name.starts_with(".config.ini.") && name.size() == 18))
            << name;
    }
    EXPECT_EQ(readSetting("Email", "password"), "907381");
}

TEST_F(SettingsUnderKills, AFullDiskKeepsTheOldFileAndRefusesTheWrite) {
    const Bytes content = readBytes(file());
    // Room for a file as large as the old one, not for the larger new one.
    EXPECT_TRUE(test::succeedsWithFileSizeLimit(
        content.size(), [] { return !writeSetting("Ship", "Data", dataValue(1)); }));
    EXPECT_EQ(readBytes(file()), content);
    EXPECT_EQ(readSetting("Ship", "Data"), "0");
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "config.ini" || name == ".config.ini.lock") << name;
    }
    // With room again, the same write goes through.
    EXPECT_TRUE(writeSetting("Ship", "Data", dataValue(1)));
    EXPECT_EQ(readSetting("Ship", "Data"), dataValue(1));
}

}  // namespace
}  // namespace navoket
