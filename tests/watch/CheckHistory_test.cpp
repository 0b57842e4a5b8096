// What the manual check and the baseline refresh leave in the history, and
// that a history which cannot be written changes nothing of what they do.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "history/HistoryStore.h"
#include "platform/DriveC.h"
#include "platform/Md5.h"
#include "platform/MessageBox.h"
#include "rows/BlockRows.h"
#include "settings/Settings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/HistoryLocation.h"
#include "watch/HistoryRecorder.h"
#include "watch/ManualCheck.h"

namespace navoket {
namespace {

struct Box {
    Text text;
    unsigned flags;
    Text details;
};

class CheckHistoryTest : public test::WatchFixture {
protected:
    void SetUp() override {
        WatchFixture::SetUp();
        setDetailedMessageBoxPresenter(
            [this](const Text& text, const Text&, unsigned flags, const Text& details) {
                m_boxes.push_back({text, flags, details});
            });
        writeSetting("Ship", "Name", "LARK");
        site().setSchedule("LARK", "NINGBO,12-18 06:00,12-19 14:00");
    }
    void TearDown() override {
        setDetailedMessageBoxPresenter({});
        WatchFixture::TearDown();
    }

    std::vector<Box> takeBoxes() { return std::exchange(m_boxes, {}); }

    static std::vector<HistoryEvent> storedEvents() {
        HistoryStore store(historyFilePath());
        store.open();
        return store.events().events;
    }

    static Text baseline() { return readSetting(SettingKey::baseline); }

    const Text changedText = ansiText("这次请求发现数据有变动。请手动打开浏览器检查。");
    const Text sameText = ansiText("这次请求发现结果相同。");

private:
    std::vector<Box> m_boxes;
};

std::string outcomesOf(const std::vector<HistoryEvent>& events) {
    std::string names;
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        names += std::string(historyKindName(event->kind)) + ":" +
                 std::string(historyOutcomeName(event->outcome)) + " ";
    }
    return names;
}

TEST_F(CheckHistoryTest, EveryCheckAndRefreshIsRecordedAsTold) {
    const VesselFetch first = fetchVesselDigest(schedulePage(), "LARK");
    ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    EXPECT_EQ(checkVessel(schedulePage(), "LARK"), CheckOutcome::same);
    EXPECT_EQ(checkVessel(schedulePage(), "UNKNOWN"), CheckOutcome::failed);
    site().setPage("LARK", "width:1200px;margin:0 auto busy<br> <br>", 503);
    EXPECT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::refusedErrorPage);
    site().setSchedule("LARK", "NINGBO,12-18 06:00,12-19 20:00");
    const VesselFetch second = fetchVesselDigest(schedulePage(), "LARK");
    EXPECT_EQ(checkVessel(schedulePage(), "LARK"), CheckOutcome::changed);
    EXPECT_EQ(baseline(), first.digest);

    const auto events = storedEvents();
    ASSERT_EQ(outcomesOf(events),
              "refresh:stored check:same check:failed refresh:refused check:changed ");
    EXPECT_EQ(events[4].digest, first.digest);
    EXPECT_EQ(events[3].digest, first.digest);
    EXPECT_EQ(events[2].vessel, "UNKNOWN");
    EXPECT_TRUE(events[2].digest.empty());
    EXPECT_FALSE(events[2].reason.empty());
    EXPECT_TRUE(events[1].digest.empty());
    EXPECT_NE(events[1].reason.find("503"), std::string::npos);
    EXPECT_EQ(events[0].digest, second.digest);
    EXPECT_TRUE(events[0].reason.empty());
    EXPECT_EQ(historyBlock(first.digest), first.block);
    EXPECT_EQ(historyBlock(second.digest), second.block);
}

// The changed box keeps its text and icon and carries what changed from the
// baseline's block; a baseline whose block the history lacks (stored before
// it began) brings the fetched rows instead.
TEST_F(CheckHistoryTest, TheChangedBoxCarriesWhatChanged) {
    ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    const std::vector<Text> before = blockRows(fetchVesselDigest(schedulePage(), "LARK").block);
    site().setSchedule("LARK", "NINGBO,12-18 06:00,12-19 20:00");
    const std::vector<Text> after = blockRows(fetchVesselDigest(schedulePage(), "LARK").block);
    ASSERT_EQ(before.size(), after.size());
    Text changedRows;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            changedRows += "~ " + before[i] + ansiText(" → ") + after[i] + "\r\n";
        }
    }
    Text fetchedRows;
    for (const Text& row : after) {
        fetchedRows += row + "\r\n";
    }
    const Text unknownNote = ansiText("历史记录中没有缓存时的船期，无法列出变动。这次取得的船期：");
    struct Row {
        const char* name;
        Text baseline;  // left as the refresh stored it when empty
        Text details;
    };
    const Row rows[] = {
        {"baseline's block kept", "", changedRows},
        {"first-run baseline", "0", unknownNote + "\r\n" + fetchedRows},
        {"baseline from before the history", md5Hex("older"), unknownNote + "\r\n" + fetchedRows},
    };
    const Text stored = baseline();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeSetting(SettingKey::baseline, row.baseline.empty() ? stored : row.baseline);
        EXPECT_EQ(checkVessel(schedulePage(), "LARK"), CheckOutcome::changed);
        const auto boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, changedText);
        EXPECT_EQ(boxes[0].flags, 0x2030U);
        EXPECT_EQ(boxes[0].details, row.details) << ansiToUtf8(boxes[0].details);
    }
    EXPECT_EQ(checkVessel(schedulePage(), "UNKNOWN"), CheckOutcome::failed);
    EXPECT_EQ(takeBoxes().at(0).details, "");
}

// A damaged history is moved aside and told once; a fresh one takes the
// events from then on, and the check answers as ever.
TEST_F(CheckHistoryTest, ADamagedHistoryIsToldOnceAndBegunAfresh) {
    ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    closeHistoryRecorder();
    for (const char* companion : {"-wal", "-shm"}) {
        std::filesystem::remove(historyFilePath().string() + companion);
    }
    test::writeBytes(historyFilePath(), "not a database at all, but long enough to be read as one");
    EXPECT_EQ(checkVessel(schedulePage(), "LARK"), CheckOutcome::same);
    EXPECT_EQ(checkVessel(schedulePage(), "LARK"), CheckOutcome::same);
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[0].text, sameText);
    EXPECT_NE(boxes[1].text.find("history.db.damaged-"), std::string::npos);
    EXPECT_EQ(boxes[1].flags, 0x2040U);
    EXPECT_EQ(boxes[2].text, sameText);
    EXPECT_EQ(outcomesOf(storedEvents()), "check:same check:same ");
    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(historyFilePath().parent_path())) {
        asideCount += entry.path().filename().string().starts_with("history.db.damaged-") ? 1 : 0;
    }
    EXPECT_EQ(asideCount, 1);
}

// Each way the history may refuse to be written, arranged after a refresh:
// the checks answer as ever, the baseline stays, what history there was
// stays as it was.
struct UnwritableRow {
    const char* name;
    // In the parent, before the child starts.
    void (*prepare)(const std::filesystem::path& history);
    // In the child, before its checks; false when it could not be arranged.
    bool (*arrange)(const std::filesystem::path& drive);
    std::size_t eventsAfter;  // readable afterwards (the refresh's)
};

const unsigned nobody = 65534;

const UnwritableRow unwritableRows[] = {
    {"a folder in its place",
     [](const std::filesystem::path& history) {
         std::filesystem::remove(history);
         std::filesystem::create_directory(history);
     },
     [](const std::filesystem::path&) { return true; }, 0},
    {"a file that may not grow", [](const std::filesystem::path&) {},
     [](const std::filesystem::path&) {
         // The log, which takes the new pages first, cannot hold a block.
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit small{8 * 1024, 8 * 1024};
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
     },
     1},
    {"a read-only settings folder without a history",
     [](const std::filesystem::path& history) {
         closeHistoryRecorder();
         for (const char* suffix : {"", "-wal", "-shm"}) {
             std::filesystem::remove(history.string() + suffix);
         }
         ::chmod(history.parent_path().c_str(), 0555);
     },
     [](const std::filesystem::path& drive) {
         // The owner's rights bind everyone but root: the child gives up root.
         if (::geteuid() != 0) {
             return true;
         }
         ::chown(drive.c_str(), nobody, nobody);
         for (const auto& entry : std::filesystem::recursive_directory_iterator(drive)) {
             ::lchown(entry.path().c_str(), nobody, nobody);
         }
         return ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
     },
     0},
};

void PrintTo(const UnwritableRow& row, std::ostream* out) {
    *out << row.name;
}

class UnwritableHistoryTest : public CheckHistoryTest,
                              public ::testing::WithParamInterface<UnwritableRow> {
protected:
    // Two checks of LARK in a child, after arrange there: 0 when both said
    // "same" and nothing else was shown.
    int checkTwiceInChild() {
        // No connection to the history crosses a fork.
        closeHistoryRecorder();
        const pid_t child = ::fork();
        if (child == 0) {
            if (!GetParam().arrange(driveRoot())) {
                ::_exit(100);
            }
            const bool same = checkVessel(schedulePage(), "LARK") == CheckOutcome::same &&
                              checkVessel(schedulePage(), "LARK") == CheckOutcome::same;
            const auto boxes = takeBoxes();
            const bool toldSame =
                boxes.size() == 2 && boxes[0].text == sameText && boxes[1].text == sameText;
            // No destructors: the parent's objects are the parent's.
            ::_exit(!same ? 1 : !toldSame ? 2 : 0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }
};

TEST_P(UnwritableHistoryTest, TheCheckAnswersAsEverAndTheBaselineStays) {
    ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    const Text stored = baseline();
    closeHistoryRecorder();
    GetParam().prepare(historyFilePath());
    EXPECT_EQ(checkTwiceInChild(), 0);
    ::chmod(historyFilePath().parent_path().c_str(), 0700);
    EXPECT_EQ(baseline(), stored);
    EXPECT_EQ(storedEvents().size(), GetParam().eventsAfter);
}

INSTANTIATE_TEST_SUITE_P(Refusals, UnwritableHistoryTest, ::testing::ValuesIn(unwritableRows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Two programs check at the same moment, each its own vessel, into one
// history: the busy time-out lets each wait for the other; every event is
// there, each with its whole block.
TEST_F(CheckHistoryTest, TwoProgramsCheckingAtOnceBothRecordWholeEvents) {
    site().setSchedule("GULL", "BUSAN,12-23 07:00,12-23 22:00");
    ASSERT_EQ(refreshBaseline(schedulePage()), RefreshOutcome::stored);
    constexpr int checksEach = 15;
    const auto checkMany = [](const Text& vessel) {
        int unexpected = 0;
        for (int i = 0; i < checksEach; ++i) {
            unexpected += checkVessel(schedulePage(), vessel) == CheckOutcome::failed ? 1 : 0;
        }
        return unexpected;
    };
    closeHistoryRecorder();
    int parentUnexpected = -1;
    EXPECT_TRUE(test::runBesideChild([&] { return checkMany("GULL"); },
                                     [&] { parentUnexpected = checkMany("LARK"); }));
    EXPECT_EQ(parentUnexpected, 0);

    const auto events = storedEvents();
    ASSERT_EQ(events.size(), 1U + 2 * checksEach);
    int lark = 0;
    for (const HistoryEvent& event : events) {
        lark += event.vessel == "LARK" ? 1 : 0;
        const auto block = historyBlock(event.digest);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(md5Hex(*block), event.digest);
    }
    EXPECT_EQ(lark, 1 + checksEach);
}

}  // namespace
}  // namespace navoket
