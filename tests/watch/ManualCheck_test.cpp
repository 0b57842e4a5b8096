/*
 * Drives the manual check and the baseline refresh against the fixture's schedule site, checking
 * both the returned outcome and the single message box each call shows. The baseline lives in the
 * Ship/Data setting. refreshBaseline fetches the vessel named in Ship/Name and writes its digest
 * there, while checkVessel compares a typed vessel's digest with it and never writes. A
 * parameterised suite first stores a good baseline, then breaks the fetch in one way per row and
 * confirms that neither call moves the baseline.
 */
#include "watch/ManualCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/DriveC.h"
#include "platform/MessageBox.h"
#include "settings/Settings.h"
#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// One captured message box, with its text in the code page bytes it was shown with.
struct Box {
    Text text;
    Text title;
    unsigned flags;
};

// Flag values expected from the presenter: exclamationBox for a found change, and informationBox
// for a same result and for every failure box.
const unsigned exclamationBox = 0x2030;
const unsigned informationBox = 0x2040;

class ManualCheckTest : public test::WatchFixture {
protected:
    void SetUp() override {
        WatchFixture::SetUp();
        // Captured unchanged, so expectOneBox can compare text, title and flags separately.
        setMessageBoxPresenter([this](const Text& text, const Text& title, unsigned flags) {
            m_boxes.push_back({text, title, flags});
        });
    }
    void TearDown() override {
        setMessageBoxPresenter({});
        WatchFixture::TearDown();
    }

    // The boxes shown since the last call.
    std::vector<Box> takeBoxes() { return std::exchange(m_boxes, {}); }

    // Asserts exactly one box and compares only the start of its text, because failure boxes carry
    // details after the fixed text, such as the status 503 that a refused error page adds. On a
    // mismatch the text is printed after conversion to UTF-8.
    static void expectOneBox(const std::vector<Box>& boxes, const Text& textStart, unsigned flags) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.substr(0, textStart.size()), textStart)
            << ansiToUtf8(boxes[0].text);
        EXPECT_EQ(boxes[0].title, "Navoket");
        EXPECT_EQ(boxes[0].flags, flags);
    }

    // The current baseline; the first run leaves "0" there.
    static Text baseline() { return readSetting("Ship", "Data"); }

    // Converted with ansiText because box text arrives in code page bytes, so a prefix comparison
    // against the UTF-8 literal would never match.
    const Text changedText = ansiText("这次请求发现数据有变动。请手动打开浏览器检查。");
    const Text sameText = ansiText("这次请求发现结果相同。");
    const Text checkFailedText = ansiText("这次请求失败：");
    const Text refreshFailedText = ansiText("无法刷新缓存：");

private:
    std::vector<Box> m_boxes;
};

TEST_F(ManualCheckTest, CheckComparesTheDigestWithTheBaselineByteForByte) {
    site().setSchedule("COMPARED", "NINGBO,12-18 06:00,12-19 14:00");
    const Text digest = fetchVesselDigest(schedulePage(), "COMPARED").digest;
    // The same digest in upper case. A case-insensitive comparison would call it the same, but the
    // check compares bytes and reports it as changed.
    Text upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    struct Row {
        const char* name;
        Text baseline;
        CheckOutcome outcome;
    };
    // Only the exact digest counts as same. The first-run "0", an empty baseline and the
    // upper-case copy are all changes.
    const Row rows[] = {
        {"baseline equal to the digest", digest, CheckOutcome::same},
        {"first-run baseline", "0", CheckOutcome::changed},
        {"empty baseline", "", CheckOutcome::changed},
        {"baseline in upper case", upper, CheckOutcome::changed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSetting("Ship", "Data", row.baseline);
        EXPECT_EQ(checkVessel(schedulePage(), "COMPARED"), row.outcome);
        const bool same = row.outcome == CheckOutcome::same;
        expectOneBox(takeBoxes(), same ? sameText : changedText,
                     same ? informationBox : exclamationBox);
        // The check left the baseline as it was written, even after reporting a change.
        EXPECT_EQ(baseline(), row.baseline);
    }
}

TEST_F(ManualCheckTest, RefreshStoresTheStoredVesselsDigestAndTheCheckFollowsIt) {
    // refreshBaseline takes its vessel from this setting, not from its caller.
    writeSetting("Ship", "Name", "STORED");
    site().setSchedule("STORED", "NINGBO,12-18 06:00,12-19 14:00");
    site().setSchedule("TYPED", "BUSAN,12-23 07:00,12-23 22:00");

    // A stored refresh shows no box.
    EXPECT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(baseline(), fetchVesselDigest(schedulePage(), "STORED").digest);

    EXPECT_EQ(checkVessel(schedulePage(), "STORED"), CheckOutcome::same);
    expectOneBox(takeBoxes(), sameText, informationBox);
    // The refresh took the stored name, so a typed other vessel is a change.
    EXPECT_EQ(checkVessel(schedulePage(), "TYPED"), CheckOutcome::changed);
    expectOneBox(takeBoxes(), changedText, exclamationBox);

    // Only the last time moves, which is enough for a new digest. The check keeps reporting
    // changed until a refresh stores that digest.
    site().setSchedule("STORED", "NINGBO,12-18 06:00,12-19 20:00");
    EXPECT_EQ(checkVessel(schedulePage(), "STORED"), CheckOutcome::changed);
    expectOneBox(takeBoxes(), changedText, exclamationBox);
    EXPECT_EQ(checkVessel(schedulePage(), "STORED"), CheckOutcome::changed);
    takeBoxes();

    EXPECT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    EXPECT_EQ(checkVessel(schedulePage(), "STORED"), CheckOutcome::same);
    expectOneBox(takeBoxes(), sameText, informationBox);
}

// A settings file that refuses the write keeps the old baseline, and the
// refresh says so instead of passing for a success.
TEST_F(ManualCheckTest, RefreshThatCannotWriteTheBaselineSaysSo) {
    writeSetting("Ship", "Name", "LOCKED");
    site().setSchedule("LOCKED", "NINGBO,12-18 06:00,12-19 14:00");
    const std::filesystem::path file = hostPath(settingsFilePath);
    // A read-only settings file makes the baseline write fail. Permissions are restored right
    // after the call, so later reads and the fixture's teardown find the file writable.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::failed);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    expectOneBox(takeBoxes(), refreshFailedText, informationBox);
    EXPECT_EQ(baseline(), "0");  // the first run's value
}

// Each way a fetch can fail, set up after a good baseline has been stored.
struct FailureRow {
    const char* name;
    // Run after the good baseline is stored, to break the next fetch. It may change the site or,
    // as the connection row does, where the schedule is fetched from.
    void (*arrange)(test::ScheduleSite& site);
    // The outcome every refresh must return once the row is arranged.
    RefreshOutcome refresh;
    const char* boxHolds;  // a text the refresh's box must hold, UTF-8
};

// Three rows fail outright. The error page still holds both markers and a block, yet the refresh
// refuses it for its status.
const FailureRow failureRows[] = {
    {"unknown vessel", [](test::ScheduleSite& site) { site.remove("FAILING"); },
     RefreshOutcome::failed, ""},
    {"page without a right marker",
     [](test::ScheduleSite& site) { site.setPage("FAILING", "width:1200px;margin:0 auto x"); },
     RefreshOutcome::failed, ""},
    {"connection refused",
     [](test::ScheduleSite&) { test::WatchFixture::pointScheduleAt("127.0.0.1:1"); },
     RefreshOutcome::failed, ""},
    {"error page with a block",
     [](test::ScheduleSite& site) {
         // Both markers are present, so a block can be cut; only the 503 status makes this an
         // error page.
         site.setPage("FAILING", "width:1200px;margin:0 auto busy<br> <br>", 503);
     },
     RefreshOutcome::refusedErrorPage, "503"},
};

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class FailedFetchTest : public ManualCheckTest, public ::testing::WithParamInterface<FailureRow> {
protected:
    // Stores a good baseline for FAILING before breaking anything, so each test can prove the
    // failing call leaves it as it was. The ASSERT stops the test if this first refresh fails.
    void SetUp() override {
        ManualCheckTest::SetUp();
        writeSetting("Ship", "Name", "FAILING");
        site().setSchedule("FAILING", "NINGBO,12-18 06:00,12-19 14:00");
        ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
        m_goodBaseline = baseline();
        // Arranged last, after the baseline is saved.
        GetParam().arrange(site());
    }
    Text m_goodBaseline;
};

TEST_P(FailedFetchTest, RefreshKeepsTheBaselineAndSaysSo) {
    EXPECT_EQ(refreshBaseline(schedulePage()), GetParam().refresh);
    EXPECT_EQ(baseline(), m_goodBaseline);
    const auto boxes = takeBoxes();
    expectOneBox(boxes, refreshFailedText, informationBox);
    // For rows with an empty boxHolds this always holds, because find("") returns 0; only the
    // error-page row needs "503" in the box.
    EXPECT_NE(boxes.at(0).text.find(GetParam().boxHolds), std::string::npos);
    // A repeated refresh fails the same way, shows its box again and still leaves the baseline
    // alone.
    EXPECT_EQ(refreshBaseline(schedulePage()), GetParam().refresh);
    EXPECT_EQ(baseline(), m_goodBaseline);
    expectOneBox(takeBoxes(), refreshFailedText, informationBox);
}

TEST_P(FailedFetchTest, CheckReportsTheFailureAndNeitherChangeNorSameness) {
    const CheckOutcome outcome = checkVessel(schedulePage(), "FAILING");
    // The check only compares blocks, so the error page's block differs from the good baseline and
    // counts as a change, while the refresh refuses the same page.
    if (GetParam().refresh == RefreshOutcome::refusedErrorPage) {
        // The check leaves the status aside: a block is compared as it is.
        EXPECT_EQ(outcome, CheckOutcome::changed);
        expectOneBox(takeBoxes(), changedText, exclamationBox);
    } else {
        EXPECT_EQ(outcome, CheckOutcome::failed);
        expectOneBox(takeBoxes(), checkFailedText, informationBox);
        // These rows give no digest at all, which is why the check can report neither same nor
        // changed.
        EXPECT_TRUE(fetchVesselDigest(schedulePage(), "FAILING").digest.empty());
    }
    EXPECT_EQ(baseline(), m_goodBaseline);
}

// Test names come from the row names with spaces turned into underscores, because gtest parameter
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Failures, FailedFetchTest, ::testing::ValuesIn(failureRows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace navoket
