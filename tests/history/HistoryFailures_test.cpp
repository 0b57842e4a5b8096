#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ForkedChild.h"

namespace navoket::test {
namespace {

using HistoryFailuresTest = HistoryFixture;

int statusCode(HistoryStatus status) {
    return static_cast<int>(status);
}

// A 20 KiB block, different for each number.
Text blockNumbered(int number) {
    return std::to_string(number) + std::string(20 * 1024, 'b');
}

// Two programs record at the same moment into a file that neither has made
// yet: the busy time-out lets each wait for the other, nothing is lost, and
// every event is whole.
TEST_F(HistoryFailuresTest, TwoProgramsRecordingAtOnceLoseNothing) {
    constexpr int eventsEach = 60;
    const auto recordMany = [this](const Text& vessel) {
        HistoryStore store(file());
        int failures = store.open().ok() ? 0 : eventsEach;
        for (int i = 0; i < eventsEach && failures == 0; ++i) {
            NewHistoryEvent event = checked(vessel, blockNumbered(i % 7));
            event.reason = vessel + std::to_string(i);
            failures += store.record(event, "").ok() ? 0 : 1;
        }
        return failures;
    };
    int parentFailures = -1;
    EXPECT_TRUE(test::runBesideChild([&] { return recordMany("CHILD"); },
                                     [&] { parentFailures = recordMany("PARENT"); }));
    EXPECT_EQ(parentFailures, 0);

    EXPECT_EQ(count("SELECT count(*) FROM events WHERE vessel = CAST('CHILD' AS BLOB)"),
              eventsEach);
    EXPECT_EQ(count("SELECT count(*) FROM events WHERE vessel = CAST('PARENT' AS BLOB)"),
              eventsEach);
    EXPECT_EQ(count("SELECT count(*) FROM blocks"), 7);
    EXPECT_EQ(count("SELECT count(*) FROM events WHERE digest NOT IN (SELECT digest FROM blocks)"),
              0);
}

// A file that may not grow (a size limit, as a quota sets) while an event is
// written: the write fails as a whole, the history stays sound, and the next
// write after the limit is gone succeeds.
TEST_F(HistoryFailuresTest, AFileThatMayNotGrowLeavesNoHalfWrittenEvent) {
    {
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
        ASSERT_TRUE(store.record(checked("LARK", blockNumbered(1)), "").ok());
    }
    const int status = inChild([this] {
        HistoryStore store(file());
        if (!store.open().ok()) {
            return 90;
        }
        // No file may grow past 8 KiB: the write-ahead log, which takes the
        // new pages first, cannot hold the 20 KiB block.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = 8 * 1024;
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
            return 91;
        }
        return statusCode(store.record(checked("LARK", blockNumbered(2)), "").status);
    });
    // SQLite reports a refused write as an input/output error, a short one as
    // a full disk.
    EXPECT_TRUE(status == statusCode(HistoryStatus::failed) ||
                status == statusCode(HistoryStatus::full))
        << status;

    HistoryStore store(file());
    const HistoryResult opened = store.open();
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(opened.damagedMovedTo);
    EXPECT_EQ(store.events().events.size(), 1U);
    EXPECT_EQ(count("SELECT count(*) FROM blocks"), 1);
    EXPECT_TRUE(store.record(checked("LARK", blockNumbered(3)), "").ok());
    EXPECT_EQ(store.events().events.size(), 2U);
}

// A real full disk: a small in-memory file system, mounted in a mount
// namespace of a child of its own. Events go in until the disk is full; the
// one that does not fit is `full`, and every event before it is there, whole.
TEST_F(HistoryFailuresTest, AFullDiskGivesFullAndKeepsEveryEventBeforeIt) {
    const std::filesystem::path small = folder() / "small";
    std::filesystem::create_directory(small);
    const int status = inChild([&small] {
        const bool mounted = (::geteuid() == 0 || ::unshare(CLONE_NEWUSER) == 0) &&
                             ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted) {
            return 77;
        }
        const std::filesystem::path file = small / "history.db";
        int recorded = 0;
        HistoryResult last;
        {
            HistoryStore store(file);
            if (!store.open().ok()) {
                return 90;
            }
            while (recorded < 100 &&
                   (last = store.record(checked("LARK", blockNumbered(recorded)), "")).ok()) {
                ++recorded;
            }
        }
        HistoryStore reopened(file);
        const HistoryResult opened = reopened.open();
        const bool whole = opened.ok() && !opened.damagedMovedTo &&
                           reopened.events().events.size() == static_cast<std::size_t>(recorded);
        return last.status != HistoryStatus::full ? 10 + statusCode(last.status)
               : recorded == 0                    ? 20
               : whole                            ? 0
                                                  : 30;
    });
    if (status == 77) {
        GTEST_SKIP() << "no mount namespace for a small file system here";
    }
    EXPECT_EQ(status, 0);
}

TEST_F(HistoryFailuresTest, AReadOnlyFolderWithoutAHistoryGivesUnavailable) {
    ::chmod(folder().c_str(), 0555);
    const int status = inChild(
        [this] {
            HistoryStore store(file());
            const HistoryStatus opened = store.open().status;
            const HistoryStatus recorded = store.record(failed("LARK", "x"), "").status;
            return opened == HistoryStatus::unavailable ? statusCode(recorded) : 80;
        },
        true);
    EXPECT_EQ(status, statusCode(HistoryStatus::unavailable));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(HistoryFailuresTest, AReadOnlyFolderLeavesAnExistingHistoryAsItWas) {
    {
        HistoryStore store(file());
        ASSERT_TRUE(store.open().ok());
        ASSERT_TRUE(store.record(checked("LARK", blockNumbered(1)), "").ok());
    }
    const Bytes before = readBytes(file());
    ::chmod(folder().c_str(), 0555);
    const int status = inChild(
        [this] {
            HistoryStore store(file());
            store.open();
            return statusCode(store.record(checked("LARK", blockNumbered(2)), "").status);
        },
        true);
    EXPECT_NE(status, statusCode(HistoryStatus::ok));
    EXPECT_NE(status, -1);
    EXPECT_TRUE(readBytes(file()) == before);
    ::chmod(folder().c_str(), 0700);
    HistoryStore store(file());
    ASSERT_TRUE(store.open().ok());
    EXPECT_EQ(store.events().events.size(), 1U);
}

}  // namespace
}  // namespace navoket::test
