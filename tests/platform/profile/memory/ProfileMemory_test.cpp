// Memory that reading and writing a settings file takes: a small multiple of
// the file's size, whatever its lines look like. Every allocation of this
// program is counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/DriveC.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tools/measure/AllocationPeak.h"

namespace navoket {
namespace {

const Text filePath = "C:\\config.ini";

struct LargeFile {
    const char* name;
    Bytes content;
};

// Files just within the 16 MiB a read accepts: one of nothing but line feeds
// (every byte a line), one of ordinary CR LF lines, one in UTF-16LE.
std::vector<LargeFile> largeFiles() {
    const std::size_t size = profileSizeLimit;
    Bytes lineFeeds = "[Ship]\nName=0\n";
    lineFeeds.append(size - lineFeeds.size(), '\n');
    Bytes lines = "[Ship]\r\nName=0\r\n";
    const Bytes ordinaryLine = "key=the value of an ordinary line\r\n";
    while (lines.size() + ordinaryLine.size() <= size - 32) {
        lines += ordinaryLine;
    }
    Bytes utf16 = "\xFF\xFE";
    for (const char c : std::string_view("[Ship]\r\nName=0\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Bytes unicodeLine("k\0=\0\x2D\x4E\r\0\n\0", 10);
    while (utf16.size() + unicodeLine.size() <= size) {
        utf16 += unicodeLine;
    }
    return {{"line feeds", lineFeeds}, {"CR LF lines", lines}, {"UTF-16LE", utf16}};
}

TEST(ProfileMemory, ReadsAndWritesTakeASmallMultipleOfTheFile) {
    test::TempFolder drive(test::Storage::memory);
    for (const LargeFile& file : largeFiles()) {
        SCOPED_TRACE(file.name);
        test::writeBytes(hostPath(filePath), file.content);
        const double size = static_cast<double>(file.content.size());
        Text value;
        const double read =
            static_cast<double>(allocationPeakOf([&] {
                value = getPrivateProfileString("Ship", "Name", "", profileBufferSize, filePath);
            })) /
            size;
        const double write = static_cast<double>(allocationPeakOf([&] {
                                 writePrivateProfileString("Ship", "Name", "1", filePath);
                             })) /
                             size;
        std::printf("%s: read %.2f, write %.2f times the file\n", file.name, read, write);
        EXPECT_EQ(value, "0");
        EXPECT_LE(read, 2.5);
        EXPECT_LE(write, 4.0);
    }
}

}  // namespace
}  // namespace navoket
