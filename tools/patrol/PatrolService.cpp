#include "tools/patrol/PatrolService.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/DriveC.h"
#include "platform/StopToken.h"
#include "platform/profile/WriterLock.h"
#include "settings/Settings.h"
#include "tools/patrol/PatrolExit.h"
#include "tools/patrol/PatrolSettings.h"
#include "tools/patrol/ServiceTick.h"
#include "tools/patrol/TickLine.h"

namespace navoket {
namespace {

void complain(const std::string& text) {
    std::fprintf(stderr, "navoket-patrol: %s\n", text.c_str());
}

int exitStatusOf(PatrolFinding finding) {
    switch (finding) {
        case PatrolFinding::same:
            return patrolExitSame;
        case PatrolFinding::changed:
            return patrolExitChanged;
        case PatrolFinding::failed:
            break;
    }
    return patrolExitFailed;
}

// One service per settings folder: two would mail every notice twice. The
// lock lives in the settings folder and goes with its holder, however it ends.
std::optional<WriterLock> takeInstanceLock() {
    const std::filesystem::path name = hostPath(settingsFolderPath) / "navoket-patrol";
    std::optional<WriterLock> lock = WriterLock::acquire(name, std::chrono::milliseconds(0));
    if (!lock) {
        complain("another navoket-patrol already watches the settings in " +
                 name.parent_path().string() + " (or its lock file " +
                 WriterLock::lockFileOf(name).filename().string() + " cannot be made there)");
    }
    return lock;
}

using Clock = std::chrono::steady_clock;

// Sleeps until `until`, or until the stop; gives false on the stop.
bool sleepUnlessStopped(Clock::time_point until, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

// Sleeps for the period, waking meanwhile when mails still owed are due to
// be tried again; gives false on the stop.
bool waitForNextCheck(ServiceTicker& ticker, std::chrono::milliseconds period,
                      const std::stop_token& stop) {
    const Clock::time_point due = Clock::now() + period;
    while (true) {
        Clock::time_point wake = due;
        if (const auto owedDue = ticker.owedMailDue()) {
            wake = std::min(wake, *owedDue);
        }
        if (!sleepUnlessStopped(wake, stop)) {
            return false;
        }
        if (Clock::now() >= due) {
            return true;
        }
        ticker.retryOwedMail();
    }
}

// One check: settings read anew, the tick, its line. Nothing when it was
// cancelled by the stop.
std::optional<PatrolFinding> checkOnce(ServiceTicker& ticker, const TickSettings& settings,
                                       std::FILE* out) {
    const std::optional<PatrolTickReport> report = ticker.tick(settings.pageUrl, settings.vessel);
    if (!report) {
        return std::nullopt;
    }
    const std::string detail = tickDetail(report->finding, report->digest, report->failure);
    std::fputs(tickLine(std::time(nullptr), settings.vessel, report->finding, detail).c_str(), out);
    std::fflush(out);
    return report->finding;
}

// Settings that went wrong after the start make a failed check, not an end:
// the windows may put them right again.
PatrolFinding reportUnusable(const std::string& problem, const std::optional<Text>& vessel,
                             std::FILE* out) {
    std::fputs(tickLine(std::time(nullptr), vessel.value_or(Text()), PatrolFinding::failed, problem)
                   .c_str(),
               out);
    std::fflush(out);
    return PatrolFinding::failed;
}

}  // namespace

int runPatrolService(const PatrolOptions& options, std::stop_token stop, std::FILE* out) {
    if (!options.driveRoot.empty()) {
        setDriveRoot(options.driveRoot);
    }
    const auto first = readTickSettings(options.vessel);
    if (const auto* problem = std::get_if<std::string>(&first)) {
        complain(*problem);
        return patrolExitUnusable;
    }
    const std::optional<WriterLock> instance = takeInstanceLock();
    if (!instance) {
        return patrolExitUnusable;
    }
    const ScopedStopToken scoped(stop);
    ServiceTicker ticker;
    std::variant<std::string, TickSettings> settings = first;
    while (true) {
        std::optional<PatrolFinding> finding;
        if (const auto* problem = std::get_if<std::string>(&settings)) {
            ticker.settingsGone();
            finding = reportUnusable(*problem, options.vessel, out);
        } else {
            finding = checkOnce(ticker, std::get<TickSettings>(settings), out);
        }
        if (!finding) {
            break;  // stopped during the check
        }
        if (options.once || (options.stopOnChange && *finding == PatrolFinding::changed)) {
            return exitStatusOf(*finding);
        }
        if (!waitForNextCheck(ticker, options.period, stop)) {
            break;
        }
        settings = readTickSettings(options.vessel);
    }
    return 0;
}

}  // namespace navoket
