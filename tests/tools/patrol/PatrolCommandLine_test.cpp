/*
 * Checks how readPatrolCommand turns an argument list into a PatrolCommand, and how tickLine lays
 * out one check's line. A rejected list gives no options, exit status 3 and a message meant for
 * standard error. --help and --version also give no options, but they exit 0 and print to standard
 * output. A good list fills in defaults for every option left out. The tick line test fixes the
 * time zone so that the local timestamp and its offset are known.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/CodePageText.h"
#include "tools/patrol/PatrolCommandLine.h"
#include "tools/patrol/TickLine.h"

namespace navoket {
namespace {

// Each row pairs a rejected argument list with text the message must contain. The period rows
// cover zero, negative, non-numeric and suffixed values, one millisecond above the longest period,
// and a number too large for 64 bits.
TEST(PatrolCommandLineTest, MistakesEndWithThreeAndSayWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } rows[] = {
        {{"--period", "0"}, "'0'"},
        {{"--period", "-5"}, "'-5'"},
        {{"--period", "abc"}, "'abc'"},
        {{"--period", "10s"}, "'10s'"},
        {{"--period", "86400001"}, "'86400001'"},
        {{"--period", "99999999999999999999"}, "'99999999999999999999'"},
        {{"--period"}, "--period needs a value"},
        {{"--vessel", ""}, "--vessel needs a name"},
        {{"--vessel", "  "}, "--vessel needs a name"},
        {{"--drive-root", ""}, "--drive-root needs a folder"},
        {{"--daemon"}, "unknown argument '--daemon'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.says);
        const PatrolCommand command = readPatrolCommand(row.arguments);
        EXPECT_FALSE(command.options);
        EXPECT_EQ(command.exitStatus, 3);
        EXPECT_TRUE(command.toStandardError);
        // The test uses find rather than equality, so the wording around the quoted value may
        // change without breaking it.
        EXPECT_NE(command.message.find(row.says), std::string::npos) << command.message;
    }
}

TEST(PatrolCommandLineTest, OptionsAndTheirDefaults) {
    const PatrolCommand plain = readPatrolCommand({});
    ASSERT_TRUE(plain.options);
    // The default period is 600000 ms, which is ten minutes.
    EXPECT_EQ(plain.options->period, std::chrono::milliseconds(600000));
    EXPECT_FALSE(plain.options->vessel);
    EXPECT_FALSE(plain.options->once || plain.options->stopOnChange);

    const PatrolCommand all =
        readPatrolCommand({"--drive-root", "/srv/c", "--period", "86400000", "--vessel", "海鸥号",
                           "--once", "--stop-on-change"});
    ASSERT_TRUE(all.options);
    EXPECT_EQ(all.options->driveRoot, "/srv/c");
    // 86400000 is accepted and equals longestPatrolPeriod, so the upper bound is inclusive;
    // 86400001 in the table above is rejected.
    EXPECT_EQ(all.options->period, longestPatrolPeriod);
    // The option holds the name converted by ansiText into the program's Text, not the UTF-8 bytes
    // given on the command line.
    EXPECT_EQ(all.options->vessel, ansiText("海鸥号"));
    EXPECT_TRUE(all.options->once && all.options->stopOnChange);
}

TEST(PatrolCommandLineTest, HelpAndVersionGoToStandardOutput) {
    const PatrolCommand version = readPatrolCommand({"--version"});
    EXPECT_EQ(version.message, "navoket-patrol 0.2\n");
    // The invalid period before --help does not turn the result into an error.
    const PatrolCommand help = readPatrolCommand({"--period", "0", "--help"});
    EXPECT_FALSE(help.options || help.toStandardError);
    EXPECT_EQ(help.exitStatus, 0);
    // rfind with position 0 works as a starts-with test.
    EXPECT_EQ(help.message.rfind("Usage: navoket-patrol", 0), 0u);
}

TEST(TickLineTest, FieldsInUtf8WithTheShortDigestOrTheReason) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    const std::time_t when = 1797126067;  // 2026-12-13 01:41:07 UTC
    const Text digest = "0123456789abcdef0123456789abcdef";
    // The detail keeps only the first 8 of the digest's 32 characters, so it reads "01234567". The
    // vessel name goes back out as UTF-8.
    EXPECT_EQ(tickLine(when, ansiText("海鸥号"), PatrolFinding::changed,
                       tickDetail(PatrolFinding::changed, digest, {})),
              "2026-12-13T09:41:07+08:00\t海鸥号\tchanged\t01234567\n");
    // Each CR, LF and tab in the reason becomes a space, so "\r\n" turns into two spaces and the
    // line keeps exactly four tab-separated fields.
    EXPECT_EQ(tickLine(when, "LARK", PatrolFinding::failed,
                       tickDetail(PatrolFinding::failed, {}, ansiText("无法连接\r\n到\t服务器"))),
              "2026-12-13T09:41:07+08:00\tLARK\tfailed\t无法连接  到 服务器\n");
    unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace navoket
