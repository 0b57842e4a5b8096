#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "history/HistoryStore.h"
#include "platform/Clock.h"
#include "tests/support/TempFolder.h"

namespace navoket::test {

// A temporary settings folder with a history file path in it, and a fixed
// clock (2026-12-09 18:05:07) so that times and damaged names are known.
class HistoryFixture : public ::testing::Test {
protected:
    HistoryFixture() {
        std::filesystem::create_directory(m_folder.path() / "Person");
        setLocalTimeSource([] { return LocalTime{2026, 12, 9, 18, 5, 7}; });
    }
    ~HistoryFixture() override { setLocalTimeSource({}); }

    std::filesystem::path folder() const { return m_folder.path() / "Person"; }
    std::filesystem::path file() const { return folder() / "history.db"; }

    static NewHistoryEvent checked(const Text& vessel, const Text& block,
                                   HistoryOutcome outcome = HistoryOutcome::same) {
        NewHistoryEvent event;
        event.vessel = vessel;
        event.kind = HistoryKind::check;
        event.outcome = outcome;
        event.block = block;
        return event;
    }

    static NewHistoryEvent failed(const Text& vessel, const Text& reason) {
        NewHistoryEvent event;
        event.vessel = vessel;
        event.kind = HistoryKind::patrol;
        event.outcome = HistoryOutcome::failed;
        event.reason = reason;
        return event;
    }

    // One number from the file, read past the store (rows of a table).
    long long count(const std::string& sql) const {
        sqlite3* db = nullptr;
        long long value = -1;
        if (sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return value;
    }

    // Runs body in a child process and gives its exit code (-1 when it did
    // not exit normally). With unprivileged, a child of root runs as nobody,
    // over a tree handed to nobody, so that folder and file rights apply.
    int inChild(const std::function<int()>& body, bool unprivileged = false) const {
        const unsigned nobody = 65534;
        if (unprivileged && ::geteuid() == 0) {
            ::chown(m_folder.path().c_str(), nobody, nobody);
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(m_folder.path())) {
                ::lchown(entry.path().c_str(), nobody, nobody);
            }
        }
        const pid_t child = ::fork();
        if (child == 0) {
            if (unprivileged && ::geteuid() == 0 &&
                (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
                ::_exit(100);
            }
            // No destructors: the parent's objects are the parent's.
            ::_exit(body());
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

private:
    TempFolder m_folder;
};

}  // namespace navoket::test
