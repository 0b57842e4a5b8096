// The controls that hold several texts: choices, tables and text panes.

#include <functional>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>

#include "platform/TextToInteger.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormControl.h"
#include "platform/ui/TextTableModel.h"
#include "platform/ui/UiText.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

// The design text's lines: the items of a choice, the headers of a table.
std::vector<Text> linesOf(const Text& text) {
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
    QObject::connect(choice, &QComboBox::currentIndexChanged, [onChange] { changed(onChange); });
    return choice;
}

QTableView* buildTable(const Text& headers, QWidget* parent, const ChangeHandler* onChange) {
    auto* table = new QTableView(parent);
    table->setModel(new TextTableModel(linesOf(headers), table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    // Rows of one fixed height: the view never measures thousands of them.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [onChange] { changed(onChange); });
    return table;
}

QPlainTextEdit* buildTextPane(const Text& text, QWidget* parent) {
    auto* pane = new QPlainTextEdit(toQString(text), parent);
    pane->setReadOnly(true);
    return pane;
}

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
    Text text;
    for (const char c : fromQString(pane.toPlainText())) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    return text;
}

TextTableModel* modelOf(QWidget* table) {
    return static_cast<TextTableModel*>(static_cast<QTableView*>(table)->model());
}

}  // namespace

QWidget* Form::buildListControl(const ControlDesign& design, Control* control) {
    const Text text = ansiText(design.text);
    switch (design.kind) {
        case ControlKind::choice:
            return buildChoice(text, m_dialog.get(), &control->onChange);
        case ControlKind::table:
            return buildTable(text, m_dialog.get(), &control->onChange);
        default:
            return buildTextPane(text, m_dialog.get());
    }
}

Text Form::listControlText(const Control& control) {
    switch (control.kind) {
        case ControlKind::choice:
            return fromQString(static_cast<QComboBox*>(control.widget)->currentText());
        case ControlKind::table:
            return tableText(*modelOf(control.widget));
        case ControlKind::textPane:
            return paneText(*static_cast<QPlainTextEdit*>(control.widget));
        default:
            return {};
    }
}

void Form::setListControlText(Control& control, const Text& text) {
    if (control.kind == ControlKind::textPane) {
        Text lines;
        for (const char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        static_cast<QPlainTextEdit*>(control.widget)->setPlainText(toQString(lines));
    } else if (control.kind == ControlKind::choice) {
        chooseInListControl(control, text);
    }
}

bool Form::chooseInListControl(Control& control, const Text& text) {
    if (control.kind == ControlKind::choice) {
        auto* choice = static_cast<QComboBox*>(control.widget);
        const int index = choice->findText(toQString(text), Qt::MatchExactly);
        if (index >= 0) {
            choice->setCurrentIndex(index);
        }
        return index >= 0;
    }
    if (control.kind == ControlKind::table) {
        auto* table = static_cast<QTableView*>(control.widget);
        const int row = textToInteger(text) - 1;
        if (row < 0 || row >= table->model()->rowCount()) {
            return false;
        }
        table->selectRow(row);
        return true;
    }
    return false;
}

void Form::setChoiceItems(const Text& control, const std::vector<Text>& items) {
    Control* found = find(control);
    if (found == nullptr || found->kind != ControlKind::choice) {
        return;
    }
    auto* choice = static_cast<QComboBox*>(found->widget);
    choice->clear();
    for (const Text& item : items) {
        choice->addItem(toQString(item));
    }
}

void Form::setTableRows(const Text& control, std::vector<std::vector<Text>> rows) {
    Control* found = find(control);
    if (found != nullptr && found->kind == ControlKind::table) {
        modelOf(found->widget)->setRows(std::move(rows));
    }
}

void Form::setTableColumnWidths(const Text& control, const std::vector<int>& widths) {
    Control* found = find(control);
    if (found == nullptr || found->kind != ControlKind::table) {
        return;
    }
    auto* table = static_cast<QTableView*>(found->widget);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        table->setColumnWidth(static_cast<int>(column), widths[column]);
    }
}

std::vector<Text> Form::controlChoices(const Text& control) const {
    const Control* found = find(control);
    std::vector<Text> items;
    if (found != nullptr && found->kind == ControlKind::choice) {
        const auto* choice = static_cast<QComboBox*>(found->widget);
        for (int i = 0; i < choice->count(); ++i) {
            items.push_back(fromQString(choice->itemText(i)));
        }
    }
    return items;
}

int Form::rowCount(const Text& control) const {
    const Control* found = find(control);
    if (found == nullptr) {
        return 0;
    }
    if (found->kind == ControlKind::choice) {
        return static_cast<QComboBox*>(found->widget)->count();
    }
    return found->kind == ControlKind::table ? modelOf(found->widget)->rowCount() : 0;
}

int Form::currentRow(const Text& control) const {
    const Control* found = find(control);
    if (found == nullptr) {
        return -1;
    }
    if (found->kind == ControlKind::choice) {
        return static_cast<QComboBox*>(found->widget)->currentIndex();
    }
    if (found->kind == ControlKind::table) {
        const QModelIndex current = static_cast<QTableView*>(found->widget)->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    return -1;
}

void Form::setCurrentRow(const Text& control, int row) {
    Control* found = find(control);
    if (found == nullptr) {
        return;
    }
    if (found->kind == ControlKind::choice) {
        static_cast<QComboBox*>(found->widget)->setCurrentIndex(row);
    } else if (found->kind == ControlKind::table) {
        auto* table = static_cast<QTableView*>(found->widget);
        if (row < 0) {
            table->clearSelection();
            table->setCurrentIndex({});
        } else {
            table->selectRow(row);
        }
    }
}

}  // namespace navoket
