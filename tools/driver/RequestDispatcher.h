#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tools/driver/CallTable.h"

class QEventLoop;

namespace navoket::driver {

// Runs the requests on the window thread, in the order they arrived, one at a
// time, except that while the innermost running handler waits (in a modal
// window it opened, or for the work off the window thread that it started),
// the next requests run inside that wait, so their replies may come before
// the waiting one's. Work off the window thread that no request waits for
// (a patrol tick, a window's creation) counts as a running handler, as it did
// when it ran on the window thread: requests wait for it. When the input has
// ended and every request has been answered, the event loop is told to end.
class RequestDispatcher {
public:
    struct WindowHooks {
        std::function<int()> modalDepth;            // modal windows open now
        std::function<void()> closeInnermostModal;  // as by its close box
        std::function<int()> workOut;               // window work out now
    };

    explicit RequestDispatcher(WindowHooks hooks);
    ~RequestDispatcher();
    RequestDispatcher(const RequestDispatcher&) = delete;
    RequestDispatcher& operator=(const RequestDispatcher&) = delete;

    // Window thread only.
    void enqueue(std::string line);
    void endOfInput();
    // Runs what may run now, and ends the waits whose condition holds; call
    // it whenever windows open or close and whenever window work ends.
    void schedulePump();

    // For handlers: lets events through until done holds. With letRequestsIn
    // the requests that arrive meanwhile run inside the wait.
    void waitUntil(const std::function<bool()>& done, bool letRequestsIn);

    // The one dispatcher of the process, for the handlers.
    static RequestDispatcher& current();

private:
    struct Running {
        int modalDepth = 0;  // when it started
        int workOut = 0;     // when it started
        bool waitsForWork = false;
    };
    struct Wait {
        QEventLoop* loop = nullptr;
        std::function<bool()> done;
    };

    void pump();
    void endWaitsThatAreDone();
    bool mayRun() const;
    bool innermostIsWaitingInModal() const;
    void run(const std::string& line);
    // The reply's JSON text; empty for a line that holds nothing.
    std::string answer(const std::string& line);
    std::string answerCall(const Json& id, Json& request);

    WindowHooks m_hooks;
    std::deque<std::string> m_queue;
    std::vector<Running> m_running;
    std::vector<Wait> m_waits;
    bool m_inputEnded = false;
    bool m_pumpScheduled = false;
};

// One line on standard output, flushed at once.
void writeReplyLine(const std::string& line);

}  // namespace navoket::driver
