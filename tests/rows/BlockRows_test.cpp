/*
 * Checks blockRows, which turns a block of HTML in code page 936 into rows of text, one row per
 * block element or table row, with cells joined by " | ". The case table is written in UTF-8 and
 * goes through ansiText on both sides, so the comparison is of code-page-936 bytes. A second test
 * feeds raw bytes that are not code-page-936 text and asks only that the rows are defined and
 * convertible. A third test feeds a megabyte of nesting and checks how many rows come out and how
 * each one begins.
 */
#include "rows/BlockRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/CodePageText.h"

namespace navoket {
namespace {

// One named case: the block, and the rows blockRows must give for it, in their order.
struct RowsCase {
    const char* name;
    std::string block;              // UTF-8 here, code page 936 when given
    std::vector<std::string> rows;  // UTF-8 here
};

// Converts each expected row with ansiText, so it can be compared with blockRows' output; an empty
// list stays empty for the cases that expect no rows.
std::vector<Text> ansiRows(const std::vector<std::string>& utf8Rows) {
    std::vector<Text> rows;
    for (const std::string& row : utf8Rows) {
        rows.push_back(ansiText(row));
    }
    return rows;
}

TEST(BlockRowsTest, TurnsEachCaseIntoItsRows) {
    const RowsCase cases[] = {
        {"the stand-in's block, begun inside its div's style attribute",
         "\">\n<table class=\"schedule\">\n"
         "<tr><th>船名</th><th>港口</th><th>预计到港 ETA</th><th>预计离港 ETD</th></tr>\n"
         "<tr><td>ORIENT LARK</td><td>宁波 NINGBO</td><td>12-18 06:00</td>"
         "<td>12-19 14:00</td></tr>\n</table>\n",
         {"船名 | 港口 | 预计到港 ETA | 预计离港 ETD",
          "ORIENT LARK | 宁波 NINGBO | 12-18 06:00 | 12-19 14:00"}},
        {"the rest of a tag with further attributes", "\" class=\"x\"><p>a</p>", {"a"}},
        {"a leading quote without a tag to end is text",
         "\"quoted\" <b>text</b>",
         {"\"quoted\" text"}},
        {"block elements are rows of their own",
         "<p>one</p><div>two<br>three</div><ul><li>a</li><li>b</li></ul><h2>head</h2>",
         {"one", "two", "three", "a", "b", "head"}},
        {"inline elements run on",
         "<p><b>bold</b> and <i>it</i><span>al</span></p>",
         {"bold and ital"}},
        {"character references are decoded",
         "<p>A &amp; B &lt;C&gt; &#20013;&#x56FD; &quot;q&quot; &copy;</p>",
         {"A & B <C> 中国 \"q\" ©"}},
        {"blanks collapse, no-break and ideographic spaces included",
         "<p>  a \n\t b&nbsp;&nbsp;c　　d  </p>",
         {"a b c d"}},
        {"empty rows are left out",
         "<p> </p><div>&nbsp;</div><table><tr><td> </td></tr></table>",
         {}},
        {"an empty cell keeps the columns after it",
         "<table><tr><td>a</td><td></td><td>c</td></tr>",
         {"a |  | c"}},
        {"text that is no HTML is one row", "just some text > here", {"just some text > here"}},
        {"unclosed cells and rows end where the next begin",
         "<table><tr><td>a<td>b<tr><td>c",
         {"a | b", "c"}},
        {"unclosed block elements end with the block", "<div><p>x<div>y", {"x", "y"}},
        {"a table inside a cell adds to that cell",
         "<table><tr><td>x<table><tr><td>y</td><td>z</td></tr></table></td><td>w</td></tr></table>",
         {"x y z | w"}},
        {"cells of a table without rows inside a cell stay in that cell",
         "<table><tr><td>x<table><td>y</td><td>z</td></table></td><td>w</td></tr></table>",
         {"x y z | w"}},
        {"line breaks inside a cell are blanks",
         "<table><tr><td>a<br>b</td><td>c</td></tr></table>",
         {"a b | c"}},
        {"script and style are dropped",
         "<p>a<script>var x = '<p>no</p>';</script>b</p><style>p { color: red }</style>",
         {"ab"}},
        {"comments are dropped", "<p>a<!-- <p>hidden</p> -->b</p>", {"ab"}},
        {"text outside rows and between tables",
         "before<table><tr><td>1</td></tr></table>after",
         {"before", "1", "after"}},
        {"a charset named in the block is not obeyed",
         "<meta charset=\"iso-8859-1\"><p>中文</p><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=koi8-r\"><p>船期</p>",
         {"中文", "船期"}},
        {"a character code page 936 lacks becomes ?", "<p>&#x2603;x</p>", {"?x"}},
        {"each half of a surrogate pair becomes ?", "<p>&#x1F600;x</p>", {"??x"}},
        {"control characters are blanks",
         "<p>a\x01\x02"
         "b\x7f"
         "c</p>",
         {"a b c"}},
        {"an empty block has no rows", "", {}},
    };
    for (const RowsCase& rowsCase : cases) {
        SCOPED_TRACE(rowsCase.name);
        // The block goes through ansiText here, so a case's UTF-8 source and its expected rows
        // meet as the same code-page-936 bytes.
        EXPECT_EQ(blockRows(ansiText(rowsCase.block)), ansiRows(rowsCase.rows));
    }
}

// Bytes that are no code-page-936 text (Latin-1, UTF-8, stray lead bytes)
// still give rows, and every row is a text.
TEST(BlockRowsTest, ABlockInAnotherCharsetGivesDefinedRows) {
    // Raw bytes, not passed through ansiText, so they reach blockRows exactly as written.
    const Text cases[] = {
        "<p>caf\xE9 na\xEFve</p><p>ok</p>",           // ISO-8859-1
        "<p>\xE8\x88\xB9\xE6\x9C\x9F</p><p>ok</p>",   // UTF-8 for 船期
        "<p>\x81</p><p>ok</p><p>\xFF\xFF\xFF</p>",    // lone lead bytes
        std::string("<p>a\0b</p><p>hidden</p>", 21),  // a zero byte ends the text
    };
    for (const Text& block : cases) {
        SCOPED_TRACE(block);
        const std::vector<Text> rows = blockRows(block);
        EXPECT_FALSE(rows.empty());
        for (const Text& row : rows) {
            // A zero byte inside the block must not show up in any row.
            EXPECT_EQ(row.find('\0'), Text::npos);
            // Converting to UTF-8 and back must give the same bytes, so every row holds only byte
            // sequences that the conversion maps both ways.
            EXPECT_EQ(utf8ToAnsi(ansiToUtf8(row)), row);
        }
    }
    // These 10 bytes are exactly "<p>a", the zero byte, "b</p>"; text stops at the zero, so only
    // "a" is left.
    EXPECT_EQ(blockRows(std::string("<p>a\0b</p>", 10)), std::vector<Text>{"a"});
}

// 1 MiB of nested tables, divisions or inline elements: the parser keeps its
// own stack, so nothing recurses; each gives its rows.
TEST(BlockRowsTest, MegabytesOfNestingEndWithDefinedRows) {
    // Appends whole pieces until there is at least 1 MiB, so the block ends on a piece boundary
    // and may run slightly past 1 MiB.
    const auto repeated = [](const std::string& piece) {
        std::string block;
        while (block.size() < 1024 * 1024) {
            block += piece;
        }
        return block;
    };
    // Each nested table sits inside the previous cell, so everything adds to one cell of one row,
    // whose text starts with "x x x ".
    const std::vector<Text> tables = blockRows(repeated("<table><tr><td>x"));
    ASSERT_EQ(tables.size(), 1U);
    EXPECT_EQ(tables[0].substr(0, 6), "x x x ");

    // Divisions with no text in them give no rows at all, however deep they go.
    EXPECT_EQ(blockRows(repeated("<div>")), std::vector<Text>{});
    // Inline elements run on without blanks, so the whole block is one row of "y"s.
    const std::vector<Text> inline_ = blockRows(repeated("<b><i>y"));
    ASSERT_EQ(inline_.size(), 1U);
    EXPECT_EQ(inline_[0].substr(0, 3), "yyy");
    // "<p>z" is 4 bytes and 1024 * 1024 divides by 4, so exactly 262144 paragraphs are made, each
    // one its own row.
    EXPECT_EQ(blockRows(repeated("<p>z")).size(), 1024U * 1024U / 4U);
}

}  // namespace
}  // namespace navoket
