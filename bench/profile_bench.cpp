// Reading and writing a settings file of 16 MiB (the largest a read accepts)
// beside the bare reading of its bytes, so that the cost of the profile rules
// shows as a ratio ("x_read": time per call over the time of the bare read
// measured in the same run), and the memory held at most during a call as a
// multiple of the file's size ("peak_x_file"; every allocation of this
// program is counted). Times are the fastest call of each.
//
// Files (the "file" argument): 0 nothing but line feeds (every byte a line),
// 1 ordinary CR LF lines, 2 the same in UTF-16LE, 3 the shortest key lines
// ("k=v"). Reads look for a key that is not there, so
// that the whole file is scanned; writes set a key at the file's end (the
// file of line feeds is refused: CR LF would double it). The files lie in
// /dev/shm where there is one, so that flushing to a disk is not measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile/PrivateProfile.h"
#include "tools/measure/AllocationPeak.h"

namespace navoket {
namespace {

using Clock = std::chrono::steady_clock;

enum FileKind { lineFeeds, crLfLines, utf16Lines, shortLines };

// Lines of `line` behind a [Ship] header, up to the size.
Bytes repeatedLines(Bytes content, const Bytes& line, std::size_t size) {
    while (content.size() + line.size() <= size) {
        content += line;
    }
    return content;
}

Bytes utf16(std::string_view ascii) {
    Bytes bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

Bytes fileContent(FileKind kind) {
    const std::size_t size = profileSizeLimit - 1024;  // room for the key written
    switch (kind) {
        case lineFeeds: {
            Bytes content = "[Ship]\nName=0\n";
            return content.append(size - content.size(), '\n');
        }
        case crLfLines:
            return repeatedLines("[Ship]\r\nName=0\r\n", "key=the value of an ordinary line\r\n",
                                 size);
        case utf16Lines:
            return repeatedLines(
                "\xFF\xFE" + utf16("[Ship]\r\nName=0\r\n"),
                utf16("key=the value of a line: ") + "\x2D\x4E\x87\x65" + utf16("\r\n"), size);
        case shortLines:
            return repeatedLines("[Ship]\r\nName=0\r\n", "k=v\r\n", size);
    }
    return {};
}

// A folder of this program's own, removed again at exit.
class BenchFolder {
public:
    BenchFolder() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "navoket-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const BenchFolder& benchFolder() {
    static const BenchFolder folder;
    return folder;
}

std::filesystem::path placeFile(FileKind kind) {
    const std::filesystem::path file =
        benchFolder().path() / ("config" + std::to_string(kind) + ".ini");
    const Bytes content = fileContent(kind);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
}

// The bare reference: the file's bytes into a string, nothing else.
Bytes readBytes(const std::filesystem::path& file) {
    Bytes bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return bytes;
}

double secondsOf(const Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times are the fastest of the calls, and the bare read is timed beside each
// call (outside the benchmark's own time): the machine may be busy with other
// work, which only ever adds time.
template <class Call>
void measure(benchmark::State& state, const std::filesystem::path& file, Call call) {
    const double size = static_cast<double>(std::filesystem::file_size(file));
    double peak = 0;
    double fastest = 1e9;
    double fastestRead = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(readBytes(file));
        fastestRead = std::min(fastestRead, secondsOf(start));
        state.ResumeTiming();
        const std::size_t startedAt = startAllocationPeak();
        start = Clock::now();
        call(state.iterations());
        fastest = std::min(fastest, secondsOf(start));
        peak = std::max(peak, static_cast<double>(allocationPeakSince(startedAt)));
    }
    state.counters["x_read"] = fastest / fastestRead;
    state.counters["peak_x_file"] = peak / size;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

void bareRead(benchmark::State& state) {
    const std::filesystem::path file = placeFile(static_cast<FileKind>(state.range(0)));
    measure(state, file,
            [&](benchmark::IterationCount) { benchmark::DoNotOptimize(readBytes(file)); });
}

void profileRead(benchmark::State& state) {
    const std::filesystem::path file = placeFile(static_cast<FileKind>(state.range(0)));
    measure(state, file, [&](benchmark::IterationCount) {
        benchmark::DoNotOptimize(profileValue(file, "Ship", "Missing"));
    });
}

void profileWrite(benchmark::State& state) {
    const std::filesystem::path file = placeFile(static_cast<FileKind>(state.range(0)));
    // Two values of one length take turns, so that every call rewrites the file.
    measure(state, file, [&](benchmark::IterationCount iteration) {
        benchmark::DoNotOptimize(
            storeProfileValue(file, "Ship", "Data", iteration % 2 == 0 ? "even" : "odd!"));
    });
}

void fileKinds(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("file")->Arg(lineFeeds)->Arg(crLfLines)->Arg(utf16Lines)->Arg(shortLines);
    benchmark->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(bareRead)->Apply(fileKinds);
BENCHMARK(profileRead)->Apply(fileKinds);
BENCHMARK(profileWrite)->Apply(fileKinds);

}  // namespace
}  // namespace navoket

BENCHMARK_MAIN();
