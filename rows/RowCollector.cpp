#include "rows/RowCollector.h"

#include <array>
#include <string>
#include <utility>

namespace navoket {
namespace {

// Elements that begin and end a line of their own (HTML's block-level and
// line-breaking elements).
bool breaksLine(std::string_view name) {
    static constexpr std::array<std::string_view, 38> names{
        "address", "article", "aside", "blockquote", "br",         "caption", "center", "dd",
        "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure",  "footer", "form",
        "h1",      "h2",      "h3",    "h4",         "h5",         "h6",      "header", "hr",
        "legend",  "li",      "main",  "nav",        "ol",         "option",  "p",      "pre",
        "section", "table",   "tbody", "tfoot",      "thead",      "ul"};
    for (const std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

bool isCell(std::string_view name) {
    return name == "td" || name == "th";
}

bool isSkipped(std::string_view name) {
    return name == "script" || name == "style";
}

// Length of a blank (ASCII white space, no-break space U+00A0, ideographic
// space U+3000) at the front of the UTF-8 text, 0 when none.
std::size_t blankLength(std::string_view utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    switch (byte(0)) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
        case '\v':
            return 1;
        case 0xC2:
            return utf8.size() >= 2 && byte(1) == 0xA0 ? 2 : 0;
        case 0xE3:
            return utf8.size() >= 3 && byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
        default:
            return 0;
    }
}

// The text with every run of blanks made one space, none at either end.
std::string collapsed(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool pendingBlank = false;
    while (!utf8.empty()) {
        if (const std::size_t blank = blankLength(utf8); blank > 0) {
            pendingBlank = !out.empty();
            utf8.remove_prefix(blank);
            continue;
        }
        if (pendingBlank) {
            out += ' ';
            pendingBlank = false;
        }
        out += utf8.front();
        utf8.remove_prefix(1);
    }
    return out;
}

}  // namespace

bool RowCollector::isRowCell(std::string_view name) const {
    return isCell(name) && m_rowDepth == 1 && m_tableDepth == m_rowTableDepth;
}

void RowCollector::startElement(std::string_view name) {
    if (name == "table") {
        ++m_tableDepth;
    }
    if (isSkipped(name)) {
        ++m_skipDepth;
    } else if (name == "tr") {
        if (m_rowDepth == 0) {
            endLine();
            m_rowTableDepth = m_tableDepth;
        } else {
            m_cell += ' ';
        }
        ++m_rowDepth;
    } else if (isRowCell(name)) {
        startCell();
    } else if (m_rowDepth > 0 && (isCell(name) || breaksLine(name))) {
        m_cell += ' ';
    } else if (breaksLine(name)) {
        endLine();
    }
}

void RowCollector::endElement(std::string_view name) {
    if (name == "table" && m_tableDepth > 0) {
        --m_tableDepth;
    }
    if (isSkipped(name)) {
        m_skipDepth = m_skipDepth > 0 ? m_skipDepth - 1 : 0;
    } else if (name == "tr" && m_rowDepth > 0) {
        if (--m_rowDepth == 0) {
            endRow();
        } else {
            m_cell += ' ';
        }
    } else if (isRowCell(name)) {
        endCell();
    } else if (m_rowDepth > 0 && (isCell(name) || breaksLine(name))) {
        m_cell += ' ';
    } else if (breaksLine(name)) {
        endLine();
    }
}

void RowCollector::text(std::string_view utf8) {
    if (m_skipDepth == 0) {
        currentText().append(utf8);
    }
}

void RowCollector::endLine() {
    std::string line = collapsed(m_line);
    m_line.clear();
    if (!line.empty()) {
        m_rows.push_back(std::move(line));
    }
}

// An unclosed cell ends where the next one begins; text between cells (stray
// text in a row) becomes a cell of its own unless it is blank.
void RowCollector::startCell() {
    if (m_cellOpen) {
        m_cells.push_back(collapsed(m_cell));
    } else if (std::string stray = collapsed(m_cell); !stray.empty()) {
        m_cells.push_back(std::move(stray));
    }
    m_cell.clear();
    m_cellOpen = true;
}

// An empty cell stays a cell, so that the cells after it keep their columns.
void RowCollector::endCell() {
    if (m_cellOpen) {
        m_cells.push_back(collapsed(m_cell));
        m_cell.clear();
        m_cellOpen = false;
    }
}

void RowCollector::endRow() {
    if (m_cellOpen) {
        endCell();
    } else if (std::string stray = collapsed(m_cell); !stray.empty()) {
        m_cells.push_back(std::move(stray));
    }
    m_cell.clear();
    std::string row;
    bool hasText = false;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        row += i == 0 ? "" : " | ";
        row += m_cells[i];
        hasText = hasText || !m_cells[i].empty();
    }
    m_cells.clear();
    if (hasText) {
        m_rows.push_back(std::move(row));
    }
}

std::vector<std::string> RowCollector::finish() {
    if (m_rowDepth > 0) {
        m_rowDepth = 0;
        endRow();
    }
    endLine();
    return std::move(m_rows);
}

}  // namespace navoket
