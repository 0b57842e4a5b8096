// The controls that hold several texts: choices, tables and text panes.

#include <functional>
#include <vector>

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>

#include "platform/TextToInteger.h"
#include "platform/ui/FormControl.h"
#include "platform/ui/TextTableModel.h"
#include "platform/ui/UiText.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

// The design text's lines: the items of a choice, the headers of a table.
std::vector<Text> linesOf(const Text& text) {
    // Only LF splits lines, so a CR before it stays at the end of its line. Empty text gives no
    // lines, and a trailing LF gives a final empty line: "a\nb\n" gives "a", "b" and "".
    std::vector<Text> lines;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == Text::npos ? Text::npos : end - start));
        if (end == Text::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// The handler that a change calls: the control's, which the window may set
// or replace at any time.
using ChangeHandler = std::function<void()>;

// The control's handler is reached through a pointer, so each signal calls whatever handler the
// window has set by then, and an empty handler does nothing. The FormControl must outlive its
// widget.
void changed(const ChangeHandler* handler) {
    if (*handler) {
        (*handler)();
    }
}

QComboBox* buildChoice(const Text& items, QWidget* parent, const ChangeHandler* onChange) {
    auto* choice = new QComboBox(parent);
    for (const Text& item : linesOf(items)) {
        choice->addItem(toQString(item));
    }
    // The connection comes after the items are added, so filling the choice here calls no handler.
    // Later setCurrentIndex, choose, clear and addItem calls that move the current index do call
    // it.
    QObject::connect(choice, &QComboBox::currentIndexChanged, [onChange] { changed(onChange); });
    return choice;
}

QTableView* buildTable(const Text& headers, QWidget* parent, const ChangeHandler* onChange) {
    auto* table = new QTableView(parent);
    // The model is parented to the view and goes with it. Its column count is the number of header
    // lines.
    table->setModel(new TextTableModel(linesOf(headers), table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    // Rows of one fixed height: the view never measures thousands of them.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed height of the font's height plus 6 pixels, so no row is sized from its contents.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    // currentRowChanged comes from the selection model, so selectRow from the program calls the
    // handler as well as the user's clicks do.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [onChange] { changed(onChange); });
    return table;
}

QPlainTextEdit* buildTextPane(const Text& text, QWidget* parent) {
    auto* pane = new QPlainTextEdit(toQString(text), parent);
    pane->setReadOnly(true);
    return pane;
}

// Cells are joined by tabs and rows by CR LF: rows {"a","b"} and {"c"} give "a\tb\r\nc". The
// separator is added only once the text is non-empty, so leading rows with no cells add nothing.
Text tableText(const TextTableModel& model) {
    Text text;
    for (const auto& row : model.rows()) {
        if (!text.empty()) {
            text += "\r\n";
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += (i == 0 ? "" : "\t") + row[i];
        }
    }
    return text;
}

// A pane keeps its lines apart with LF; the program's texts use CR LF.
Text paneText(const QPlainTextEdit& pane) {
    // Every LF becomes CR LF: "a\nb" gives "a\r\nb".
    Text text;
    for (const char c : fromQString(pane.toPlainText())) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    return text;
}

// Valid only for a widget made by buildTable, whose model is a TextTableModel.
TextTableModel* modelOf(QWidget* table) {
    return static_cast<TextTableModel*>(static_cast<QTableView*>(table)->model());
}

}  // namespace

// The design text goes through ansiText first. Any kind but choice and table gets a read-only text
// pane, which has no change handler.
QWidget* buildListControl(const ControlDesign& design, FormControl& control, QWidget* parent) {
    const Text text = ansiText(design.text);
    switch (design.kind) {
        case ControlKind::choice:
            return buildChoice(text, parent, &control.onChange);
        case ControlKind::table:
            return buildTable(text, parent, &control.onChange);
        default:
            return buildTextPane(text, parent);
    }
}

// A choice gives its current item's text, which is empty when none is current. A table gives all
// its rows in tableText's form, and a pane gives CR LF lines.
Text FormControl::listText() const {
    switch (kind) {
        case ControlKind::choice:
            return fromQString(static_cast<QComboBox*>(widget)->currentText());
        case ControlKind::table:
            return tableText(*modelOf(widget));
        case ControlKind::textPane:
            return paneText(*static_cast<QPlainTextEdit*>(widget));
        default:
            return {};
    }
}

// Every CR is dropped so the pane holds LF lines, the reverse of paneText. A choice selects the
// item matching the text, and any other kind ignores the call.
void FormControl::setListText(const Text& text) {
    if (kind == ControlKind::textPane) {
        Text lines;
        for (const char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        static_cast<QPlainTextEdit*>(widget)->setPlainText(toQString(lines));
    } else if (kind == ControlKind::choice) {
        choose(text);
    }
}

// A choice needs an exact match; with none its current item stays as it was and the result is
// false. A table reads the text as a row number counted from 1.
bool FormControl::choose(const Text& text) {
    if (kind == ControlKind::choice) {
        auto* choice = static_cast<QComboBox*>(widget);
        const int index = choice->findText(toQString(text), Qt::MatchExactly);
        if (index >= 0) {
            choice->setCurrentIndex(index);
        }
        return index >= 0;
    }
    if (kind == ControlKind::table) {
        auto* table = static_cast<QTableView*>(widget);
        // "3" selects row index 2. "0" gives -1 and any number past the last row is out of range;
        // both return false and change nothing.
        const int row = textToInteger(text) - 1;
        if (row < 0 || row >= table->model()->rowCount()) {
            return false;
        }
        table->selectRow(row);
        return true;
    }
    return false;
}

void FormControl::setChoiceItems(const std::vector<Text>& items) {
    if (kind != ControlKind::choice) {
        return;
    }
    auto* choice = static_cast<QComboBox*>(widget);
    // clear moves the current index to -1 and the first new item moves it to 0, so the change
    // handler may run twice here.
    choice->clear();
    for (const Text& item : items) {
        choice->addItem(toQString(item));
    }
}

void FormControl::setTableRows(std::vector<std::vector<Text>> rows) {
    if (kind == ControlKind::table) {
        // The rows are moved into the model, which resets and redraws.
        modelOf(widget)->setRows(std::move(rows));
    }
}

void FormControl::setTableColumnWidths(const std::vector<int>& widths) {
    if (kind != ControlKind::table) {
        return;
    }
    auto* table = static_cast<QTableView*>(widget);
    // Width i goes to column i, and columns past the list keep their widths.
    for (std::size_t column = 0; column < widths.size(); ++column) {
        table->setColumnWidth(static_cast<int>(column), widths[column]);
    }
}

std::vector<Text> FormControl::choices() const {
    std::vector<Text> items;
    if (kind == ControlKind::choice) {
        const auto* choice = static_cast<QComboBox*>(widget);
        for (int i = 0; i < choice->count(); ++i) {
            items.push_back(fromQString(choice->itemText(i)));
        }
    }
    return items;
}

// A choice counts its items, a table its rows, and every other kind gives 0.
int FormControl::rowCount() const {
    if (kind == ControlKind::choice) {
        return static_cast<QComboBox*>(widget)->count();
    }
    return kind == ControlKind::table ? modelOf(widget)->rowCount() : 0;
}

int FormControl::currentRow() const {
    if (kind == ControlKind::choice) {
        return static_cast<QComboBox*>(widget)->currentIndex();
    }
    if (kind == ControlKind::table) {
        const QModelIndex current = static_cast<QTableView*>(widget)->currentIndex();
        // -1 when the view has no current index, as after setCurrentRow(-1).
        return current.isValid() ? current.row() : -1;
    }
    return -1;
}

void FormControl::setCurrentRow(int row) {
    if (kind == ControlKind::choice) {
        static_cast<QComboBox*>(widget)->setCurrentIndex(row);
    } else if (kind == ControlKind::table) {
        auto* table = static_cast<QTableView*>(widget);
        // A negative row clears both the selection and the current index, so currentRow gives -1
        // afterwards.
        if (row < 0) {
            table->clearSelection();
            table->setCurrentIndex({});
        } else {
            table->selectRow(row);
        }
    }
}

}  // namespace navoket
