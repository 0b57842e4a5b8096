#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace navoket {

// Turns the events of an HTML parser into readable rows (UTF-8): one row per
// table row, its cells joined by " | "; each other block element (paragraph,
// division, list item, line break, heading, …) a row of its own; blanks
// collapsed, empty rows left out, script and style dropped. A table inside a
// table row adds its text to the cell it sits in. Element names come in lower
// case, as HTML parsers report them.
class RowCollector {
public:
    void startElement(std::string_view name);
    void endElement(std::string_view name);
    void text(std::string_view utf8);
    // The rows so far, the open ones ended.
    std::vector<std::string> finish();

private:
    void endLine();
    void startCell();
    void endCell();
    void endRow();
    std::string& currentText() { return m_rowDepth > 0 ? m_cell : m_line; }
    // A cell of the open row itself, not of a table inside one of its cells.
    bool isRowCell(std::string_view name) const;

    std::vector<std::string> m_rows;
    std::string m_line;  // text outside table rows
    std::vector<std::string> m_cells;
    std::string m_cell;
    bool m_cellOpen = false;
    int m_rowDepth = 0;       // open "tr" elements, nested tables included
    int m_tableDepth = 0;     // open "table" elements
    int m_rowTableDepth = 0;  // m_tableDepth where the open row began
    int m_skipDepth = 0;      // open "script" and "style" elements
};

}  // namespace navoket
