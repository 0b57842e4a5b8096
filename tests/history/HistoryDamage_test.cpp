/*
 * Tests how HistoryStore treats a history file it cannot use. A file that is no database, or that
 * holds tables that are not this history, is renamed to a time-stamped damaged name and a fresh
 * store is begun. Damage that shows only when events are read or recorded is handled the same way
 * at that moment. A layout marked as newer, a folder, a pipe or a symbolic link leaves the store
 * unavailable and the file untouched.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>

#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/FileBytes.h"

namespace navoket::test {
namespace {

using HistoryDamageTest = HistoryFixture;

// The name a damage found at the fixture's fixed time gets.
const char* const damagedName = "history.db.damaged-20261209-180507";

TEST_F(HistoryDamageTest, AFileThatIsNoDatabaseIsMovedAsideOnceAndAFreshOneBegun) {
    const Bytes garbage = "this is not a database, only some text\r\n" + std::string(5000, 'x');
    writeBytes(file(), garbage);
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    EXPECT_TRUE(opened.ok());
    ASSERT_TRUE(opened.damagedMovedTo);
    EXPECT_EQ(*opened.damagedMovedTo, folder() / damagedName);
    // The moved file holds exactly the bytes written, so the move kept everything.
    EXPECT_TRUE(readBytes(folder() / damagedName) == garbage);
    // The fresh file takes a record right away.
    ASSERT_TRUE(store.record(checked("LARK", "block"), "").ok());
    EXPECT_EQ(store.events().events.size(), 1U);

    // Told once: the next opening finds a sound file.
    HistoryStore again(file());
    const HistoryResult reopened = again.open();
    EXPECT_TRUE(reopened.ok());
    EXPECT_FALSE(reopened.damagedMovedTo);
    EXPECT_EQ(again.events().events.size(), 1U);
}

TEST_F(HistoryDamageTest, ASecondDamageInTheSameSecondGetsANameOfItsOwn) {
    // A file already holds the plain damaged name for the same second, so the new one gets the
    // suffix -2.
    writeBytes(folder() / damagedName, "an earlier damaged file");
    writeBytes(file(), std::string(3000, '\x01'));
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    ASSERT_TRUE(opened.damagedMovedTo);
    EXPECT_EQ(*opened.damagedMovedTo, folder() / (std::string(damagedName) + "-2"));
    EXPECT_EQ(readBytes(folder() / damagedName), "an earlier damaged file");
}

// Pages past the first overwritten: the header and schema still read, the
// events do not. The damage shows on use, and the use that finds it moves the
// file aside; a write that finds it lands in the fresh file.
TEST_F(HistoryDamageTest, CorruptPagesFoundInUseAreMovedAsideAndTheEventStillRecorded) {
    {
        // Builds a real database of 200 records of about 3000 bytes each. The store closes at the
        // end of the block, before the bytes are changed.
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(
                store
                    .record(checked("LARK", std::string(3000, 'a' + i % 26) + std::to_string(i)),
                            "")
                    .ok());
        }
    }
    Bytes bytes = readBytes(file());
    ASSERT_GT(bytes.size(), 40000U);
    // SQLite's default page size is 4096 bytes. Every byte after the first page is overwritten
    // with a pattern derived from its offset.
    for (std::size_t i = 4096; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
    }
    writeBytes(file(), bytes);

    // The schema lives in the first page: the file opens.
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    ASSERT_TRUE(opened.ok());
    ASSERT_FALSE(opened.damagedMovedTo);
    // This record is the first use to touch the broken pages. It moves the file aside and writes
    // into a fresh one.
    const HistoryResult found = store.record(checked("LARK", "after the damage"), "");
    EXPECT_TRUE(found.ok());
    ASSERT_TRUE(found.damagedMovedTo);
    EXPECT_EQ(*found.damagedMovedTo, folder() / damagedName);
    // The moved file equals the corrupted bytes as written above.
    EXPECT_TRUE(readBytes(folder() / damagedName) == bytes);
    const HistoryEvents events = store.events();
    ASSERT_EQ(events.events.size(), 1U);
    // The text passed as the second argument of checked is read back by the event's digest.
    EXPECT_EQ(store.block(events.events[0].digest), "after the damage");
}

TEST_F(HistoryDamageTest, AReadThatFindsDamageGivesNoEventsAndStartsAfresh) {
    {
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(store.record(failed("LARK", std::string(200, 'r')), "").ok());
        }
    }
    Bytes bytes = readBytes(file());
    // Everything after the first 8192 bytes becomes 0xFF. The file still opens, but its event
    // pages are unreadable.
    for (std::size_t i = 8192; i < bytes.size(); ++i) {
        bytes[i] = '\xFF';
    }
    writeBytes(file(), bytes);
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    ASSERT_TRUE(opened.ok());
    ASSERT_FALSE(opened.damagedMovedTo);
    const HistoryEvents read = store.events();
    EXPECT_TRUE(read.result.ok());
    // The read reports success, names the moved file and returns no events.
    EXPECT_TRUE(read.result.damagedMovedTo);
    EXPECT_TRUE(read.events.empty());
    EXPECT_TRUE(store.record(failed("LARK", "later"), "").ok());
}

TEST_F(HistoryDamageTest, ForeignTablesUnderTheNameAreNoHistory) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // A table named events with layout version 1 but only one column x is treated as damage and
    // moved aside.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE events (x); PRAGMA user_version = 1;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    EXPECT_TRUE(opened.ok());
    EXPECT_TRUE(opened.damagedMovedTo);
    EXPECT_TRUE(store.record(failed("LARK", "x"), "").ok());
}

// A newer program's layout is none of ours to replace.
TEST_F(HistoryDamageTest, ANewerLayoutIsLeftAlone) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // Layout version 2 marks a newer layout. The store refuses it and neither moves nor changes
    // the file, as the byte comparison below checks.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE later (x); PRAGMA user_version = 2;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const Bytes before = readBytes(file());
    HistoryStore store(file());
    const HistoryResult opened = store.open();
    EXPECT_EQ(opened.status, HistoryStatus::unavailable);
    EXPECT_FALSE(opened.damagedMovedTo);
    EXPECT_EQ(store.record(failed("LARK", "x"), "").status, HistoryStatus::unavailable);
    EXPECT_TRUE(readBytes(file()) == before);
}

TEST_F(HistoryDamageTest, WhatIsNoRegularFileIsNotOpened) {
    const auto expectUnavailable = [this] {
        HistoryStore store(file());
        const HistoryResult opened = store.open();
        EXPECT_EQ(opened.status, HistoryStatus::unavailable);
        EXPECT_FALSE(opened.damagedMovedTo);
    };
    {
        SCOPED_TRACE("a folder");
        std::filesystem::create_directory(file());
        expectUnavailable();
        std::filesystem::remove(file());
    }
    {
        SCOPED_TRACE("a pipe, which would block a reader");
        // A pipe at the history path, created with owner-only access.
        ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
        expectUnavailable();
        std::filesystem::remove(file());
    }
    {
        SCOPED_TRACE("a link to a file elsewhere");
        writeBytes(folder() / "elsewhere", "");
        std::filesystem::create_symlink(folder() / "elsewhere", file());
        expectUnavailable();
        // The link's target stays empty, so nothing was written through the link.
        EXPECT_EQ(readBytes(folder() / "elsewhere"), "");
    }
}

}  // namespace
}  // namespace navoket::test
