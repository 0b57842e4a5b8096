// Resident memory of the idle program beside a bare Qt window with the same
// labels (bare_window), both on the offscreen platform, measured in the same
// run. The program starts on a drive folder of its own, after a first run,
// with the vessel name that bare_window shows and its address lookup refused
// on loopback, and is measured once its resident size has settled.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// VmRSS of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// A child on the offscreen platform, ended when the object goes.
class Child {
public:
    explicit Child(const std::vector<std::string>& command) {
        m_pid = fork();
        if (m_pid == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv;
            for (const std::string& part : command) {
                argv.push_back(const_cast<char*>(part.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The resident size once it has stayed within 64 KiB for a second and a
    // half, at most 20 s after the start.
    long settledResidentKiB() const {
        const Clock::time_point start = Clock::now();
        long last = 0;
        Clock::time_point steadySince = start;
        while (Clock::now() - start < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long now = residentKiB(m_pid);
            if (now == 0) {
                return 0;
            }
            if (std::labs(now - last) > 64) {
                last = now;
                steadySince = Clock::now();
            } else if (Clock::now() - steadySince > std::chrono::milliseconds(1500)) {
                return now;
            }
        }
        return last;
    }

private:
    pid_t m_pid = -1;
};

// A drive folder after a first run: the marker, and settings whose address
// lookup is refused at once on loopback. Removed afterwards.
class Drive {
public:
    Drive() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "navoket-memory-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_path = pattern;
        const std::filesystem::path person = m_path / "Torvane" / "Navoket" / "Person";
        std::filesystem::create_directories(person);
        std::ofstream(m_path / "Torvane" / "Navoket" / "run.txt") << "False";
        std::ofstream(person / "config.ini", std::ios::binary)
            << "[Ship]\r\nName=ORIENT LARK\r\nData=0\r\n[Endpoints]\r\nlookup0=127.0.0.1:1\r\n";
    }
    ~Drive() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

void idleResidentMemory(benchmark::State& state) {
    const Drive drive;
    long program = 0;
    long bare = 0;
    for (auto _ : state) {
        {
            const Child child({NAVOKET_PROGRAM_PATH, "--drive-root", drive.path()});
            program = child.settledResidentKiB();
        }
        {
            const Child child({NAVOKET_BARE_WINDOW_PATH});
            bare = child.settledResidentKiB();
        }
        if (program == 0 || bare == 0) {
            state.SkipWithError("a process could not be measured");
            return;
        }
    }
    state.counters["programMiB"] = static_cast<double>(program) / 1024.0;
    state.counters["bareWindowMiB"] = static_cast<double>(bare) / 1024.0;
    state.counters["ratio"] = static_cast<double>(program) / static_cast<double>(bare);
}
BENCHMARK(idleResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
