#include "platform/ui/WindowWork.h"

#include <QMetaObject>
#include <QObject>

#include "platform/MessageBox.h"
#include "platform/StopToken.h"

namespace navoket {
namespace {

struct WorkCount {
    int out = 0;
    std::function<void()> observer;
};

WorkCount& workCount() {
    static WorkCount count;
    return count;
}

void eventWorkEnded() {
    WorkCount& count = workCount();
    --count.out;
    if (count.observer) {
        count.observer();
    }
}

}  // namespace

WindowWork::WindowWork(WorkKind kind) : m_kind(kind), m_receiver(std::make_unique<QObject>()) {}

WindowWork::~WindowWork() {
    cancel();
}

bool WindowWork::launch(ErasedWork work) {
    if (m_busy) {
        return false;
    }
    m_busy = true;
    if (m_kind == WorkKind::eventWork) {
        ++workCount().out;
    }
    const std::uint64_t generation = ++m_generation;
    // The receiver lives on the window thread and goes only after the thread
    // has been joined; calls still queued on it then go with it.
    QObject* receiver = m_receiver.get();
    m_thread = std::jthread(
        [this, receiver, generation, work = std::move(work)](std::stop_token stop) mutable {
            const Post post = [this, receiver, generation](std::function<void()> step) {
                QMetaObject::invokeMethod(
                    receiver,
                    [this, generation, step = std::move(step)] {
                        if (generation == m_generation) {
                            step();
                        }
                    },
                    Qt::QueuedConnection);
            };
            std::function<void()> finish;
            {
                const ScopedStopToken installed(std::move(stop));
                // Boxes are the window thread's: one shown here goes there
                // as a step, and the work goes on.
                const ScopedMessageBoxRedirect boxes([&post](const Text& text, const Text& title,
                                                             unsigned flags, const Text& details) {
                    post([=] { showMessageBox(text, title, flags, details); });
                });
                finish = work(post);
            }
            QMetaObject::invokeMethod(
                receiver,
                [this, generation, finish = std::move(finish)] { complete(generation, finish); },
                Qt::QueuedConnection);
        });
    return true;
}

void WindowWork::complete(std::uint64_t generation, const std::function<void()>& finish) {
    if (generation != m_generation) {
        return;
    }
    // The thread has nothing left to do but return.
    m_thread.join();
    m_busy = false;
    // done may start the next piece of work, which then counts before this
    // one stops counting: an observer never sees the event's work at rest in
    // between. done may also close the window and so end this object.
    const bool counted = m_kind == WorkKind::eventWork;
    finish();
    if (counted) {
        eventWorkEnded();
    }
}

void WindowWork::cancel() {
    ++m_generation;
    if (!m_busy) {
        return;
    }
    m_thread.request_stop();
    m_thread.join();
    m_busy = false;
    if (m_kind == WorkKind::eventWork) {
        eventWorkEnded();
    }
}

int windowWorkOut() {
    return workCount().out;
}

void setWindowWorkObserver(std::function<void()> observer) {
    workCount().observer = std::move(observer);
}

}  // namespace navoket
