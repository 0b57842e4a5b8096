#pragma once

#include <stop_token>

namespace navoket {

// The stop token that the blocking waits of the calling thread watch: web
// transfers, mail replies, file reads over HTTP. Work started off the window
// thread installs the token of its own std::stop_source, so that closing a
// window can end a wait at once instead of at its time-out. A thread that
// installed none gets a token that is never stopped.
std::stop_token currentStopToken();

// Installs a token for the calling thread while it lives and puts the earlier
// one back when it goes.
class ScopedStopToken {
public:
    explicit ScopedStopToken(std::stop_token token);
    ~ScopedStopToken();
    ScopedStopToken(const ScopedStopToken&) = delete;
    ScopedStopToken& operator=(const ScopedStopToken&) = delete;

private:
    std::stop_token m_previous;
};

}  // namespace navoket
