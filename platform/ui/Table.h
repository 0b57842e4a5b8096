#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/FormControl.h"

namespace navoket {

// A table (rows of texts under column headers, one row selected) of a form,
// resolved once when the window is built (Form::table).
class Table {
public:
    explicit Table(FormControl& control) : m_control(&control) {}

    // Another row selected, by the user or by the program.
    void onChanged(std::function<void()> handler) { m_control->onChange = std::move(handler); }
    void setRows(std::vector<std::vector<Text>> rows) { m_control->setTableRows(std::move(rows)); }
    void setColumnWidths(const std::vector<int>& widths) {
        m_control->setTableColumnWidths(widths);
    }
    int rowCount() const { return m_control->rowCount(); }
    // Rows count from 0; -1 is none.
    int currentRow() const { return m_control->currentRow(); }
    void setCurrentRow(int row) { m_control->setCurrentRow(row); }

private:
    FormControl* m_control;
};

}  // namespace navoket
