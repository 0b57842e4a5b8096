#pragma once

#include <functional>

#include "platform/Bytes.h"

namespace navoket {

// Shows a desktop notification (code-page-936 texts) through the
// freedesktop notification service on the session bus, without waiting for
// its answer. Without a session bus, or without the service on it, nothing
// shows and nothing is said. Window thread.
void showDesktopNotice(const Text& summary, const Text& body);

// Takes the notices in place of the session bus while it lives (tests, the
// driver), and puts the earlier taker back when it goes.
using DesktopNoticeSink = std::function<void(const Text& summary, const Text& body)>;
class ScopedDesktopNoticeSink {
public:
    explicit ScopedDesktopNoticeSink(DesktopNoticeSink sink);
    ~ScopedDesktopNoticeSink();
    ScopedDesktopNoticeSink(const ScopedDesktopNoticeSink&) = delete;
    ScopedDesktopNoticeSink& operator=(const ScopedDesktopNoticeSink&) = delete;

private:
    DesktopNoticeSink m_previous;
};

}  // namespace navoket
