/*
 * Implements the FormControl properties that depend on the kind: captions of labels and buttons,
 * the text of edit boxes (other kinds go to the list helpers), the text colour through the palette
 * role that kind paints text with, visibility, the enabled state, height, the timer period and the
 * browser address. Colours are packed as 0x00BBGGRR. The null-widget tests cover timers, which
 * have no widget.
 */
#include "platform/ui/FormControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/UiText.h"

namespace navoket {
namespace {

QColor colourFromValue(unsigned value) {
    // Example: 0x00112233 gives red 0x33, green 0x22, blue 0x11.
    return QColor(static_cast<int>(value & 0xFFU), static_cast<int>((value >> 8U) & 0xFFU),
                  static_cast<int>((value >> 16U) & 0xFFU));
}

unsigned valueFromColour(const QColor& colour) {
    // This inverts colourFromValue; alpha is dropped.
    return static_cast<unsigned>(colour.red()) | (static_cast<unsigned>(colour.green()) << 8U) |
           (static_cast<unsigned>(colour.blue()) << 16U);
}

// The palette role that colours a control's text.
QPalette::ColorRole textRole(ControlKind kind) {
    // A colour set and then read back goes through the same role, so the value comes back
    // unchanged.
    switch (kind) {
        case ControlKind::editBox:
        case ControlKind::passwordBox:
            return QPalette::Text;
        case ControlKind::button:
        case ControlKind::choice:
            return QPalette::ButtonText;
        default:
            return QPalette::WindowText;
    }
}

bool isEditBox(ControlKind kind) {
    return kind == ControlKind::editBox || kind == ControlKind::passwordBox;
}

}  // namespace

Text FormControl::caption() const {
    // The kind tells the widget's class, as buildControl chose it; any other kind gives empty
    // text.
    if (kind == ControlKind::label) {
        return fromQString(static_cast<QLabel*>(widget)->text());
    }
    if (kind == ControlKind::button) {
        return fromQString(static_cast<QPushButton*>(widget)->text());
    }
    return {};
}

void FormControl::setCaption(const Text& newCaption) {
    if (kind == ControlKind::label) {
        static_cast<QLabel*>(widget)->setText(toQString(newCaption));
    } else if (kind == ControlKind::button) {
        static_cast<QPushButton*>(widget)->setText(toQString(newCaption));
    }
}

Text FormControl::text() const {
    return isEditBox(kind) ? fromQString(static_cast<QLineEdit*>(widget)->text()) : listText();
}

void FormControl::setText(const Text& newText) {
    if (isEditBox(kind)) {
        static_cast<QLineEdit*>(widget)->setText(toQString(newText));
    } else {
        setListText(newText);
    }
}

unsigned FormControl::colour() const {
    return widget == nullptr ? 0 : valueFromColour(widget->palette().color(textRole(kind)));
}

void FormControl::setColour(unsigned newColour) {
    if (widget == nullptr) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(textRole(kind), colourFromValue(newColour));
    widget->setPalette(palette);
}

bool FormControl::visible() const {
    // Only the widget's own hidden flag counts, so a control on a window that is not shown can
    // read as visible.
    return widget != nullptr && !widget->isHidden();
}

void FormControl::setVisible(bool shown) {
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

bool FormControl::enabled() const {
    // False when the widget or any parent up to its window is disabled.
    return widget != nullptr && widget->isEnabledTo(widget->window());
}

void FormControl::setEnabled(bool on) {
    if (widget != nullptr) {
        widget->setEnabled(on);
    }
}

int FormControl::height() const {
    return widget == nullptr ? 0 : widget->height();
}

void FormControl::setPeriod(int newPeriod) {
    // Example: with period 500, setting 500 does nothing; setting 0 stops the timer; setting 200
    // while the form is closed only stores it, and begin starts it later.
    if (timer == nullptr || newPeriod == period) {
        return;
    }
    period = newPeriod;
    // Stopping before the start makes a changed period begin a fresh countdown.
    timer->stop();
    if (period > 0 && formOpen != nullptr && *formOpen) {
        timer->start(period);
    }
}

void FormControl::navigate(const Text& newAddress) {
    if (kind != ControlKind::browser) {
        return;
    }
    // The address is stored before the handler runs, so the handler reads the new one.
    address = newAddress;
    if (onNavigate) {
        onNavigate(newAddress);
    }
}

}  // namespace navoket
