// Settings files saved as "Unicode" by a Windows editor: UTF-16LE behind the
// byte-order mark FF FE. Read as UTF-16 and handed out in code page 936;
// written back in UTF-16LE with the mark. (Every rule of the recorded cases
// is replayed on such files in ini_test.cpp.) Broken files give a defined
// result and lose no stored value.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/DriveC.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/Utf16LeFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

using namespace std::string_literals;
using test::readBytes;
using test::writeBytes;

const Text filePath = "C:\\config.ini";

Text read(const Text& section, const Text& key) {
    return getPrivateProfileString(section, key, "DEF", profileBufferSize, filePath);
}

// UTF-16LE bytes of an ASCII or UTF-16 text, without the mark.
Bytes utf16(std::u16string_view units) {
    return utf16LeFile(units).substr(2);
}

const Bytes mark = "\xFF\xFE";

class UnicodeProfile : public ::testing::Test {
protected:
    std::filesystem::path file() const { return hostPath(filePath); }
    test::TempFolder m_drive;
};

TEST_F(UnicodeProfile, RecordedCaseC13b) {
    std::filesystem::copy_file(
        std::filesystem::path(NAVOKET_SOURCE_DIR) / "tests/data/ini/c13b-1.ini", file());
    EXPECT_EQ(read("s", "k"), "v");
    EXPECT_EQ(read("s", "zh"), "\xD6\xD0");
    ASSERT_TRUE(writePrivateProfileString("s", "k2", "\xD6\xD0", filePath));
    EXPECT_EQ(readBytes(file()),
              "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0z\0h\0=\0-N\r\0\n\0k\0"
              "2\0=\0-N\r\0\n\0"s);
    EXPECT_EQ(read("s", "k2"), "\xD6\xD0");
}

TEST_F(UnicodeProfile, CharactersWithoutACodePage936FormReadAsQuestionMarks) {
    writeBytes(file(), mark + utf16(u"[s]\r\nthai=a\u0E01b\r\nemoji=\U0001F600\r\n"
                                    u"euro=\u20AC\r\nzero=a\0b\r\n\u0E01=named\r\n"s));
    EXPECT_EQ(read("s", "thai"), "a?b");
    EXPECT_EQ(read("s", "emoji"), "??");
    EXPECT_EQ(read("s", "euro"), "\x80");
    EXPECT_EQ(read("s", "zero"), "a");
    // A name is compared in UTF-16: '?' is not the character it stands for.
    EXPECT_EQ(read("s", "?"), "DEF");
    // What a write leaves alone keeps every unit.
    const Bytes before = readBytes(file());
    ASSERT_TRUE(writePrivateProfileString("s", "new", "x", filePath));
    EXPECT_EQ(readBytes(file()), before + utf16(u"new=x\r\n"));
}

TEST_F(UnicodeProfile, WrittenTextsAreConvertedFromCodePage936) {
    writeBytes(file(), mark + utf16(u"[\u8239]\r\n"));
    ASSERT_TRUE(writePrivateProfileString("\xB4\xAC", "\xC3\xFB", "\xD6\xD0\xCE\xC4", filePath));
    ASSERT_TRUE(writePrivateProfileString("s", "bad", "\x81\x7F-\xD6", filePath));
    EXPECT_EQ(readBytes(file()),
              mark + utf16(u"[\u8239]\r\n\u540D=\u4E2D\u6587\r\n[s]\r\nbad=?-?\r\n"));
    EXPECT_EQ(read("\xB4\xAC", "\xC3\xFB"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(read("s", "bad"), "?-?");
}

// Broken files: each gets a defined result, and no value stored in them is lost.
TEST_F(UnicodeProfile, BrokenFilesLoseNothing) {
    const struct {
        const char* why;
        Bytes file;
        Text section, key, value;  // what reads from the file before the write
        Bytes after;               // the file after writing [w] k=v
    } cases[] = {
        {"a mark and nothing else", mark, "s", "k", "DEF", mark + utf16(u"[w]\r\nk=v\r\n")},
        {"an odd byte count: the last byte is a unit of its own",
         mark + utf16(u"[s]\r\nk=v\r\nx=") + "y", "s", "x", "y",
         mark + utf16(u"[s]\r\nk=v\r\nx=y\r\n[w]\r\nk=v\r\n")},
        {"a lone surrogate",
         mark + utf16(u"[s]\r\nk=a\xD800"
                      u"b\r\n\xDC00"
                      u"=c\r\n"),
         "s", "k", "a?b",
         mark + utf16(u"[s]\r\nk=a\xD800"
                      u"b\r\n\xDC00"
                      u"=c\r\n[w]\r\nk=v\r\n")},
        // Windows takes such bytes for UTF-16 too: a line of odd characters
        // without an end, here kept as it is.
        {"code-page-936 bytes behind the mark", mark + "[s]\r\nk=\xD6\xD0\r\nx", "s", "k", "DEF",
         mark + "[s]\r\nk=\xD6\xD0\r\nx" + utf16(u"\r\n[w]\r\nk=v\r\n")},
        // Here the odd last byte, LF, is a line end of its own.
        {"code-page-936 bytes of odd length behind the mark", mark + "[s]\r\nk=vv\r\n", "s", "k",
         "DEF", mark + "[s]\r\nk=vv\r" + utf16(u"\r\n[w]\r\nk=v\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        writeBytes(file(), c.file);
        EXPECT_EQ(read(c.section, c.key), c.value);
        ASSERT_TRUE(writePrivateProfileString("w", "k", "v", filePath));
        EXPECT_EQ(readBytes(file()), c.after);
        EXPECT_EQ(read(c.section, c.key), c.value);
        EXPECT_EQ(read("w", "k"), "v");
    }
}

// Only the UTF-16LE mark is Windows' own; a file with a UTF-8 mark stays a
// code-page-936 file, byte for byte.
TEST_F(UnicodeProfile, AUtf8MarkMakesNoUnicodeFile) {
    const Bytes file8 = "\xEF\xBB\xBF[s]\r\nk=v\r\n";
    writeBytes(file(), file8);
    ASSERT_TRUE(writePrivateProfileString("w", "k", "\xD6\xD0", filePath));
    EXPECT_EQ(readBytes(file()), file8 + "[w]\r\nk=\xD6\xD0\r\n");
}

}  // namespace
}  // namespace navoket
