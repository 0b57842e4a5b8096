/*
 * Shows the recorded check events in a modal window: the store is opened when the form is created,
 * and every event is kept in m_recorded. The table lists those whose outcome name matches the
 * filter, with m_shown pointing into m_recorded so that a table row leads back to its event.
 * Selecting a row shows that event's stored block and its changes from the previous different
 * block. The export reads the store again. m_store is set only in created, and both
 * showSelectedEvent and exportCsv rely on it.
 */
#include "app/HistoryWindow.h"

#include <utility>

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ui/SaveFileDialog.h"
#include "rows/BlockRows.h"
#include "rows/ChangeDetails.h"
#include "text/CodePageText.h"
#include "watch/HistoryDamageText.h"
#include "watch/HistoryLocation.h"

namespace navoket {
namespace {

// The filter's first item shows every event; the others are outcomes.
const char* const everyOutcome = "全部";

// Apart from everyOutcome, each filter item only matches events whose historyOutcomeName equals
// its text exactly.
FormDesign historyWindowDesign() {
    using enum ControlKind;
    return {"history",
            "历史记录",
            50,
            50,
            780,
            560,
            {
                {"标签1", label, 12, 14, 40, 24, "结果"},
                {"filter", choice, 56, 10, 140, 24,
                 "全部\nsame\nchanged\nfailed\nrefused\nstored\nsent\nnotSent"},
                {"status", label, 210, 14, 440, 24, ""},
                {"export", button, 668, 8, 100, 30, "导出 CSV"},
                {"events", table, 12, 46, 756, 250, "时间\n船名\n类型\n结果\n摘要\n原因"},
                {"标签2", label, 12, 304, 372, 24, "所选记录的船期"},
                {"rows", textPane, 12, 328, 372, 220, ""},
                {"标签3", label, 396, 304, 372, 24, "与上一份不同船期相比的变动"},
                {"diff", textPane, 396, 328, 372, 220, ""},
            }};
}

const Text& title() {
    static const Text text = "Navoket";
    return text;
}

// The six cells follow the column order of the "events" design, and the digest is shortened to its
// first 8 characters.
std::vector<Text> tableRow(const HistoryEvent& event) {
    return {event.time,
            event.vessel,
            Text(historyKindName(event.kind)),
            Text(historyOutcomeName(event.outcome)),
            event.digest.substr(0, 8),
            event.reason};
}

// Every row, the last one included, ends in "\r\n"; an empty list gives empty text.
Text joinedRows(const std::vector<Text>& rows) {
    Text text;
    for (const Text& row : rows) {
        text += row + "\r\n";
    }
    return text;
}

void tellDamaged(const std::filesystem::path& movedTo) {
    showMessageBox(historyDamageText(movedTo), title(), messageBoxOk | messageBoxIconInformation);
}

}  // namespace

HistoryWindow::HistoryWindow()
    : m_form(historyWindowDesign()),
      m_filter(m_form.choice("filter")),
      m_status(m_form.label("status")),
      m_exportButton(m_form.button("export")),
      m_events(m_form.table("events")),
      m_rows(m_form.textPane("rows")),
      m_diff(m_form.textPane("diff")) {
    // These five widths cover time through digest, and the reason column is given none here.
    m_events.setColumnWidths({130, 120, 60, 70, 70});
    m_form.onCreated([this] { created(); });
    m_filter.onChanged([this] { showEvents(); });
    // Selection changes fired while showEvents refills the table are ignored, so the panes are not
    // redrawn for each intermediate row.
    m_events.onChanged([this] {
        if (!m_refilling) {
            showSelectedEvent();
        }
    });
    m_exportButton.onClicked([this] { exportCsv(); });
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::created() {
    m_store = std::make_unique<HistoryStore>(historyFilePath());
    const HistoryResult opened = m_store->open();
    HistoryEvents read = m_store->events();
    // A damage found by the opening or by the first read is told once.
    if (const auto& movedTo =
            opened.damagedMovedTo ? opened.damagedMovedTo : read.result.damagedMovedTo) {
        tellDamaged(*movedTo);
    }
    // Even after a failure, whatever events the read returned are still listed.
    if (!opened.ok() || !read.result.ok()) {
        setStatus(ansiText("无法读取历史记录。"));
    }
    m_recorded = std::move(read.events);
    showEvents();
}

void HistoryWindow::setStatus(const Text& text) {
    m_status.setCaption(text);
}

void HistoryWindow::showEvents() {
    const Text outcome = m_filter.text();
    // The pointers stay valid only while m_recorded is not reassigned.
    m_shown.clear();
    std::vector<std::vector<Text>> rows;
    for (const HistoryEvent& event : m_recorded) {
        if (outcome == ansiText(everyOutcome) || outcome == historyOutcomeName(event.outcome)) {
            m_shown.push_back(&event);
            rows.push_back(tableRow(event));
        }
    }
    // The table signals each step of its refill; the panes follow once, after.
    m_refilling = true;
    m_events.setRows(std::move(rows));
    // The first row is selected, or none (-1) when the filter matches nothing.
    m_events.setCurrentRow(m_shown.empty() ? -1 : 0);
    m_refilling = false;
    showSelectedEvent();
}

void HistoryWindow::showSelectedEvent() {
    const int row = m_events.currentRow();
    // No selection, or a row past m_shown, clears both panes.
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size()) {
        m_rows.setText({});
        m_diff.setText({});
        return;
    }
    const HistoryEvent& event = *m_shown[static_cast<std::size_t>(row)];
    // An event with an empty digest has no stored block, so the store is not asked.
    const auto block = event.digest.empty() ? std::nullopt : m_store->block(event.digest);
    if (!block) {
        m_rows.setText(ansiText("这条记录没有保存船期。"));
        m_diff.setText({});
        return;
    }
    m_rows.setText(joinedRows(blockRows(*block)));
    const auto previousDigest = m_store->previousDifferentDigest(event);
    const auto previous = previousDigest ? m_store->block(*previousDigest) : std::nullopt;
    if (!previous) {
        m_diff.setText(ansiText("没有更早的不同船期可以比较。"));
        return;
    }
    // The earlier block is passed first and the selected block second.
    m_diff.setText(blockChangesText(*previous, *block));
}

// Every event, whatever the filter shows, read afresh.
void HistoryWindow::exportCsv() {
    const auto file =
        chooseSaveFile(ansiText("导出 CSV"), "navoket-history.csv", ansiText("CSV 文件 (*.csv)"));
    if (!file) {
        return;
    }
    const HistoryEvents read = m_store->events();
    // A failed read and a failed write give the same message, and the status is left unchanged.
    if (!read.result.ok() || !replaceHostFile(*file, historyCsv(read.events))) {
        showMessageBox(ansiText("无法导出历史记录到 ") + file->string() + ansiText("。"), title(),
                       messageBoxOk | messageBoxIconInformation);
        return;
    }
    setStatus(ansiText("已导出 ") + std::to_string(read.events.size()) + ansiText(" 条记录。"));
}

// The window lives on the stack, so the store and the events are released when the dialog closes.
void openHistoryWindow() {
    HistoryWindow window;
    window.loadModal();
}

}  // namespace navoket
