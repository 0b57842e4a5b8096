/*
 * Sends every message box to one destination chosen per call: the calling thread's redirect first,
 * then the process-wide presenter, and otherwise a line on standard error. The redirect is
 * thread_local, so a redirect on one thread leaves the boxes of other threads alone.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace navoket {
namespace {

DetailedMessageBoxPresenter& presenter() {
    static DetailedMessageBoxPresenter current;
    return current;
}

thread_local DetailedMessageBoxPresenter threadRedirect;

}  // namespace

// The earlier redirect is saved here and restored by the destructor, so nested redirects unwind in
// reverse order.
ScopedMessageBoxRedirect::ScopedMessageBoxRedirect(DetailedMessageBoxPresenter redirect)
    : m_previous(std::exchange(threadRedirect, std::move(redirect))) {}

ScopedMessageBoxRedirect::~ScopedMessageBoxRedirect() {
    threadRedirect = std::move(m_previous);
}

void setDetailedMessageBoxPresenter(DetailedMessageBoxPresenter newPresenter) {
    presenter() = std::move(newPresenter);
}

void setMessageBoxPresenter(MessageBoxPresenter newPresenter) {
    // An empty function clears the presenter rather than being wrapped, so showMessageBox falls
    // back to standard error instead of calling an empty std::function.
    if (!newPresenter) {
        presenter() = nullptr;
        return;
    }
    presenter() = [shown = std::move(newPresenter)](const Text& text, const Text& title,
                                                    unsigned flags,
                                                    const Text&) { shown(text, title, flags); };
}

void showMessageBox(const Text& text, const Text& title, unsigned flags, const Text& details) {
    // Flags of 0x30 (exclamation) become 0x2030, while 0x1030 stays as given.
    if ((flags & messageBoxSystemModal) == 0) {
        flags |= messageBoxTaskModal;
    }
    if (threadRedirect) {
        threadRedirect(text, title, flags, details);
        return;
    }
    if (presenter()) {
        presenter()(text, title, flags, details);
        return;
    }
    // Without a window runtime there is nobody to ask; leave a trace instead.
    std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), text.c_str());
    if (!details.empty()) {
        std::fprintf(stderr, "%s\n", details.c_str());
    }
}

}  // namespace navoket
