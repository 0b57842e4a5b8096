#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Choice.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/FormControl.h"
#include "platform/ui/FormDesign.h"
#include "platform/ui/FormTimer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TextPane.h"

class QDialog;
class QWidget;

namespace navoket {

// A window built from its form: every control at its designed place and size,
// each widget's object name equal to its control name. A window resolves the
// controls it works with once, when it is built, to typed handles (button,
// label, …); a name the form lacks there is a fault of the program and throws
// std::logic_error at once. The driver and the tests address controls by name
// at run time, with code-page-936 texts. Handlers run on the window thread,
// each to its end.
class Form {
public:
    explicit Form(const FormDesign& design);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const Text& windowName() const { return m_windowName; }
    bool isModal() const { return m_modal; }
    bool isOpen() const { return m_open; }
    // False when closed, or while a modal window opened after this one is open:
    // the window then takes no input, its close box included.
    bool takesInput() const;

    // The controls by their design names (UTF-8, as the forms write them).
    // Throws std::logic_error when the form has no control of that name and kind.
    Button button(std::string_view name);
    Label label(std::string_view name);
    EditBox editBox(std::string_view name);  // an edit box or a password box
    FormTimer timer(std::string_view name);
    Browser browser(std::string_view name);
    Choice choice(std::string_view name);
    Table table(std::string_view name);
    TextPane textPane(std::string_view name);

    // Events of the window; those of controls go to their handles. A creation
    // handler given again replaces the earlier one; every close handler runs,
    // in the order given.
    void onCreated(std::function<void()> handler);
    void onClosed(std::function<void()> handler);

    // Every button, in the order of the form.
    std::vector<Button> buttons();

    // Runs the creation handler, then shows the window and returns.
    void open();
    // Loads the window as a modal dialog without owner: runs the creation
    // handler, then returns only when the window has been closed.
    void loadModal();
    // Closes (destroys) the window at once, as its close box does; its
    // timers stop.
    void close();

    // The window's own properties.
    Text caption() const;
    void setCaption(const Text& caption);
    int height() const;
    void setHeight(int height);

    // Control properties by control name. A name the form lacks, or a
    // property its kind lacks, reads as empty, 0 or false and ignores writes.
    std::optional<ControlKind> controlKind(const Text& control) const;
    Text controlCaption(const Text& control) const;  // labels and buttons
    void setControlCaption(const Text& control, const Text& caption);
    // Edit boxes; text panes (lines joined by CR LF); choices (the chosen
    // item; setting picks the item with that text); tables (read only: the
    // rows, cells joined by a tab, rows by CR LF).
    Text controlText(const Text& control) const;
    void setControlText(const Text& control, const Text& text);
    std::vector<Text> controlChoices(const Text& control) const;  // the items of a choice
    unsigned controlColour(const Text& control) const;            // 0x00BBGGRR
    void setControlColour(const Text& control, unsigned colour);
    bool controlVisible(const Text& control) const;
    void setControlVisible(const Text& control, bool visible);
    bool controlEnabled(const Text& control) const;
    void setControlEnabled(const Text& control, bool enabled);
    int controlHeight(const Text& control) const;
    // Milliseconds; 0 or less stops the timer, the period it already has
    // changes nothing, any other value (re)starts it with that period.
    int timerPeriod(const Text& control) const;
    void setTimerPeriod(const Text& control, int period);
    Text browserAddress(const Text& control) const;
    void setBrowserAddress(const Text& control, const Text& address);
    // Choices and tables. Rows and items count from 0; -1 is none.
    int rowCount(const Text& control) const;
    int currentRow(const Text& control) const;

    // Input as a user gives it; false when the control cannot take it (not
    // there, of another kind, hidden or disabled). click returns when the
    // click handler has returned. typeText types into an edit box, picks the
    // item of a choice with that text, or selects the row of a table with
    // that number (from 1), as a click on it would.
    bool click(const Text& control);
    bool typeText(const Text& control, const Text& text);

    QWidget* window() const;
    QWidget* controlWidget(const Text& control) const;

private:
    FormControl* find(const Text& control);
    const FormControl* find(const Text& control) const;
    FormControl& resolve(std::string_view name, std::initializer_list<ControlKind> kinds);
    void buildControl(const ControlDesign& design);
    void begin();
    void finish();

    Text m_windowName;
    bool m_modal = false;
    bool m_open = false;
    bool m_closed = false;
    std::unique_ptr<QDialog> m_dialog;
    std::map<Text, std::unique_ptr<FormControl>> m_controls;
    std::vector<FormControl*> m_controlOrder;
    std::function<void()> m_onCreated;
    std::vector<std::function<void()>> m_onClosed;
};

}  // namespace navoket
