// The update download's part file while its writer is killed at random
// moments, and on a full disk: a file under the final name is always the
// whole download, and a failed download leaves nothing behind.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"
#include "update/PartFile.h"

namespace navoket {
namespace {

const std::string finalName = "navoket.exe";
constexpr std::size_t chunkSize = 16 * 1024;

Bytes download() {
    Bytes bytes;
    for (std::size_t at = 0; at < 512 * 1024; ++at) {
        bytes += static_cast<char>(at * 7 % 251);
    }
    return bytes;
}

// Writes the download the way UpdateDownload does: chunk by chunk, then
// complete() gives it its name.
bool save(const std::filesystem::path& folder, const Bytes& bytes) {
    PartFile part(folder, finalName);
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        if (!part.write(std::string_view(bytes).substr(at, chunkSize))) {
            return false;
        }
    }
    return !part.complete().empty();
}

bool isPartFile(const std::filesystem::path& path) {
    return path.extension() == ".part";
}

class PartFileUnderKills : public ::testing::Test {
protected:
    PartFileUnderKills() : m_drive(test::Storage::memory) {}
    test::TempFolder m_drive;
    const std::filesystem::path m_folder = m_drive.path() / "Downloads";
    const Bytes m_download = download();
};

TEST_F(PartFileUnderKills, AFileUnderTheFinalNameIsAlwaysWhole) {
    constexpr int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int saved = 0; saved < 5; ++saved) {
        ASSERT_TRUE(save(m_folder, m_download));
        std::filesystem::remove(m_folder / finalName);
    }
    const auto longestPause = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int killed = 0;
    int whole = 0;
    for (int round = 1; round <= rounds; ++round) {
        // The child saves one download after the other ("navoket.exe",
        // "navoket (1).exe", ...) until it is killed.
        killed += test::killAtRandomMoment(
            [this] {
                while (save(m_folder, m_download)) {
                }
            },
            longestPause, random);
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            // A killed writer's part file is never under a final name.
            if (!isPartFile(entry.path())) {
                ASSERT_TRUE(test::readBytes(entry.path()) == m_download)
                    << "round " << round << ": " << entry.path().filename() << " is not whole";
                ++whole;
            }
            std::filesystem::remove(entry.path());
        }
    }
    EXPECT_EQ(killed, rounds);
    EXPECT_GT(whole, 0) << "no download was ever complete";
}

TEST_F(PartFileUnderKills, AFullDiskLeavesNothingBehind) {
    EXPECT_TRUE(test::succeedsWithFileSizeLimit(m_download.size() / 2,
                                                [this] { return !save(m_folder, m_download); }));
    ASSERT_TRUE(std::filesystem::is_directory(m_folder));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
    // With room again the download is saved whole.
    ASSERT_TRUE(save(m_folder, m_download));
    EXPECT_TRUE(test::readBytes(m_folder / finalName) == m_download);
}

}  // namespace
}  // namespace navoket
