#pragma once

#include <functional>

#include "platform/Bytes.h"

namespace navoket {

// Message-box flags as Windows numbers them; every box has one OK button.
enum MessageBoxFlag : unsigned {
    messageBoxOk = 0x0,
    messageBoxIconExclamation = 0x30,
    messageBoxIconInformation = 0x40,
    messageBoxSystemModal = 0x1000,
    messageBoxTaskModal = 0x2000,
};

// The one way the program shows a message box: no owner window, task-modal
// added unless system-modal is asked for; returns when the box is closed.
// Texts are code-page-936 bytes. details, when not empty, is a longer text
// the box shows on request below its own (for example what changed).
void showMessageBox(const Text& text, const Text& title, unsigned flags, const Text& details = {});

// Who actually shows the box: the window runtime installs a real dialog, tests
// and the driver install a recorder. Gets the final flags (task-modal added)
// and the details ("" when none).
using DetailedMessageBoxPresenter =
    std::function<void(const Text& text, const Text& title, unsigned flags, const Text& details)>;
void setDetailedMessageBoxPresenter(DetailedMessageBoxPresenter presenter);

// A presenter that has no use for the details.
using MessageBoxPresenter =
    std::function<void(const Text& text, const Text& title, unsigned flags)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// Boxes shown on the calling thread while it lives go to redirect, in place
// of the presenter, with their final flags; the earlier redirect comes back
// when it goes. Work off the window thread hands its boxes to the window
// thread so (a damaged history found while recording, say).
class ScopedMessageBoxRedirect {
public:
    explicit ScopedMessageBoxRedirect(DetailedMessageBoxPresenter redirect);
    ~ScopedMessageBoxRedirect();
    ScopedMessageBoxRedirect(const ScopedMessageBoxRedirect&) = delete;
    ScopedMessageBoxRedirect& operator=(const ScopedMessageBoxRedirect&) = delete;

private:
    DetailedMessageBoxPresenter m_previous;
};

}  // namespace navoket
