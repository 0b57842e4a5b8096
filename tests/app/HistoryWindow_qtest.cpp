/*
 * Qt tests of the history window, driven through its Form by control name. Each test builds a
 * GuiFixture, calls prepareEarlierRun("LARK"), writes events into the history file through
 * HistoryStore and opens a HistoryWindow that reads them back. FixedClock and ChooserGuard replace
 * the local time source and the save-file chooser while they live and reset them when destroyed,
 * so one test's stamps and answers do not leak into the next. fixture.boxes() collects the message
 * boxes shown, which most tests expect to stay empty.
 */
#include <filesystem>
#include <optional>

#include <QTimer>
#include <QtTest>

#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "platform/Clock.h"
#include "platform/DriveC.h"
#include "platform/Md5.h"
#include "platform/ui/SaveFileDialog.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GuiTestSupport.h"
#include "watch/HistoryLocation.h"

using navoket::Form;
using navoket::HistoryEvent;
using navoket::HistoryKind;
using navoket::HistoryOutcome;
using navoket::HistoryStore;
using navoket::HistoryWindow;
using navoket::NewHistoryEvent;
using navoket::Text;
using navoket::test::cp;
using navoket::test::GuiFixture;
using navoket::test::readBytes;
using navoket::test::shown;

namespace {

// The rows of one stored schedule; the two values passed give the earlier and the changed table
// that the diff test compares.
Text tableBlock(const char* eta) {
    return cp("<table><tr><td>宁波</td><td>") + eta + "</td></tr></table>";
}

// Newest first: a same check of GULL, a changed check, a failed patrol tick
// and a stored refresh of LARK.
void recordSomeHistory() {
    HistoryStore store(navoket::historyFilePath());
    QVERIFY(store.open().ok());
    // Listed oldest first, so after recording, GULL's check, the last one, becomes the first row
    // of the newest-first list.
    const NewHistoryEvent events[] = {
        {"LARK", HistoryKind::refresh, HistoryOutcome::stored, "", "", tableBlock("12-18")},
        {"LARK", HistoryKind::patrol, HistoryOutcome::failed, "", cp("无法连接"), std::nullopt},
        {"LARK", HistoryKind::check, HistoryOutcome::changed, "", "", tableBlock("12-20")},
        {"GULL", HistoryKind::check, HistoryOutcome::same, "", "", std::string("<p>gull</p>")},
    };
    for (const NewHistoryEvent& event : events) {
        QVERIFY(store.record(event, navoket::md5Hex(tableBlock("12-18"))).ok());
    }
}

std::vector<HistoryEvent> storedEvents() {
    HistoryStore store(navoket::historyFilePath());
    // Reads the file back through a fresh store, so the export test compares against what is on
    // disk, not against what the window holds.
    store.open();
    return store.events().events;
}

// Events are stamped, and damaged files named, at 2026-12-09 18:05:07.
struct FixedClock {
    FixedClock() {
        // Every call returns the same moment, so the event stamps and the damaged file's name are
        // known in advance.
        navoket::setLocalTimeSource([] { return navoket::LocalTime{2026, 12, 9, 18, 5, 7}; });
    }
    ~FixedClock() { navoket::setLocalTimeSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// Restores the save-file dialog after a test that answers it.
struct ChooserGuard {
    explicit ChooserGuard(std::optional<std::filesystem::path> answer) {
        // The answer is captured by value: every call of the chooser returns the same path, or
        // nullopt for a cancelled dialog.
        navoket::setSaveFileChooser([answer](const Text&, const Text&) { return answer; });
    }
    ~ChooserGuard() { navoket::setSaveFileChooser({}); }
    ChooserGuard(const ChooserGuard&) = delete;
    ChooserGuard& operator=(const ChooserGuard&) = delete;
};

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsEveryEventNewestFirst();
    void filterShowsOneOutcome_data();
    void filterShowsOneOutcome();
    void selectedEventShowsItsRowsAndWhatChanged();
    void exportWritesEveryEventWhereChosen();
    void exportThatCannotWriteSaysSo();
    void damagedHistoryIsToldOnce();
    void unreadableHistoryLeavesAnEmptyList();
    void mainWindowButtonSitsInFreeSpaceAndOpensTheWindow();
};

void HistoryWindowTest::listsEveryEventNewestFirst() {
    const FixedClock clock;
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    recordSomeHistory();
    HistoryWindow window;
    window.form().open();
    QCOMPARE(window.form().caption(), cp("历史记录"));
    QCOMPARE(window.form().rowCount("events"), 4);
    QCOMPARE(window.form().currentRow("events"), 0);
    const Text table = window.form().controlText("events");
    const Text shortDigest = navoket::md5Hex("<p>gull</p>").substr(0, 8);
    // The first line is the newest event, GULL's same check. Its columns are the time, the name,
    // the kind, the outcome, the first 8 hex digits of the stored page's MD5, and an empty detail.
    QCOMPARE(table.substr(0, table.find("\r\n")),
             "2026-12-09 18:05:07\tGULL\tcheck\tsame\t" + shortDigest + "\t");
    // The failed patrol stored no page, hence the empty digest column before its detail text.
    QVERIFY(table.find("\tLARK\tpatrol\tfailed\t\t" + cp("无法连接")) != Text::npos);
    // Compares positions in the text: the refresh, recorded first, must come after the patrol.
    QVERIFY(table.rfind("\tLARK\trefresh\tstored\t") > table.find("\tLARK\tpatrol\tfailed"));
    QVERIFY(fixture.boxes().empty());
}

void HistoryWindowTest::filterShowsOneOutcome_data() {
    // Each row types a filter and expects this many of the four recorded events; no event has the
    // outcome sent, so that filter shows none.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("rows");
    QTest::newRow("全部") << QString::fromUtf8("全部") << 4;
    QTest::newRow("changed") << QStringLiteral("changed") << 1;
    QTest::newRow("failed") << QStringLiteral("failed") << 1;
    QTest::newRow("sent") << QStringLiteral("sent") << 0;
}

void HistoryWindowTest::filterShowsOneOutcome() {
    QFETCH(QString, outcome);
    QFETCH(int, rows);
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    recordSomeHistory();
    HistoryWindow window;
    window.form().open();
    QVERIFY(window.form().typeText("filter", navoket::fromQString(outcome)));
    QCOMPARE(window.form().rowCount("events"), rows);
    // An empty list selects nothing, which the form reports as row -1.
    QCOMPARE(window.form().currentRow("events"), rows > 0 ? 0 : -1);
    if (rows == 0) {
        QCOMPARE(window.form().controlText("rows"), Text());
    }
}

void HistoryWindowTest::selectedEventShowsItsRowsAndWhatChanged() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    recordSomeHistory();
    HistoryWindow window;
    window.form().open();
    Form& form = window.form();
    // Rows are chosen by typing their 1-based number. Row 2 is LARK's changed check, whose table
    // is compared with the earlier 12-18 table.
    QVERIFY(form.typeText("events", "2"));
    QCOMPARE(shown(form.controlText("rows")), QString::fromUtf8("宁波 | 12-20\r\n"));
    QCOMPARE(shown(form.controlText("diff")),
             QString::fromUtf8("~ 宁波 | 12-18 → 宁波 | 12-20\r\n"));
    // Row 3, the failed patrol, stored no table, so rows shows a notice and diff stays empty.
    QVERIFY(form.typeText("events", "3"));
    QCOMPARE(shown(form.controlText("rows")), QString::fromUtf8("这条记录没有保存船期。"));
    QCOMPARE(form.controlText("diff"), Text());
    QVERIFY(form.typeText("events", "4"));
    QCOMPARE(shown(form.controlText("diff")), QString::fromUtf8("没有更早的不同船期可以比较。"));
    // Numbers outside 1 to 4 are refused, and so is typing into rows.
    QVERIFY(!form.typeText("events", "5"));
    QVERIFY(!form.typeText("events", "0"));
    QVERIFY(!form.typeText("rows", "typed"));
}

void HistoryWindowTest::exportWritesEveryEventWhereChosen() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    recordSomeHistory();
    const std::filesystem::path target = navoket::driveRoot() / "export.csv";
    HistoryWindow window;
    window.form().open();
    // Whatever the filter shows, every event goes out.
    QVERIFY(window.form().typeText("filter", "changed"));
    {
        // A cancelled dialog writes nothing; the inner scope resets the chooser before the next
        // guard sets it again.
        const ChooserGuard cancel(std::nullopt);
        QVERIFY(window.form().click("export"));
        QVERIFY(!std::filesystem::exists(target));
    }
    const ChooserGuard chosen(target);
    QVERIFY(window.form().click("export"));
    // Compared byte for byte against historyCsv over the events read back from disk.
    QVERIFY(readBytes(target) == navoket::historyCsv(storedEvents()));
    QCOMPARE(shown(window.form().controlCaption("status")), QString::fromUtf8("已导出 4 条记录。"));
    QVERIFY(fixture.boxes().empty());
}

void HistoryWindowTest::exportThatCannotWriteSaysSo() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    recordSomeHistory();
    // The folder in this path does not exist, so the write fails.
    const ChooserGuard chosen(navoket::driveRoot() / "no such folder" / "export.csv");
    HistoryWindow window;
    window.form().open();
    QVERIFY(window.form().click("export"));
    QCOMPARE(fixture.boxes().size(), std::size_t{1});
    QVERIFY(shown(fixture.boxes()[0].text).startsWith(QString::fromUtf8("无法导出历史记录到 ")));
    QCOMPARE(fixture.boxes()[0].flags, 0x2040U);
}

void HistoryWindowTest::damagedHistoryIsToldOnce() {
    const FixedClock clock;
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    navoket::test::writeBytes(navoket::historyFilePath(), "no database, only text");
    // Two windows in turn: only the first finds the damaged file, which is renamed and started
    // anew, so exactly one box is expected.
    for (int round = 0; round < 2; ++round) {
        HistoryWindow window;
        window.form().open();
        QCOMPARE(window.form().rowCount("events"), 0);
    }
    QCOMPARE(fixture.boxes().size(), std::size_t{1});
    QCOMPARE(shown(fixture.boxes()[0].text),
             QString::fromUtf8("历史记录文件已损坏，已改名保存为 history.db.damaged-20261209-180507"
                               "，并已重新开始记录。"));
    // The damaged file is kept under a name built from the fixed clock's time.
    QVERIFY(
        std::filesystem::exists(navoket::historyFilePath().string() + ".damaged-20261209-180507"));
    QCOMPARE(fixture.boxes()[0].title, Text("Navoket"));
}

void HistoryWindowTest::unreadableHistoryLeavesAnEmptyList() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    // A directory at the history path cannot be read as a file; the window reports this in its
    // status line, not in a box.
    std::filesystem::create_directory(navoket::historyFilePath());
    HistoryWindow window;
    window.form().open();
    QCOMPARE(window.form().rowCount("events"), 0);
    QCOMPARE(shown(window.form().controlCaption("status")),
             QString::fromUtf8("无法读取历史记录。"));
    QVERIFY(fixture.boxes().empty());
    const ChooserGuard chosen(navoket::driveRoot() / "export.csv");
    QVERIFY(window.form().click("export"));
    QCOMPARE(fixture.boxes().size(), std::size_t{1});
}

void HistoryWindowTest::mainWindowButtonSitsInFreeSpaceAndOpensTheWindow() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    navoket::MainWindow window;
    QWidget* top = window.form().window();
    QCOMPARE(top->size(), QSize(1039, 117));
    auto* button = top->findChild<QWidget*>(QStringLiteral("history"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->geometry(), QRect(399, 10, 80, 30));
    QCOMPARE(shown(window.form().controlCaption("history")), QString::fromUtf8("历史记录"));
    // Unnamed widgets are skipped; each named direct child must not overlap the button, and its
    // name is printed when it does.
    for (const QWidget* other : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != button && !other->objectName().isEmpty()) {
            QVERIFY2(!other->geometry().intersects(button->geometry()),
                     qPrintable(other->objectName()));
        }
    }
    window.open();
    window.waitForLocation();
    bool seen = false;
    // click opens the history window modally and returns only when it closes, so a zero-delay
    // timer inspects and closes it from inside that modal loop.
    QTimer::singleShot(0, [&] {
        Form* history = navoket::findOpenForm("history");
        // Holds only while the history form is open and modal and the main form takes no input.
        seen = history != nullptr && history->isModal() && !window.form().takesInput();
        if (history != nullptr) {
            history->close();
        }
    });
    QVERIFY(window.form().click("history"));
    QVERIFY(seen);
    QVERIFY(navoket::findOpenForm("history") == nullptr);
}

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindow_qtest.moc"
