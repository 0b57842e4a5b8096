#pragma once

#include <optional>
#include <stop_token>

namespace navoket {

// A descriptor that turns readable once a stop is requested on a token, so
// that poll() can watch it beside the sockets it waits on and a stop ends
// the wait at once instead of at its time-out.
class StopSignal {
public:
    explicit StopSignal(std::stop_token token);
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // -1 when the token can never be stopped (poll() skips a negative one).
    int descriptor() const { return m_descriptor; }
    bool requested() const { return m_token.stop_requested(); }

private:
    struct Notify {
        int descriptor;
        void operator()() const;
    };

    std::stop_token m_token;
    int m_descriptor = -1;
    std::optional<std::stop_callback<Notify>> m_callback;
};

}  // namespace navoket
