#pragma once

#include <functional>
#include <vector>

#include "platform/Bytes.h"
#include "platform/ui/FormDesign.h"

class QTimer;
class QWidget;

namespace navoket {

// One control of a form, as the form and the handles to it reach it: its
// widget (owned by the form's window) and what the runtime keeps beside it.
// Properties a kind lacks read as empty, 0, -1 or false and ignore writes.
struct FormControl {
    Text name;
    ControlKind kind = ControlKind::label;
    QWidget* widget = nullptr;  // null for timers
    QTimer* timer = nullptr;    // timers only
    int period = 0;
    Text address;
    const bool* formOpen = nullptr;  // a timer runs only while its form is open
    std::function<void()> onClick;
    std::function<void()> onTick;
    std::function<void(const Text&)> onNavigate;
    std::function<void()> onChange;  // choices and tables

    Text caption() const;  // labels and buttons
    void setCaption(const Text& caption);
    // Edit boxes; text panes (lines joined by CR LF); choices (the chosen
    // item; setting picks the item with that text); tables (read only: the
    // rows, cells joined by a tab, rows by CR LF).
    Text text() const;
    void setText(const Text& text);
    unsigned colour() const;  // 0x00BBGGRR
    void setColour(unsigned colour);
    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;  // as the window shows it
    void setEnabled(bool enabled);
    int height() const;
    // 0 or less stops the timer, the period it already has changes nothing,
    // any other value (re)starts it.
    void setPeriod(int newPeriod);
    // Sets the address of a browser control and tells its handler.
    void navigate(const Text& newAddress);

    // Choices and tables (FormLists.cpp). Rows and items count from 0; -1 is
    // none.
    std::vector<Text> choices() const;
    void setChoiceItems(const std::vector<Text>& items);
    void setTableRows(std::vector<std::vector<Text>> rows);
    void setTableColumnWidths(const std::vector<int>& widths);
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // As a user picks: the item of a choice with that text, or the row of a
    // table with that number (from 1); false when there is none.
    bool choose(const Text& text);

private:
    // text and setText of choices, tables and text panes.
    Text listText() const;
    void setListText(const Text& text);
};

// Builds the widget of a choice, table or text pane in parent (FormLists.cpp).
QWidget* buildListControl(const ControlDesign& design, FormControl& control, QWidget* parent);

}  // namespace navoket
