#include "bench/BenchSupport.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/DriveC.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"
#include "watch/ManualCheck.h"
#include "watch/VesselDigest.h"

namespace navoket::bench {

ScheduleSiteProcess::ScheduleSiteProcess() {
    // The build names the source tree: __FILE__ may be relative to the build
    // folder (a compiler cache's base_dir rewrites it).
    const std::string script = NAVOKET_SOURCE_DIR "/tools/schedule-site/schedule_site.py";
    int fds[2];
    if (::pipe(fds) != 0) {
        return;
    }
    m_pid = ::fork();
    // The child's stdout becomes the pipe's write end, so the port the script prints reaches the
    // parent; 127 means the exec failed.
    if (m_pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl("/usr/bin/python3", "python3", script.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // With the parent's write end closed, fgets gets end of file if the child dies silently,
    // leaving the port at 0.
    std::unique_ptr<FILE, decltype(&std::fclose)> out(::fdopen(fds[0], "r"), &std::fclose);
    char line[32] = {};
    if (m_pid > 0 && out && std::fgets(line, sizeof line, out.get()) != nullptr) {
        m_port = std::atoi(line);
    }
}

ScheduleSiteProcess::~ScheduleSiteProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

BenchDrive::BenchDrive() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "navoket-bench-XXXXXX").string();
    // On failure m_path stays empty, so ready() is false and the drive root is left unchanged.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
        setDriveRoot(m_path);
        firstRunSetup();
    }
}

BenchDrive::~BenchDrive() {
    setDriveRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool refreshFromStandIn(const ScheduleSiteProcess& site) {
    writeSetting("Endpoints", "schedule", "127.0.0.1:" + std::to_string(site.port()));
    writeSetting("Ship", "Name", "ORIENT LARK");
    setFixedProgramTexts();
    // The settings are written even when the port is 0.
    return site.port() != 0 &&
           refreshBaseline(programTexts().dataPageUrl) == RefreshOutcome::stored;
}

bool checkUntilVerdict() {
    const VesselFetch fetch = fetchVesselDigest(programTexts().dataPageUrl, "ORIENT LARK");
    const CheckVerdict verdict = judgeCheck(fetch);
    tellCheckVerdict(fetch, verdict);
    return verdict.outcome == CheckOutcome::same;
}

}  // namespace navoket::bench
