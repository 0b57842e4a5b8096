/*
 * Tests for historyCsv, which turns a list of history events into CSV text. The text starts with a
 * UTF-8 byte order mark and a header, then holds one CRLF-ended record per event in the order
 * given. The cases cover conversion of code page 936 texts to UTF-8, quoting of commas, quotes and
 * line breaks, and an apostrophe put before values a spreadsheet would treat as formulas.
 */
#include "history/HistoryCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navoket {
namespace {

// Every field except vessel and reason is fixed. The leading 7 appears in no expected line.
HistoryEvent eventWith(const Text& vessel, const Text& reason) {
    return HistoryEvent{7,
                        "2026-12-09 18:05:07",
                        vessel,
                        HistoryKind::patrol,
                        HistoryOutcome::notSent,
                        "0123456789abcdef0123456789abcdef",
                        reason};
}

const std::string bom = "\xEF\xBB\xBF";
const std::string header = "time,vessel,kind,outcome,digest,reason\r\n";

TEST(HistoryCsvTest, StartsWithTheByteOrderMarkAndTheHeader) {
    // An empty list still gives the mark and the header.
    EXPECT_EQ(historyCsv({}), bom + header);
}

TEST(HistoryCsvTest, WritesEachEventAsOneRecord) {
    struct CsvCase {
        const char* name;
        Text vessel;  // code page 936
        Text reason;
        std::string line;  // UTF-8
    };
    const std::string fields = "2026-12-09 18:05:07,";
    const std::string middle = ",patrol,notSent,0123456789abcdef0123456789abcdef,";
    // A field holding a comma, a quote or a line break is enclosed in quotes, with inner quotes
    // doubled. A value starting with =, @, - or + gets an apostrophe in front.
    const CsvCase cases[] = {
        {"plain texts", "LARK", "", fields + "LARK" + middle + "\r\n"},
        {"Chinese texts in UTF-8", "\xba\xa3\xf0\xd8\xba\xc5", "\xca\xa7\xb0\xdc",  // 海鹭号, 失败
         fields + "\xe6\xb5\xb7\xe9\xb9\xad\xe5\x8f\xb7" + middle + "\xe5\xa4\xb1\xe8\xb4\xa5\r\n"},
        {"a comma is quoted", "A,B", "x", fields + "\"A,B\"" + middle + "x\r\n"},
        {"quotes are doubled", "LARK", "say \"no\"",
         fields + "LARK" + middle + "\"say \"\"no\"\"\"\r\n"},
        {"a line break is quoted", "LARK", "one\r\ntwo",
         fields + "LARK" + middle + "\"one\r\ntwo\"\r\n"},
        {"what a spreadsheet would run stays text", "=1+2", "@SUM(A1)",
         fields + "'=1+2" + middle + "'@SUM(A1)\r\n"},
        {"a leading minus too", "-LARK", "+x", fields + "'-LARK" + middle + "'+x\r\n"},
    };
    for (const CsvCase& csvCase : cases) {
        SCOPED_TRACE(csvCase.name);
        EXPECT_EQ(historyCsv({eventWith(csvCase.vessel, csvCase.reason)}),
                  bom + header + csvCase.line);
    }
}

TEST(HistoryCsvTest, KeepsTheOrderGiven) {
    HistoryEvent first = eventWith("A", "");
    HistoryEvent second = eventWith("B", "");
    second.kind = HistoryKind::check;
    second.outcome = HistoryOutcome::changed;
    // An empty digest gives an empty field, so the second record has two commas in a row before
    // its empty reason.
    second.digest = "";
    EXPECT_EQ(historyCsv({first, second}),
              bom + header +
                  "2026-12-09 18:05:07,A,patrol,notSent,0123456789abcdef0123456789abcdef,\r\n" +
                  "2026-12-09 18:05:07,B,check,changed,,\r\n");
}

}  // namespace
}  // namespace navoket
