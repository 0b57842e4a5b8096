/*
 * Checks that recorded history events land in the history store under the current drive root and
 * keep their HTML blocks by digest, and what fetchHistoryEvent puts in an event for each fetch and
 * outcome. The fixture starts each test from first-run settings and collects every message box as
 * one "text|title|flags" string, so a test can assert that recording showed nothing. TearDown
 * closes the recorder before removing the presenter.
 */
#include "watch/HistoryRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "history/HistoryStore.h"
#include "platform/DriveC.h"
#include "platform/Md5.h"
#include "platform/MessageBox.h"
#include "settings/Settings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "watch/FetchHistoryEvent.h"
#include "watch/HistoryLocation.h"

namespace navoket {
namespace {

// A fresh drive C: with the first-run settings; boxes are kept.
class HistoryRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        firstRunSetup();
        setMessageBoxPresenter([this](const Text& text, const Text& title, unsigned flags) {
            m_boxes.push_back(text + "|" + title + "|" + std::to_string(flags));
        });
    }
    void TearDown() override {
        closeHistoryRecorder();
        setMessageBoxPresenter({});
    }

    // Opens its own HistoryStore on the current history file at each call, so after setDriveRoot
    // it reads the new root's history.
    static std::vector<HistoryEvent> storedEvents() {
        HistoryStore store(historyFilePath());
        store.open();
        return store.events().events;
    }

    // A check event with outcome same and an empty digest and reason; recording fills in the
    // digest from the block, as the md5Hex comparison in the first test shows.
    static NewHistoryEvent checked(const Text& block) {
        return {"LARK", HistoryKind::check, HistoryOutcome::same, "", "", block};
    }

    // Returns the boxes collected so far and leaves the list empty.
    std::vector<Text> takeBoxes() { return std::exchange(m_boxes, {}); }

    test::TempFolder m_drive;
    std::vector<Text> m_boxes;
};

TEST_F(HistoryRecorderTest, RecordsEventsAndKeepsTheirBlocks) {
    recordHistoryEvent(checked("<p>one</p>"));
    recordHistoryEvent({"LARK", HistoryKind::patrol, HistoryOutcome::failed, "", "no reply", {}});
    const auto events = storedEvents();
    ASSERT_EQ(events.size(), 2U);
    // Newest first: events[0] is the failed patrol recorded second, and events[1] is the check
    // recorded first.
    EXPECT_EQ(events[0].reason, "no reply");
    EXPECT_EQ(events[1].digest, md5Hex("<p>one</p>"));
    EXPECT_EQ(historyBlock(md5Hex("<p>one</p>")), Text("<p>one</p>"));
    // A digest that was never recorded finds no block.
    EXPECT_EQ(historyBlock(md5Hex("<p>other</p>")), std::nullopt);
    EXPECT_TRUE(takeBoxes().empty());
}

// Another folder for drive C: is another history.
TEST_F(HistoryRecorderTest, FollowsTheDriveRoot) {
    recordHistoryEvent(checked("<p>first</p>"));
    const std::filesystem::path other = m_drive.path() / "other";
    std::filesystem::create_directory(other);
    // Switching the root and rerunning first-run setup gives a new, empty history, so the block
    // recorded under the first root is not found there.
    setDriveRoot(other);
    firstRunSetup();
    EXPECT_EQ(historyBlock(md5Hex("<p>first</p>")), std::nullopt);
    recordHistoryEvent(checked("<p>second</p>"));
    // Only the second event is in the other root's history.
    EXPECT_EQ(storedEvents().size(), 1U);
    setDriveRoot(m_drive.path());
    // Back on the first root, its single event and its block are still there, untouched by what
    // was recorded under the other root.
    EXPECT_EQ(storedEvents().size(), 1U);
    EXPECT_EQ(historyBlock(md5Hex("<p>first</p>")), Text("<p>first</p>"));
}

// What each kind of fetch leaves in an event.
TEST(FetchHistoryEventTest, KeepsBlocksThatSaySomethingAndReasonsOfFailures) {
    // A fetch with a block and status 200, one with no block whose failure text is "no reply", and
    // an error page with a block and status 503.
    const VesselFetch good{true, "<p>a</p>", md5Hex("<p>a</p>"), 200, ""};
    const VesselFetch none{false, "", "", 0, "no reply"};
    const VesselFetch errorPage{true, "<p>busy</p>", md5Hex("<p>busy</p>"), 503, ""};
    using enum HistoryOutcome;
    struct Row {
        const char* name;
        VesselFetch fetch;
        HistoryOutcome outcome;
        Text reason;  // given by the caller
        bool keepsBlock;
        Text expectedReason;
    };
    // Traced through the rows: a block is kept unless the fetch has none or the outcome is
    // refused. A reason the caller gives is kept, as "locked" is. With no reason given, a failed
    // fetch without a block takes its failure text, and a refused error page takes
    // errorPageReason(503).
    const Row rows[] = {
        {"same", good, same, "", true, ""},
        {"stored", good, stored, "", true, ""},
        {"settings refused", good, failed, "locked", true, "locked"},
        {"no block", none, failed, "", false, "no reply"},
        {"error page refused", errorPage, refused, "", false, errorPageReason(503)},
        {"error page compared", errorPage, changed, "", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NewHistoryEvent event =
            fetchHistoryEvent("LARK", HistoryKind::refresh, row.outcome, row.fetch, row.reason);
        EXPECT_EQ(event.vessel, "LARK");
        EXPECT_EQ(event.kind, HistoryKind::refresh);
        EXPECT_EQ(event.outcome, row.outcome);
        EXPECT_EQ(event.digest, row.keepsBlock ? row.fetch.digest : "");
        EXPECT_EQ(event.block, row.keepsBlock ? std::optional(row.fetch.block) : std::nullopt);
        EXPECT_EQ(event.reason, row.expectedReason);
    }
}

}  // namespace
}  // namespace navoket
