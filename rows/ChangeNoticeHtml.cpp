/*
 * Assembles a complete HTML change notice: a head with the title, a paragraph with the notice
 * text, then either a three-column table of row changes or one paragraph standing in for them.
 * changesTable writes a header row, then one tableRow per change. A changed row goes through
 * markedRow, which splits both sides on " | " and marks the cells that differ at the same
 * position. Every piece of outside text passes through escaped before it joins the markup.
 */
#include "rows/ChangeNoticeHtml.h"

#include <libxml/entities.h>
#include <libxml/xmlmemory.h>

#include <cstddef>
#include <memory>

#include "text/CodePageText.h"

namespace navoket {
namespace {

// Code-page-936 trail bytes are 0x40 and above, so none of them is mistaken
// for one of the ASCII characters that libxml2 escapes.
Text escaped(const Text& text) {
    // Lets unique_ptr release the libxml2-allocated buffer with xmlFree rather than delete.
    struct XmlFree {
        void operator()(xmlChar* chars) const { xmlFree(chars); }
    };
    const std::unique_ptr<xmlChar, XmlFree> out(
        xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(text.c_str())));
    // A null result becomes an empty text, because building a std::string from a null pointer is
    // undefined.
    return out ? Text(reinterpret_cast<const char*>(out.get())) : Text();
}

const Text cellSeparator = " | ";

// Yields at least one cell: "A | B" gives {"A", "B"}, a row without the separator gives itself,
// and an empty row gives one empty cell.
std::vector<Text> cellsOf(const Text& row) {
    std::vector<Text> cells;
    std::size_t from = 0;
    for (std::size_t at = row.find(cellSeparator); at != Text::npos;
         at = row.find(cellSeparator, from)) {
        cells.push_back(row.substr(from, at - from));
        from = at + cellSeparator.size();
    }
    cells.push_back(row.substr(from));
    return cells;
}

// A row's cells joined again, those that differ from the other side's cell
// at the same place marked.
Text markedRow(const Text& row, const Text& other) {
    const std::vector<Text> cells = cellsOf(row);
    const std::vector<Text> otherCells = cellsOf(other);
    Text html;
    // Cells past the other side's count are always marked: "X | 1" against "X | 2 | 3" marks "1"
    // on the before side and "2" and "3" on the after side.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            html += escaped(cellSeparator);
        }
        const bool same = i < otherCells.size() && otherCells[i] == cells[i];
        html += same ? escaped(cells[i]) : "<mark>" + escaped(cells[i]) + "</mark>";
    }
    return html;
}

Text cell(const char* colour, const Text& html) {
    return Text("<td style=\"background:") + colour + "\">" + html + "</td>";
}

// A removed row fills only the before column, with strikeout; an added row fills only the after
// column; a changed row fills both, each side marked against the other.
Text tableRow(const RowChange& change) {
    switch (change.kind) {
        case RowChangeKind::removed:
            return "<tr><td>-</td>" + cell("#fdd", "<del>" + escaped(change.before) + "</del>") +
                   "<td></td></tr>";
        case RowChangeKind::added:
            return "<tr><td>+</td><td></td>" + cell("#dfd", escaped(change.after)) + "</tr>";
        case RowChangeKind::changed:
            return "<tr><td>~</td>" + cell("#ffd", markedRow(change.before, change.after)) +
                   cell("#ffd", markedRow(change.after, change.before)) + "</tr>";
    }
    // Reached only by a value outside the enumerators, which gives an empty row.
    return {};
}

Text changesTable(const std::vector<RowChange>& changes) {
    Text html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><th></th><th>" +
                ansiText("之前") + "</th><th>" + ansiText("之后") + "</th></tr>\r\n";
    for (const RowChange& change : changes) {
        html += tableRow(change) + "\r\n";
    }
    return html + "</table>\r\n";
}

}  // namespace

Text changeNoticeHtml(const Text& title, const Text& text,
                      const std::optional<std::vector<RowChange>>& changes,
                      const Text& lineWithoutRows) {
    // The meta charset tells the reader how to decode the code-page-936 bytes of every text
    // written below.
    Text html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"gb2312\"><title>" + escaped(title) +
                "</title></head>\r\n<body>\r\n<p>" + escaped(text) + "</p>\r\n";
    // A missing list and an empty list both fall back to lineWithoutRows.
    if (changes && !changes->empty()) {
        html += changesTable(*changes);
    } else {
        html += "<p>" + escaped(lineWithoutRows) + "</p>\r\n";
    }
    return html + "</body></html>\r\n";
}

}  // namespace navoket
