#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

class QObject;

namespace navoket {

// What a piece of work is to the window that started it.
enum class WorkKind {
    // Belongs to the event that started it (a click, a timer tick, a window's
    // creation): the event has ended only when its work has. Counted by
    // windowWorkOut.
    eventWork,
    // Runs beside the window and ends whenever it ends (the address lookup,
    // a download). Not counted.
    background,
};

// Runs work off the window thread, one piece at a time, and hands its result
// back on the window thread: the one way the windows wait for the network.
//
// start(work, done) runs work on a thread of its own, with that thread's
// stop token installed (currentStopToken), so that the waits inside it end
// when the work is cancelled. Then done(result) runs on the window thread,
// unless the work was cancelled meanwhile. work may take a Post, through
// which it hands steps to the window thread before done. A message box that
// work shows is such a step: shown on the window thread, while the work goes
// on.
//
// cancel() asks the work to stop, waits for its thread and drops what it
// would still hand over. The destructor cancels: no thread outlives its
// window, so none runs while static objects are destroyed.
//
// Made, used and destroyed on the window thread; only work runs elsewhere.
class WindowWork {
public:
    // Hands a step to the window thread, in order with the others and done;
    // dropped when the work is cancelled. Callable from the work's thread.
    using Post = std::function<void(std::function<void()> step)>;

    explicit WindowWork(WorkKind kind);
    ~WindowWork();
    WindowWork(const WindowWork&) = delete;
    WindowWork& operator=(const WindowWork&) = delete;

    bool busy() const { return m_busy; }

    // Starts nothing and returns false while earlier work is still out.
    template <typename Work, typename Done>
    bool start(Work work, Done done) {
        return launch([work = std::move(work),
                       done = std::move(done)](const Post& post) mutable -> std::function<void()> {
            if constexpr (std::is_void_v<decltype(call(work, post))>) {
                call(work, post);
                return [done = std::move(done)]() mutable { done(); };
            } else {
                auto result = call(work, post);
                return [done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                };
            }
        });
    }

    void cancel();

private:
    // The work, run on its thread, gives what is to run on the window thread.
    using ErasedWork = std::function<std::function<void()>(const Post& post)>;

    template <typename Work>
    static decltype(auto) call(Work& work, const Post& post) {
        if constexpr (std::is_invocable_v<Work&, const Post&>) {
            return work(post);
        } else {
            return work();
        }
    }

    bool launch(ErasedWork work);
    void complete(std::uint64_t generation, const std::function<void()>& finish);

    WorkKind m_kind;
    bool m_busy = false;
    // Counts starts and cancels: what an earlier work hands over is dropped.
    std::uint64_t m_generation = 0;
    std::unique_ptr<QObject> m_receiver;  // on the window thread
    std::jthread m_thread;
};

// How many pieces of event work are out now, in all windows. Window thread.
int windowWorkOut();

// Called on the window thread whenever event work has ended (the driver
// answers a click only once the work it started has ended).
void setWindowWorkObserver(std::function<void()> observer);

}  // namespace navoket
