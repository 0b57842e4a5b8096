/*
 * Builds a window (a QDialog) from a FormDesign, turning each ControlDesign into a FormControl
 * that holds its widget or timer, kept by name in a map and, in design order, in a list. Typed
 * handles come through resolve, which throws std::logic_error on a wrong name or kind, while the
 * by-name property calls go through find and fall back to empty, 0, -1 or false. open and
 * loadModal both pass through begin, which marks the window open, registers it, starts timers with
 * a positive period and runs the creation handler. finish, reached from the dialog's finished
 * signal, from loadModal or from close, acts once: it stops timers, unregisters the window and
 * runs the close handlers. m_open and m_closed together let a window open only once.
 */
#include "platform/ui/Form.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/FormDialog.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowRegistry.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

// A window under a modal window opened after it takes no input.
bool blockedByModal(const Form* form) {
    // The open-forms list is in registration order, and begin registers, so only forms after this
    // one can block it. Example: with [main, settings] and settings modal, main is blocked and
    // settings is not. A form not in the list is never blocked here.
    const auto& forms = openForms();
    const auto self = std::find(forms.begin(), forms.end(), form);
    return self != forms.end() &&
           std::any_of(self + 1, forms.end(), [](const Form* later) { return later->isModal(); });
}

// Input as a user gives it reaches a control only while its window takes
// input and the control is shown and enabled.
bool controlTakesInput(const Form& form, const QWidget* widget) {
    // isHidden looks at the widget's own flag only. isEnabledTo is false when the widget or any
    // parent up to the dialog is disabled.
    return form.takesInput() && !widget->isHidden() && widget->isEnabledTo(form.window());
}

}  // namespace

// The dialog has no parent and a fixed size. Controls are built in design order, so m_controlOrder
// follows the form.
Form::Form(const FormDesign& design)
    : m_windowName(ansiText(design.windowName)), m_dialog(std::make_unique<FormDialog>()) {
    m_dialog->setObjectName(toQString(m_windowName));
    m_dialog->setWindowTitle(toQString(ansiText(design.caption)));
    m_dialog->move(design.left, design.top);
    m_dialog->setFixedSize(design.width, design.height);
    for (const ControlDesign& control : design.controls) {
        buildControl(control);
    }
    // finished comes from QDialog::done, which reject and a close box go through. That makes every
    // way of ending the dialog reach finish, and finish guards itself against a second run.
    QObject::connect(m_dialog.get(), &QDialog::finished, [this] { finish(); });
}

Form::~Form() {
    // The window is taken off the list first, so no other form still counts it as an open modal
    // window that blocks it.
    unregisterOpenForm(this);
    // Widgets may still signal while they go (a table's selection when its
    // rows go); the controls outlive them here, their handlers do not run.
    for (auto& [name, control] : m_controls) {
        control->onChange = nullptr;
    }
    // Members are destroyed in reverse order of declaration, so m_controls would go before
    // m_dialog. Resetting the dialog here destroys the widgets while the FormControls their signal
    // lambdas point at still exist. A destroyed form never runs its close handlers.
    m_dialog.reset();
}

void Form::buildControl(const ControlDesign& design) {
    // The lambdas below capture raw. It stays valid after the unique_ptr moves into the map,
    // because the heap object does not move.
    auto control = std::make_unique<FormControl>();
    control->kind = design.kind;
    control->formOpen = &m_open;
    // The name is converted once, and the map key and the widget's object name both come from it.
    // resolve converts the same way before it looks a name up.
    const Text name = ansiText(design.name);
    control->name = name;
    const QString objectName = toQString(name);
    const QString text = toQString(ansiText(design.text));
    FormControl* raw = control.get();
    switch (design.kind) {
        case ControlKind::label: {
            auto* label = new QLabel(text, m_dialog.get());
            // Plain text: program texts such as "<Navoket 验证>" are no markup.
            label->setTextFormat(Qt::PlainText);
            // Like a static control, a label breaks its text into lines only
            // where it has room for a second line; a one-line label whose text
            // runs a pixel or two past its edge keeps it on one line.
            label->setWordWrap(design.height >= 2 * label->fontMetrics().height());
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control->widget = label;
            break;
        }
        case ControlKind::editBox:
        case ControlKind::passwordBox: {
            auto* edit = new QLineEdit(text, m_dialog.get());
            if (design.kind == ControlKind::passwordBox) {
                edit->setEchoMode(QLineEdit::Password);
            }
            control->widget = edit;
            break;
        }
        case ControlKind::button: {
            auto* button = new QPushButton(text, m_dialog.get());
            // A window of the runtime has no default button: Enter in an edit
            // box clicks nothing.
            button->setAutoDefault(false);
            // onClick is checked at click time, so a handler set or replaced after the build is
            // the one that runs.
            QObject::connect(button, &QPushButton::clicked, [raw] {
                if (raw->onClick) {
                    raw->onClick();
                }
            });
            control->widget = button;
            break;
        }
        // A timer gets no widget: the geometry step skips it, and its visible, enabled and colour
        // read false or 0. It is not started here; begin starts it.
        case ControlKind::timer: {
            control->timer = new QTimer(m_dialog.get());
            // Ticks keep to the period as a window timer does; Qt's default
            // coarse timers may slip by 5 % of it.
            control->timer->setTimerType(Qt::PreciseTimer);
            control->timer->setObjectName(objectName);
            control->period = design.timerPeriod;
            QObject::connect(control->timer, &QTimer::timeout, [raw] {
                if (raw->onTick) {
                    raw->onTick();
                }
            });
            break;
        }
        case ControlKind::choice:
        case ControlKind::table:
        case ControlKind::textPane:
            // buildListControl creates and places the widget of a choice, table or text pane and
            // ties its events to the control.
            control->widget = buildListControl(design, *raw, m_dialog.get());
            break;
        case ControlKind::browser: {
            // No page is ever shown in it (it only starts downloads), so it
            // stays an empty, frameless area beneath the controls it overlaps.
            auto* frame = new QFrame(m_dialog.get());
            frame->setFrameShape(QFrame::NoFrame);
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Sent to the bottom of its siblings and passing mouse events through, the frame never
            // takes clicks meant for the controls it overlaps.
            frame->lower();
            control->widget = frame;
            break;
        }
    }
    if (control->widget != nullptr) {
        control->widget->setObjectName(objectName);
        control->widget->setGeometry(design.left, design.top, design.width, design.height);
    }
    // The map sorts by name, so the design order is kept separately for buttons().
    m_controlOrder.push_back(control.get());
    m_controls[name] = std::move(control);
}

FormControl* Form::find(const Text& control) {
    const auto found = m_controls.find(control);
    return found == m_controls.end() ? nullptr : found->second.get();
}

const FormControl* Form::find(const Text& control) const {
    const auto found = m_controls.find(control);
    return found == m_controls.end() ? nullptr : found->second.get();
}

FormControl& Form::resolve(std::string_view name, std::initializer_list<ControlKind> kinds) {
    FormControl* found = find(ansiText(name));
    // A control that exists but has a kind outside the list throws just as a missing name does.
    if (found == nullptr || std::find(kinds.begin(), kinds.end(), found->kind) == kinds.end()) {
        throw std::logic_error("window " + m_windowName + " has no control " + std::string(name) +
                               " of the kind asked for");
    }
    return *found;
}

Button Form::button(std::string_view name) {
    return Button(resolve(name, {ControlKind::button}));
}

Label Form::label(std::string_view name) {
    return Label(resolve(name, {ControlKind::label}));
}

EditBox Form::editBox(std::string_view name) {
    // Both kinds share a QLineEdit, so one handle type serves them.
    return EditBox(resolve(name, {ControlKind::editBox, ControlKind::passwordBox}));
}

FormTimer Form::timer(std::string_view name) {
    return FormTimer(resolve(name, {ControlKind::timer}));
}

Browser Form::browser(std::string_view name) {
    return Browser(resolve(name, {ControlKind::browser}));
}

Choice Form::choice(std::string_view name) {
    return Choice(resolve(name, {ControlKind::choice}));
}

Table Form::table(std::string_view name) {
    return Table(resolve(name, {ControlKind::table}));
}

TextPane Form::textPane(std::string_view name) {
    return TextPane(resolve(name, {ControlKind::textPane}));
}

std::vector<Button> Form::buttons() {
    std::vector<Button> found;
    // This walks m_controlOrder rather than the map, so buttons come in form order and not in name
    // order.
    for (const auto& control : m_controlOrder) {
        if (control->kind == ControlKind::button) {
            found.emplace_back(*control);
        }
    }
    return found;
}

bool Form::takesInput() const {
    // A window that is not open takes no input even when it is still registered.
    return m_open && !blockedByModal(this);
}

void Form::onCreated(std::function<void()> handler) {
    // This is only stored; begin calls it.
    m_onCreated = std::move(handler);
}

void Form::onClosed(std::function<void()> handler) {
    // Close handlers are appended, not replaced; finish runs them all in order.
    m_onClosed.push_back(std::move(handler));
}

// The window exists from here on: it is listed, its timers run (their ticks
// come from the next event loop on), and its creation handler runs.
void Form::begin() {
    // m_open is set before the creation handler runs, so a close inside the handler finds the
    // window open and ends it. Timers start before the handler, but they tick only once the event
    // loop runs.
    m_open = true;
    registerOpenForm(this);
    for (auto& [name, control] : m_controls) {
        if (control->timer != nullptr && control->period > 0) {
            control->timer->start(control->period);
        }
    }
    if (m_onCreated) {
        m_onCreated();
    }
}

void Form::finish() {
    // This guard makes finish run once, whether it is reached through finished, loadModal or
    // close.
    if (!m_open) {
        return;
    }
    m_open = false;
    // m_closed keeps open and loadModal from building the window up again.
    m_closed = true;
    for (auto& [name, control] : m_controls) {
        if (control->timer != nullptr) {
            control->timer->stop();
        }
    }
    unregisterOpenForm(this);
    // Handlers run after the timers stop and after unregistering, so during them the window is no
    // longer open.
    for (const auto& handler : m_onClosed) {
        handler();
    }
}

void Form::open() {
    if (m_open || m_closed) {
        return;
    }
    begin();
    // Example: the creation handler calls close; close finds the dialog not visible and runs done
    // and finish, so m_open is false and show is skipped.
    if (m_open) {
        m_dialog->show();
    }
}

void Form::loadModal() {
    if (m_open || m_closed) {
        return;
    }
    // m_modal is set before begin registers the window, so earlier forms count as blocked from the
    // first moment.
    m_modal = true;
    m_dialog->setWindowModality(Qt::ApplicationModal);
    begin();
    if (m_open) {
        // exec runs a nested event loop until done. Its finished signal has already run finish, so
        // the call after it does nothing then; it matters when exec was skipped.
        m_dialog->exec();
    }
    finish();
}

void Form::close() {
    if (!m_open) {
        return;
    }
    // On a visible dialog, close rejects it, which goes through done and finished to finish, so
    // m_open is false by the next test.
    if (m_dialog->isVisible()) {
        m_dialog->close();
    }
    // A window closed inside its creation handler was never shown.
    if (m_open) {
        m_dialog->done(QDialog::Rejected);
        finish();
    }
}

Text Form::caption() const {
    return fromQString(m_dialog->windowTitle());
}

void Form::setCaption(const Text& caption) {
    m_dialog->setWindowTitle(toQString(caption));
}

int Form::height() const {
    return m_dialog->height();
}

void Form::setHeight(int height) {
    // Negative heights are clamped to 0.
    m_dialog->setFixedHeight(std::max(height, 0));
}

std::optional<ControlKind> Form::controlKind(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? std::nullopt : std::optional<ControlKind>(found->kind);
}

Text Form::controlCaption(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? Text() : found->caption();
}

void Form::setControlCaption(const Text& control, const Text& caption) {
    if (FormControl* found = find(control)) {
        found->setCaption(caption);
    }
}

Text Form::controlText(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? Text() : found->text();
}

void Form::setControlText(const Text& control, const Text& text) {
    if (FormControl* found = find(control)) {
        found->setText(text);
    }
}

std::vector<Text> Form::controlChoices(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? std::vector<Text>() : found->choices();
}

unsigned Form::controlColour(const Text& control) const {
    const FormControl* found = find(control);
    // A missing control reads 0, the same as black.
    return found == nullptr ? 0 : found->colour();
}

void Form::setControlColour(const Text& control, unsigned colour) {
    if (FormControl* found = find(control)) {
        found->setColour(colour);
    }
}

bool Form::controlVisible(const Text& control) const {
    const FormControl* found = find(control);
    return found != nullptr && found->visible();
}

void Form::setControlVisible(const Text& control, bool visible) {
    if (FormControl* found = find(control)) {
        found->setVisible(visible);
    }
}

bool Form::controlEnabled(const Text& control) const {
    const FormControl* found = find(control);
    return found != nullptr && found->enabled();
}

void Form::setControlEnabled(const Text& control, bool enabled) {
    if (FormControl* found = find(control)) {
        found->setEnabled(enabled);
    }
}

int Form::controlHeight(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? 0 : found->height();
}

int Form::timerPeriod(const Text& control) const {
    const FormControl* found = find(control);
    // Controls that are not timers keep period at 0 and read 0.
    return found == nullptr ? 0 : found->period;
}

void Form::setTimerPeriod(const Text& control, int period) {
    if (FormControl* found = find(control)) {
        found->setPeriod(period);
    }
}

Text Form::browserAddress(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? Text() : found->address;
}

void Form::setBrowserAddress(const Text& control, const Text& address) {
    if (FormControl* found = find(control)) {
        found->navigate(address);
    }
}

int Form::rowCount(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? 0 : found->rowCount();
}

int Form::currentRow(const Text& control) const {
    const FormControl* found = find(control);
    // -1 is none, as with a control that has no current row.
    return found == nullptr ? -1 : found->currentRow();
}

bool Form::click(const Text& control) {
    FormControl* found = find(control);
    if (found == nullptr || found->kind != ControlKind::button ||
        !controlTakesInput(*this, found->widget)) {
        return false;
    }
    // The kind test ensures that buildControl made this widget a QPushButton. click emits clicked
    // synchronously, so onClick has returned before this returns true.
    static_cast<QPushButton*>(found->widget)->click();
    return true;
}

bool Form::typeText(const Text& control, const Text& text) {
    FormControl* found = find(control);
    // The null test turns timers away before controlTakesInput dereferences the widget.
    if (found == nullptr || found->widget == nullptr || !controlTakesInput(*this, found->widget)) {
        return false;
    }
    if (found->kind == ControlKind::editBox || found->kind == ControlKind::passwordBox) {
        static_cast<QLineEdit*>(found->widget)->setText(toQString(text));
        return true;
    }
    // Every kind other than an edit box goes to choose, and its result is returned.
    return found->choose(text);
}

QWidget* Form::window() const {
    return m_dialog.get();
}

QWidget* Form::controlWidget(const Text& control) const {
    const FormControl* found = find(control);
    return found == nullptr ? nullptr : found->widget;
}

}  // namespace navoket
