// The history's costs beside bare references in the same run:
// - recording one event with a new 20 KiB block (and with one already kept),
//   straight into a store and through the process's recorder (which also
//   reads the baseline), beside the same insert done with SQLite alone and
//   beside one manual check against the schedule-site stand-in: the check up
//   to its verdict (what the user waits for; the window records after the
//   verdict is out) and the whole check with its record;
// - opening the history window over 5000 events up to its first paint,
//   beside the same window over an empty history;
// - the size on disk of 5000 events with 500 distinct blocks.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/HistoryWindow.h"
#include "bench/BenchSupport.h"
#include "history/HistoryStore.h"
#include "platform/DriveC.h"
#include "platform/Md5.h"
#include "platform/MessageBox.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"
#include "watch/HistoryLocation.h"
#include "watch/HistoryRecorder.h"
#include "watch/ManualCheck.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

constexpr std::size_t blockSize = 20 * 1024;

// A schedule block of about 20 KiB, different for each number.
Text scheduleBlock(long number) {
    Text block = "\">\n<table class=\"schedule\">\n";
    for (int row = 0; block.size() < blockSize; ++row) {
        block += "<tr><td>ORIENT LARK</td><td>PORT " + std::to_string(row) + "</td><td>" +
                 std::to_string(number) + "-" + std::to_string(row % 28 + 1) +
                 " 06:00</td><td>12-19 14:00</td></tr>\n";
    }
    return block.substr(0, blockSize);
}

// A fresh drive folder, removed again.
void recordEventWithNewBlock(benchmark::State& state) {
    bench::BenchDrive drive;
    HistoryStore store(historyFilePath());
    if (!drive.ready() || !store.open().ok()) {
        state.SkipWithError("no history");
        return;
    }
    long number = 0;
    for (auto _ : state) {
        // The check hands over the digest it has worked out already.
        state.PauseTiming();
        const Text block = scheduleBlock(++number);
        NewHistoryEvent event{
            "ORIENT LARK", HistoryKind::check, HistoryOutcome::changed, md5Hex(block), "", block};
        state.ResumeTiming();
        if (!store.record(event, "").ok()) {
            state.SkipWithError("the event was not recorded");
            break;
        }
    }
}
BENCHMARK(recordEventWithNewBlock)->Unit(benchmark::kMicrosecond);

// The usual tick: the block is the one already kept.
void recordEventWithKnownBlock(benchmark::State& state) {
    bench::BenchDrive drive;
    HistoryStore store(historyFilePath());
    const Text block = scheduleBlock(1);
    const NewHistoryEvent event{
        "ORIENT LARK", HistoryKind::patrol, HistoryOutcome::same, md5Hex(block), "", block};
    if (!drive.ready() || !store.open().ok() || !store.record(event, "").ok()) {
        state.SkipWithError("no history");
        return;
    }
    for (auto _ : state) {
        if (!store.record(event, "").ok()) {
            state.SkipWithError("the event was not recorded");
            break;
        }
    }
}
BENCHMARK(recordEventWithKnownBlock)->Unit(benchmark::kMicrosecond);

// What a check that opens the history for its one event pays.
void openRecordAndClose(benchmark::State& state) {
    bench::BenchDrive drive;
    long number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NewHistoryEvent event{
            "ORIENT LARK",          HistoryKind::check, HistoryOutcome::changed, "", "",
            scheduleBlock(++number)};
        state.ResumeTiming();
        HistoryStore store(historyFilePath());
        if (!store.open().ok() || !store.record(event, "").ok()) {
            state.SkipWithError("the event was not recorded");
            break;
        }
    }
}
BENCHMARK(openRecordAndClose)->Unit(benchmark::kMicrosecond);

// The bare reference: one 20 KiB blob and one row inserted in one
// transaction with SQLite alone, on a file set up as the history's.
void bareSqliteInsert(benchmark::State& state) {
    bench::BenchDrive drive;
    sqlite3* db = nullptr;
    sqlite3_open(historyFilePath().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE b (d TEXT PRIMARY KEY, c BLOB);"
                 "CREATE TABLE e (id INTEGER PRIMARY KEY, d TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insertBlock = nullptr;
    sqlite3_stmt* insertEvent = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO b VALUES (?1, ?2)", -1, &insertBlock, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO e (d) VALUES (?1)", -1, &insertEvent, nullptr);
    long number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Text block = scheduleBlock(++number);
        const std::string key = std::to_string(number);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insertBlock, 1, key.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_blob(insertBlock, 2, block.data(), static_cast<int>(block.size()),
                          SQLITE_STATIC);
        sqlite3_step(insertBlock);
        sqlite3_reset(insertBlock);
        sqlite3_bind_text(insertEvent, 1, key.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insertEvent);
        sqlite3_reset(insertEvent);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insertBlock);
    sqlite3_finalize(insertEvent);
    sqlite3_close(db);
}
BENCHMARK(bareSqliteInsert)->Unit(benchmark::kMicrosecond);

// Skips the benchmark when the stand-in gives no block.
bool prepareCheck(benchmark::State& state, const bench::ScheduleSiteProcess& site) {
    if (!bench::refreshFromStandIn(site)) {
        state.SkipWithError("the stand-in gave no block");
        return false;
    }
    return true;
}

// The check up to its verdict: the 10 % yardstick of recording, and what
// the user waits for (the window writes the record after the verdict).
void manualCheckUntilVerdict(benchmark::State& state) {
    bench::ScheduleSiteProcess site;
    bench::BenchDrive drive;
    setMessageBoxPresenter([](const Text&, const Text&, unsigned) {});
    if (prepareCheck(state, site)) {
        for (auto _ : state) {
            if (!bench::checkUntilVerdict()) {
                state.SkipWithError("the check did not find the stored baseline");
                break;
            }
        }
    }
    closeHistoryRecorder();
    setMessageBoxPresenter({});
}
BENCHMARK(manualCheckUntilVerdict)->Unit(benchmark::kMicrosecond);

// The whole check, its record included: what the work thread spends.
void manualCheckWithRecord(benchmark::State& state) {
    bench::ScheduleSiteProcess site;
    bench::BenchDrive drive;
    setMessageBoxPresenter([](const Text&, const Text&, unsigned) {});
    if (prepareCheck(state, site)) {
        for (auto _ : state) {
            if (checkVessel(programTexts().dataPageUrl, "ORIENT LARK") != CheckOutcome::same) {
                state.SkipWithError("the check did not find the stored baseline");
                break;
            }
        }
    }
    closeHistoryRecorder();
    setMessageBoxPresenter({});
}
BENCHMARK(manualCheckWithRecord)->Unit(benchmark::kMicrosecond);

// What a check's record costs through the recorder: the baseline read from
// the settings file, then the event with a new 20 KiB block.
void recordThroughRecorderWithNewBlock(benchmark::State& state) {
    bench::BenchDrive drive;
    long number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Text block = scheduleBlock(++number);
        const NewHistoryEvent event{
            "ORIENT LARK", HistoryKind::check, HistoryOutcome::changed, md5Hex(block), "", block};
        state.ResumeTiming();
        recordHistoryEvent(event);
    }
    closeHistoryRecorder();
}
BENCHMARK(recordThroughRecorderWithNewBlock)->Unit(benchmark::kMicrosecond);

// 5000 events of one vessel, every tenth with a new block: 500 blocks.
void fillHistory(int events) {
    HistoryStore store(historyFilePath());
    store.open();
    for (int i = 0; i < events; ++i) {
        const bool newBlock = i % 10 == 0;
        NewHistoryEvent event{"ORIENT LARK",
                              HistoryKind::patrol,
                              newBlock ? HistoryOutcome::changed : HistoryOutcome::same,
                              "",
                              "",
                              scheduleBlock(i / 10)};
        store.record(event, "");
    }
}

// Lets events through until the table's rows have been painted once.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* target) { target->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

void openToFirstPaint(benchmark::State& state, int events) {
    bench::BenchDrive drive;
    fillHistory(events);
    for (auto _ : state) {
        HistoryWindow window;
        auto* table = window.form().window()->findChild<QTableView*>(QStringLiteral("events"));
        FirstPaint paint(table->viewport());
        window.form().open();
        while (!paint.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.PauseTiming();
        window.form().close();
        state.ResumeTiming();
    }
}

void openHistoryWindowOver5000Events(benchmark::State& state) {
    openToFirstPaint(state, 5000);
}
BENCHMARK(openHistoryWindowOver5000Events)->Unit(benchmark::kMillisecond)->Iterations(20);

void openHistoryWindowOverNoEvents(benchmark::State& state) {
    openToFirstPaint(state, 0);
}
BENCHMARK(openHistoryWindowOverNoEvents)->Unit(benchmark::kMillisecond)->Iterations(20);

// Reported as counters: the bytes the file and its companions take after
// 5000 events with 500 distinct 20 KiB blocks.
void sizeOf5000EventsWith500Blocks(benchmark::State& state) {
    for (auto _ : state) {
        bench::BenchDrive drive;
        fillHistory(5000);
        std::uintmax_t bytes = 0;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code missing;
            const auto size =
                std::filesystem::file_size(historyFilePath().string() + suffix, missing);
            bytes += missing ? 0 : size;
        }
        state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
        state.counters["rawBlocksMiB"] = 500.0 * blockSize / (1024.0 * 1024.0);
    }
}
BENCHMARK(sizeOf5000EventsWith500Blocks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace navoket

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
