// The longest stall of the window thread while the windows wait for the
// network: a probe timestamps the event loop (a 1 ms timer; the largest gap
// between two of its ticks is the longest time the thread did not get back to
// its loop). The same probe with no work is the reference, in the same run.
// Offscreen platform; the schedule site is a silent loopback listener or the
// schedule-site stand-in.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "platform/DriveC.h"
#include "platform/MessageBox.h"
#include "platform/ui/WindowRuntime.h"
#include "platform/ui/WindowWork.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"
#include "watch/ManualCheck.h"
#include "watch/ui/PatrolWindow.h"

namespace navoket {
namespace {

// Ticks every millisecond and keeps the largest gap between two ticks.
class LoopProbe {
public:
    LoopProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_timer.start(1);
        restart();
    }
    void restart() {
        m_longest = 0;
        m_sinceLast.restart();
    }
    // The longest gap so far, the one still open included.
    double longestMs() const {
        return static_cast<double>(std::max(m_longest, m_sinceLast.elapsed()));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

// Lets the event loop run until done holds or the bound has passed.
bool runUntil(const std::function<bool()>& done, int boundMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > boundMs) {
            return false;
        }
        // The probe's ticks wake the wait at least once a millisecond.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool workEnded() {
    return windowWorkOut() == 0;
}

// Takes connections on loopback and reads them, never answering.
class SilentSite {
public:
    SilentSite() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~SilentSite() {
        m_thread = {};
        for (const int connection : m_connections) {
            close(connection);
        }
        close(m_listener);
    }
    SilentSite(const SilentSite&) = delete;
    SilentSite& operator=(const SilentSite&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    void serve(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd entry{m_listener, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0) {
                const int connection = accept(m_listener, nullptr, nullptr);
                if (connection >= 0) {
                    m_connections.push_back(connection);
                }
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_connections;
    std::jthread m_thread;
};

// The schedule-site stand-in of the source tree; its first output line is
// its port.
class StandInSite {
public:
    StandInSite() {
        const auto script =
            std::filesystem::path(NAVOKET_SOURCE_DIR) / "tools/schedule-site/schedule_site.py";
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QString::fromStdString(script.string())});
        if (m_process.waitForReadyRead(10000)) {
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~StandInSite() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    StandInSite(const StandInSite&) = delete;
    StandInSite& operator=(const StandInSite&) = delete;

    bool ready() const { return m_port > 0; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
};

// One application, a drive folder after a first run with the address lookup
// refused on loopback, message boxes answered at once; for the whole run.
struct Environment {
    Environment() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        startWindowRuntime();
        setMessageBoxPresenter([](const Text&, const Text&, unsigned) {});
        std::string pattern =
            (std::filesystem::temp_directory_path() / "navoket-window-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            drive = pattern;
            setDriveRoot(drive);
            firstRunSetup();
            writeSetting("Endpoints", "lookup0", "127.0.0.1:1");
            writeSetting("Ship", "Name", "ORIENT LARK");
        }
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(drive, ignored);
    }

    std::unique_ptr<QApplication> application;
    std::filesystem::path drive;
};

Environment& environment() {
    static Environment instance;
    return instance;
}

// A main window whose schedule site is at host, past its start-up.
std::unique_ptr<MainWindow> openMainWindow(const std::string& host) {
    writeSetting("Endpoints", "schedule", host);
    auto window = std::make_unique<MainWindow>();
    window->open();
    window->waitForLocation();
    return window;
}

// The idle loop's longest gap, measured first; the others are set beside it.
double& idleLongestMs() {
    static double longest = 0;
    return longest;
}

void report(benchmark::State& state, double longestMs) {
    state.counters["longestStallMs"] = longestMs;
    if (idleLongestMs() > 0) {
        state.counters["vsIdle"] = longestMs / idleLongestMs();
    }
}

// The reference: the probe alone, for as long as a wait is measured below.
void idleEventLoop(benchmark::State& state) {
    environment();
    LoopProbe probe;
    double longest = 0;
    for (auto _ : state) {
        probe.restart();
        runUntil([] { return false; }, 1000);
        longest = std::max(longest, probe.longestMs());
    }
    idleLongestMs() = longest;
    report(state, longest);
}
BENCHMARK(idleEventLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

// "确认" while the site takes the request and never answers: a second of the
// wait (closing, which ends it, is not measured).
void checkWaitingOnSilentSite(benchmark::State& state) {
    environment();
    const SilentSite site;
    double longest = 0;
    for (auto _ : state) {
        auto window = openMainWindow(site.host());
        LoopProbe probe;
        window->form().click(ansiText("按钮4"));
        runUntil([] { return false; }, 1000);
        longest = std::max(longest, probe.longestMs());
        state.PauseTiming();
        window->form().close();
        window.reset();
        state.ResumeTiming();
    }
    report(state, longest);
}
BENCHMARK(checkWaitingOnSilentSite)->Iterations(3)->Unit(benchmark::kMillisecond);

// "确认" against the stand-in, from the click to the verdict.
void checkAgainstStandIn(benchmark::State& state) {
    environment();
    const StandInSite site;
    if (!site.ready()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    auto window = openMainWindow(site.host());
    window->form().typeText(ansiText("编辑框1"), "ORIENT LARK");
    double longest = 0;
    for (auto _ : state) {
        LoopProbe probe;
        window->form().click(ansiText("按钮4"));
        if (!runUntil(workEnded, 20000)) {
            state.SkipWithError("the check did not end");
            return;
        }
        longest = std::max(longest, probe.longestMs());
    }
    report(state, longest);
}
BENCHMARK(checkAgainstStandIn)->Iterations(10)->Unit(benchmark::kMillisecond);

// One patrol tick against the stand-in, from the tick to its status text.
void patrolTickAgainstStandIn(benchmark::State& state) {
    environment();
    const StandInSite site;
    if (!site.ready()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    const Text pageUrl = "http://" + site.host() + "/guestbook/cbxx.php";
    if (refreshBaseline(pageUrl) != RefreshOutcome::stored) {
        state.SkipWithError("the stand-in gave no block");
        return;
    }
    PatrolWindow window(pageUrl);
    window.form().open();
    double longest = 0;
    for (auto _ : state) {
        LoopProbe probe;
        window.patrolTick();
        if (!runUntil(workEnded, 20000)) {
            state.SkipWithError("the tick did not end");
            return;
        }
        longest = std::max(longest, probe.longestMs());
    }
    report(state, longest);
}
BENCHMARK(patrolTickAgainstStandIn)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace navoket

BENCHMARK_MAIN();
