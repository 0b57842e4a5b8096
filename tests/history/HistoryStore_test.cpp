/*
 * Tests of the history store through its public calls. Each test opens a store on the fixture's
 * file, records events made by the fixture's checked and failed helpers, and reads them back
 * through events, block and previousDifferentDigest. The fixture's count reads the SQLite tables
 * directly, past the store. Records run one after another, so each test can compare ids and the
 * newest-first order against the order of its record calls. Limits given to the constructor bound
 * how many events each vessel keeps and how large a kept block may be.
 */
#include "history/HistoryStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Md5.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/FileBytes.h"

namespace navoket::test {
namespace {

using HistoryStoreTest = HistoryFixture;

// Gives the reasons in the order events returned them, so one vector comparison checks which
// events were kept and in what order.
std::vector<Text> reasonsOf(const std::vector<HistoryEvent>& events) {
    std::vector<Text> reasons;
    for (const HistoryEvent& event : events) {
        reasons.push_back(event.reason);
    }
    return reasons;
}

TEST_F(HistoryStoreTest, RecordsEventsAndReadsThemBackNewestFirst) {
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    const Text block = "<table><tr><td>\xc4\xfe\xb2\xa8</td></tr></table>";  // 宁波
    ASSERT_TRUE(store.record(checked("LARK", block), "").ok());
    ASSERT_TRUE(store.record(failed("LARK", "\xca\xa7\xb0\xdc"), "").ok());  // 失败
    NewHistoryEvent notice;
    notice.vessel = "GULL";
    notice.kind = HistoryKind::notice;
    notice.outcome = HistoryOutcome::notSent;
    notice.digest = md5Hex(block);
    notice.reason = "535 refused";
    ASSERT_TRUE(store.record(notice, "").ok());

    // With no vessel, events covers all vessels, newest first: index 0 is the notice recorded
    // last, and its time comes from the fixture's fixed clock.
    const HistoryEvents all = store.events();
    ASSERT_TRUE(all.result.ok());
    ASSERT_EQ(all.events.size(), 3U);
    const HistoryEvent& newest = all.events[0];
    EXPECT_EQ(newest.time, "2026-12-09 18:05:07");
    EXPECT_EQ(newest.vessel, "GULL");
    EXPECT_EQ(newest.kind, HistoryKind::notice);
    EXPECT_EQ(newest.outcome, HistoryOutcome::notSent);
    EXPECT_EQ(newest.digest, md5Hex(block));
    EXPECT_EQ(newest.reason, "535 refused");
    EXPECT_EQ(all.events[1].outcome, HistoryOutcome::failed);
    // A failed event carries no block, so its digest stays empty.
    EXPECT_EQ(all.events[1].digest, "");
    EXPECT_EQ(all.events[1].reason, "\xca\xa7\xb0\xdc");
    // A block's own MD5 is its event's digest.
    EXPECT_EQ(all.events[2].digest, md5Hex(block));
    EXPECT_EQ(all.events[2].kind, HistoryKind::check);
    // Ids grow with each record, so the newest event has the largest id.
    EXPECT_GT(all.events[0].id, all.events[1].id);
    EXPECT_EQ(store.block(md5Hex(block)), block);

    // The first argument keeps one vessel's events and the second caps how many come back: 1 gives
    // one event, while 0 and a negative cap give none.
    EXPECT_EQ(store.events(Text("LARK")).events.size(), 2U);
    EXPECT_EQ(store.events(Text("NOBODY")).events.size(), 0U);
    EXPECT_EQ(store.events(std::nullopt, 1).events.size(), 1U);
    EXPECT_EQ(store.events(std::nullopt, 0).events.size(), 0U);
    EXPECT_EQ(store.events(Text("LARK"), -5).events.size(), 0U);

    // Another store on the same file sees the same history.
    HistoryStore second(file());
    ASSERT_TRUE(second.open().ok());
    EXPECT_EQ(second.events().events.size(), 3U);
}

TEST_F(HistoryStoreTest, TheFileAndItsLogArePrivateToTheUser) {
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    ASSERT_TRUE(store.record(checked("LARK", "a block"), "").ok());
    // The -wal and -shm files beside the history get the same owner-only 0600 rights as the file
    // itself.
    EXPECT_EQ(modeOf(file()), 0600U);
    EXPECT_EQ(modeOf(file().string() + "-wal"), 0600U);
    EXPECT_EQ(modeOf(file().string() + "-shm"), 0600U);
}

TEST_F(HistoryStoreTest, AFileWithOtherRightsIsMadePrivate) {
    {
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
    }
    ::chmod(file().c_str(), 0644);
    {
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
        EXPECT_EQ(modeOf(file()), 0600U);
    }
    // Made read-only by its owner: private, and still read-only.
    ::chmod(file().c_str(), 0444);
    HistoryStore store(file());
    // The result is not asserted here; the test only checks that the rights lose their group and
    // other bits and stay read-only (0444 becomes 0400).
    store.open();
    EXPECT_EQ(modeOf(file()), 0400U);
}

TEST_F(HistoryStoreTest, KeepsEachDistinctBlockOnce) {
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(store.record(checked("LARK", "same block"), "").ok());
        ASSERT_TRUE(store.record(checked("GULL", "same block"), "").ok());
    }
    ASSERT_TRUE(store.record(checked("LARK", "other block"), "").ok());
    // Five rounds of two vessels plus one more make 11 events, but only two distinct texts, so
    // blocks holds two rows.
    EXPECT_EQ(count("SELECT count(*) FROM events"), 11);
    EXPECT_EQ(count("SELECT count(*) FROM blocks"), 2);
}

TEST_F(HistoryStoreTest, KeepsTheNewestEventsPerVesselAndOnlyTheBlocksStillNeeded) {
    // A limit of 3 events per vessel. LARK records blocks 0 to 5 and keeps the events for 3, 4 and
    // 5, each recorded with block 0's digest as the baseline.
    HistoryStore store(file(), HistoryLimits{3});
    ASSERT_TRUE(store.open().ok());
    const Text baseline = md5Hex("block 0");
    for (int i = 0; i < 6; ++i) {
        NewHistoryEvent event = checked("LARK", "block " + std::to_string(i));
        event.reason = std::to_string(i);
        ASSERT_TRUE(store.record(event, baseline).ok());
    }
    ASSERT_TRUE(store.record(checked("GULL", "block 1"), baseline).ok());

    EXPECT_EQ(reasonsOf(store.events(Text("LARK")).events), (std::vector<Text>{"5", "4", "3"}));
    EXPECT_EQ(store.events(Text("GULL")).events.size(), 1U);
    // Blocks 3-5 belong to kept events, block 1 to GULL's, block 0 is the
    // baseline's; block 2 is needed by nothing.
    EXPECT_TRUE(store.block(md5Hex("block 0")));
    EXPECT_TRUE(store.block(md5Hex("block 1")));
    EXPECT_FALSE(store.block(md5Hex("block 2")));
    EXPECT_TRUE(store.block(md5Hex("block 5")));
    // Blocks 0, 1, 3, 4 and 5 remain, which makes 5.
    EXPECT_EQ(count("SELECT count(*) FROM blocks"), 5);

    // A refresh that stores a new baseline lets the old baseline's block go.
    NewHistoryEvent refresh = checked("LARK", "block 6");
    refresh.kind = HistoryKind::refresh;
    refresh.outcome = HistoryOutcome::stored;
    // LARK now keeps the events for blocks 6, 5 and 4 with block 6 as baseline, so block 3 and
    // block 0 lose their last users. Blocks 1, 4, 5 and 6 remain, which makes 4.
    ASSERT_TRUE(store.record(refresh, md5Hex("block 6")).ok());
    EXPECT_FALSE(store.block(md5Hex("block 0")));
    EXPECT_FALSE(store.block(md5Hex("block 3")));
    EXPECT_EQ(count("SELECT count(*) FROM blocks"), 4);
}

TEST_F(HistoryStoreTest, KeepsFiveThousandEventsPerVesselByDefault) {
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    for (int i = 0; i < 5003; ++i) {
        ASSERT_TRUE(store.record(failed("LARK", std::to_string(i)), "").ok());
    }
    const std::vector<HistoryEvent> kept = store.events(Text("LARK")).events;
    // Of 5003 events the default limit keeps 5000, so reasons 0 to 2 are dropped: the newest is
    // 5002 and the oldest kept is 3.
    ASSERT_EQ(kept.size(), 5000U);
    EXPECT_EQ(kept.front().reason, "5002");
    EXPECT_EQ(kept.back().reason, "3");
}

TEST_F(HistoryStoreTest, ABlockTooLargeToKeepLeavesItsEventWithTheDigest) {
    // The second limit is the largest block kept, 16 bytes; a 17-byte block is dropped, but its
    // digest stays on the event.
    HistoryStore store(file(), HistoryLimits{5000, 16});
    ASSERT_TRUE(store.open().ok());
    const Text large(17, 'x');
    ASSERT_TRUE(store.record(checked("LARK", large), "").ok());
    EXPECT_EQ(store.events().events.at(0).digest, md5Hex(large));
    EXPECT_FALSE(store.block(md5Hex(large)));
}

TEST_F(HistoryStoreTest, FindsTheLatestEarlierDifferentBlock) {
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    ASSERT_TRUE(store.record(checked("LARK", "one"), "").ok());
    ASSERT_TRUE(store.record(checked("GULL", "gull"), "").ok());
    ASSERT_TRUE(store.record(checked("LARK", "two", HistoryOutcome::changed), "").ok());
    ASSERT_TRUE(store.record(failed("LARK", "down"), "").ok());
    ASSERT_TRUE(store.record(checked("LARK", "two"), "").ok());
    // LARK's events, newest first: [0] check "two", [1] failed with no digest, [2] check "two"
    // changed, [3] check "one".
    const std::vector<HistoryEvent> events = store.events(Text("LARK")).events;
    ASSERT_EQ(events.size(), 4U);
    // From [0], the search skips the earlier "two" and the digestless failure and stops at "one".
    // GULL's block, recorded in between, is never chosen, so only the same vessel's events count.
    EXPECT_EQ(store.previousDifferentDigest(events[0]), md5Hex("one"));
    EXPECT_EQ(store.previousDifferentDigest(events[2]), md5Hex("one"));
    // Nothing comes before the oldest event, so there is no digest to give.
    EXPECT_EQ(store.previousDifferentDigest(events[3]), std::nullopt);
}

TEST_F(HistoryStoreTest, AStoreThatIsNotOpenRecordsNothing) {
    HistoryStore store(file());
    // Without open, both record and events give unavailable, and no file is created.
    EXPECT_EQ(store.record(checked("LARK", "x"), "").status, HistoryStatus::unavailable);
    EXPECT_EQ(store.events().result.status, HistoryStatus::unavailable);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

}  // namespace
}  // namespace navoket::test
