#pragma once

#include <memory>
#include <vector>

#include "history/HistoryEvent.h"
#include "platform/ui/Form.h"

namespace navoket {

class HistoryStore;

// The history window "历史记录": the recorded events newest first (table
// "events"), a filter by outcome ("filter"), the readable rows of the
// selected event's block ("rows") and what changed from the previous
// different block ("diff"), and "导出 CSV" ("export").
class HistoryWindow {
public:
    HistoryWindow();
    ~HistoryWindow();
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    Form& form() { return m_form; }
    // Loads the window as a modal dialog; returns when it has been closed.
    void loadModal() { m_form.loadModal(); }

private:
    void created();
    void showEvents();
    void showSelectedEvent();
    void exportCsv();
    void setStatus(const Text& text);

    Form m_form;
    Choice m_filter;
    Label m_status;
    Button m_exportButton;
    Table m_events;
    TextPane m_rows;
    TextPane m_diff;
    std::unique_ptr<HistoryStore> m_store;
    std::vector<HistoryEvent> m_recorded;      // all of them, newest first
    std::vector<const HistoryEvent*> m_shown;  // those the filter lets through
    bool m_refilling = false;
};

// What the main window's "历史记录" button does.
void openHistoryWindow();

}  // namespace navoket
