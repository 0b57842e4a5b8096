/*
 * Tests WindowWork and FormWork. Work runs on a thread of its own, and its posted steps, then its
 * result, reach the window thread in order. Cancelling or destroying the owner stops a waiting
 * thread through its stop token and drops what it handed back. One object runs one work at a time.
 * Only event work counts in windowWorkOut and reaches the observer. FormWork disables the form's
 * buttons, except those kept usable, and shows a busy cursor while it runs; closing the form
 * cancels it. Gate stands in for a blocking wait that ends on either letGo or a stop request.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QtTest>

#include "platform/StopToken.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormWork.h"
#include "platform/ui/WindowWork.h"
#include "tests/support/GuiTestSupport.h"

using navoket::Form;
using navoket::FormDesign;
using navoket::FormWork;
using navoket::WindowWork;
using navoket::WorkKind;
using navoket::test::cp;

namespace {

// Work that waits until it is let go or its thread is asked to stop, as a
// network wait does.
class Gate {
public:
    // True when let go, false when stopped.
    bool wait() {
        // Setting m_waiting under the lock lets a test that polls waiting() know the thread has
        // reached the wait before it cancels or closes.
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        // The stop-token overload wakes on a stop request and returns the predicate's value: true
        // if let go, false if stopped first.
        return m_open.wait(lock, navoket::currentStopToken(), [this] { return m_let; });
    }
    void letGo() {
        const std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so that a waiter cannot check it and then sleep through
        // the notify.
        m_let = true;
        m_open.notify_all();
    }
    bool waiting() {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_open;
    bool m_let = false;
    bool m_waiting = false;
};

// go is disabled during work, stop is kept usable, and off is already disabled and must stay so.
// The edit box shows that typing is not blocked.
FormDesign busyDesign() {
    using enum navoket::ControlKind;
    return {"busy",
            "忙",
            10,
            20,
            300,
            200,
            {
                {"go", button, 5, 5, 80, 30, "开始"},
                {"stop", button, 5, 40, 80, 30, "停止"},
                {"off", button, 5, 75, 80, 30, "关"},
                {"name", editBox, 100, 5, 100, 21, ""},
            }};
}

}  // namespace

class WindowWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultAndStepsArriveOnTheWindowThreadInOrder();
    void cancelStopsTheWaitAndDropsTheResult();
    void destroyingTheOwnerEndsTheWork();
    void oneWorkAtATime();
    void eventWorkIsCountedBackgroundWorkIsNot();
    void nextWorkStartedInDoneKeepsTheCount();
    void busyWindowDisablesButtonsButThoseKept();
    void closingTheWindowCancelsItsWork();
};

void WindowWorkTest::resultAndStepsArriveOnTheWindowThreadInOrder() {
    WindowWork work(WorkKind::eventWork);
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<int> seen;
    std::thread::id workThread;
    bool onWindowThread = true;
    QVERIFY(work.start(
        [&](const WindowWork::Post& post) {
            workThread = std::this_thread::get_id();
            // Posts run on the window thread in the order posted and before the result handler, so
            // seen ends as 1, 2, 3.
            post([&] {
                onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
                seen.push_back(1);
            });
            post([&] { seen.push_back(2); });
            return 3;
        },
        [&](int result) {
            onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
            seen.push_back(result);
        }));
    // start returns with the work busy. busy clears only after the result handler has run, which
    // QTRY allows by spinning the event loop.
    QVERIFY(work.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!work.busy(), 5000);
    QCOMPARE(seen, (std::vector<int>{1, 2, 3}));
    QVERIFY(onWindowThread);
    QVERIFY(workThread != windowThread);
}

void WindowWorkTest::cancelStopsTheWaitAndDropsTheResult() {
    WindowWork work(WorkKind::eventWork);
    Gate gate;
    bool done = false;
    std::atomic<bool> sawStop{false};
    QVERIFY(
        work.start([&] { sawStop = !gate.wait() && navoket::currentStopToken().stop_requested(); },
                   [&] { done = true; }));
    // Cancel is timed only once the thread is inside the wait, so what is measured is the stopping
    // of a real wait.
    QTRY_VERIFY_WITH_TIMEOUT(gate.waiting(), 5000);
    QElapsedTimer cancelling;
    cancelling.start();
    work.cancel();
    QVERIFY(cancelling.elapsed() < 1000);
    // sawStop is already true when cancel returns, so cancel waits for the thread to finish. That
    // is also why the reads here need no polling.
    QVERIFY(sawStop);
    QVERIFY(!work.busy());
    // What the thread handed over before it ended is dropped.
    QCoreApplication::processEvents();
    QVERIFY(!done);
    // Cancelled event work no longer counts as out.
    QCOMPARE(navoket::windowWorkOut(), 0);
    // The same object takes the next work.
    QVERIFY(work.start([] { return 7; }, [&](int) { done = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
}

void WindowWorkTest::destroyingTheOwnerEndsTheWork() {
    Gate gate;
    std::atomic<bool> ended{false};
    {
        // This is background work, so the count is untouched. Leaving the block destroys the
        // WindowWork while its thread is still inside gate.wait.
        WindowWork work(WorkKind::background);
        QVERIFY(work.start(
            [&] {
                gate.wait();
                ended = true;
            },
            [] {}));
        QTRY_VERIFY_WITH_TIMEOUT(gate.waiting(), 5000);
    }
    // The gate is never let go, so ended being true after the destructor shows that destruction
    // stopped the wait and waited for the thread.
    QVERIFY(ended);
}

void WindowWorkTest::oneWorkAtATime() {
    WindowWork work(WorkKind::eventWork);
    Gate gate;
    int runs = 0;
    QVERIFY(work.start([&] { gate.wait(); }, [&] { ++runs; }));
    // A second start while busy returns false and its handler never runs, so runs ends at 1, not
    // 11.
    QVERIFY(!work.start([] {}, [&] { runs += 10; }));
    gate.letGo();
    QTRY_VERIFY_WITH_TIMEOUT(!work.busy(), 5000);
    QCOMPARE(runs, 1);
}

void WindowWorkTest::eventWorkIsCountedBackgroundWorkIsNot() {
    int observed = 0;
    navoket::setWindowWorkObserver([&] { ++observed; });
    Gate eventGate;
    Gate backgroundGate;
    WindowWork event(WorkKind::eventWork);
    WindowWork background(WorkKind::background);
    QVERIFY(event.start([&] { eventGate.wait(); }, [] {}));
    QVERIFY(background.start([&] { backgroundGate.wait(); }, [] {}));
    // With both works running, only the event work counts.
    QCOMPARE(navoket::windowWorkOut(), 1);
    eventGate.letGo();
    QTRY_COMPARE_WITH_TIMEOUT(navoket::windowWorkOut(), 0, 5000);
    // The observer fired once, when the event work finished; the background work's finish adds
    // nothing.
    QCOMPARE(observed, 1);
    QVERIFY(background.busy());
    backgroundGate.letGo();
    QTRY_VERIFY_WITH_TIMEOUT(!background.busy(), 5000);
    QCOMPARE(observed, 1);
    navoket::setWindowWorkObserver({});
}

// A sequence of steps (connect, box, send, box) is one event to whoever
// waits for the event's work: the count never falls to zero in between.
void WindowWorkTest::nextWorkStartedInDoneKeepsTheCount() {
    std::vector<int> countsSeen;
    navoket::setWindowWorkObserver([&] { countsSeen.push_back(navoket::windowWorkOut()); });
    WindowWork work(WorkKind::eventWork);
    bool second = false;
    // Starting again from inside the result handler must succeed, so the object is no longer busy
    // by the time that handler runs.
    QVERIFY(work.start([] { return 1; },
                       [&](int) { QVERIFY(work.start([] {}, [&] { second = true; })); }));
    QTRY_VERIFY_WITH_TIMEOUT(second, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(navoket::windowWorkOut(), 0, 5000);
    // The observer runs after each event work finishes. When the first finishes, the second,
    // started in its handler, already counts, so the observer sees 1 and never an early 0. After
    // the second it sees 0.
    QCOMPARE(countsSeen, (std::vector<int>{1, 0}));
    navoket::setWindowWorkObserver({});
}

void WindowWorkTest::busyWindowDisablesButtonsButThoseKept() {
    Form form(busyDesign());
    form.open();
    FormWork work(form);
    // stop is exempt from disabling. off is disabled beforehand and is still disabled afterwards,
    // which shows that each button's earlier state is restored rather than every button being
    // enabled.
    work.keepUsable(form.button("stop"));
    form.setControlEnabled("off", false);
    Gate gate;
    bool done = false;
    QVERIFY(work.run([&] { gate.wait(); },
                     [&] {
                         // The buttons are back before done runs, so done may change them.
                         QVERIFY(form.controlEnabled("go"));
                         form.setControlEnabled("stop", false);
                         done = true;
                     }));
    QVERIFY(!form.controlEnabled("go"));
    QVERIFY(form.controlEnabled("stop"));
    QVERIFY(!form.controlEnabled("off"));
    QCOMPARE(form.window()->cursor().shape(), Qt::BusyCursor);
    QVERIFY(!form.click("go"));
    // Edit boxes are left enabled, so typing still works while the form is busy.
    QVERIFY(form.typeText("name", "typed"));
    // FormWork likewise refuses a second run while one is going.
    QVERIFY(!work.run([] {}, [] {}));
    gate.letGo();
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(form.controlEnabled("go"));
    // stop is disabled here by the result handler itself, which ran after the buttons were
    // restored.
    QVERIFY(!form.controlEnabled("stop"));
    QVERIFY(!form.controlEnabled("off"));
    QCOMPARE(form.window()->cursor().shape(), Qt::ArrowCursor);
}

void WindowWorkTest::closingTheWindowCancelsItsWork() {
    Form form(busyDesign());
    form.open();
    FormWork work(form);
    Gate gate;
    std::atomic<bool> stopped{false};
    bool done = false;
    QVERIFY(work.run([&] { stopped = !gate.wait(); }, [&] { done = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(gate.waiting(), 5000);
    QElapsedTimer closing;
    closing.start();
    // Closing must end the work within a second, through a stop request rather than letGo, and the
    // result handler must not run afterwards.
    form.close();
    QVERIFY(closing.elapsed() < 1000);
    QVERIFY(stopped);
    QVERIFY(!work.busy());
    QCoreApplication::processEvents();
    QVERIFY(!done);
}

QTEST_MAIN(WindowWorkTest)
#include "WindowWork_qtest.moc"
