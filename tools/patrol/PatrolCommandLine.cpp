/*
 * Turns navoket-patrol's arguments into a PatrolCommand. A first pass answers --help, -h or
 * --version wherever they stand. A second pass applies the flags and the three options that take a
 * value, in order, so a repeated option keeps its last value. The first wrong argument ends the
 * reading with a message that points to --help and the unusable exit status.
 */
#include "tools/patrol/PatrolCommandLine.h"

#include <charconv>

#include "text/CodePageText.h"
#include "tools/patrol/PatrolExit.h"

namespace navoket {
namespace {

// Printed on standard output with status 0; its period range and default agree with
// longestPatrolPeriod and PatrolOptions.
const char* const usage =
    "Usage: navoket-patrol [--drive-root DIR] [--period MS] [--vessel NAME] [--once]\n"
    "                      [--stop-on-change]\n"
    "Checks one vessel's schedule against the stored baseline, now and then every\n"
    "period, and mails a notice when it changes, as the patrol window does.\n"
    "\n"
    "  --drive-root DIR   folder that stands for drive C: (default: the user's,\n"
    "                     ~/.local/share/navoket/drive-c)\n"
    "  --period MS        milliseconds between checks, 1 to 86400000 (default 600000)\n"
    "  --vessel NAME      the vessel to check (default: the settings' Ship/Name,\n"
    "                     read anew at every check)\n"
    "  --once             one check, then exit: 0 same, 1 changed, 2 failed,\n"
    "                     3 unusable settings or arguments\n"
    "  --stop-on-change   end after the first check that finds a change\n"
    "  --help, --version  this text, the version\n";

PatrolCommand mistake(const std::string& text) {
    // No options, the message with the --help hint, standard error, and exit status 3.
    return {std::nullopt, "navoket-patrol: " + text + "\nTry 'navoket-patrol --help'.\n", true,
            patrolExitUnusable};
}

// Only decimal digits, nothing around them: "10s", "+5" or " 5" say
// something other than a number of milliseconds.
std::optional<std::chrono::milliseconds> periodFrom(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus for signed types and stops at the first non-digit. The
    // checks below therefore reject "-5" explicitly, reject "10s" through stop != end, and reject
    // "0" or "86400001" through the range. "600000" gives 600000 ms, and a value too large for
    // long long fails with result_out_of_range.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || value < 1 ||
        value > longestPatrolPeriod.count()) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

// Applies one option that takes a value; a message when it is wrong.
std::optional<std::string> takeValue(PatrolOptions& options, const std::string& name,
                                     const std::string& value) {
    // name is one of the three valued options, so any name other than the first two is taken as
    // --vessel.
    if (name == "--drive-root") {
        if (value.empty()) {
            return "--drive-root needs a folder";
        }
        options.driveRoot = value;
    } else if (name == "--period") {
        const auto period = periodFrom(value);
        if (!period) {
            return "--period wants a whole number of milliseconds from 1 to 86400000, not '" +
                   value + "'";
        }
        options.period = *period;
    } else {
        // A name made only of spaces or tabs counts as missing; any other name is kept as given,
        // surrounding blanks included.
        if (value.find_first_not_of(" \t") == std::string::npos) {
            return "--vessel needs a name";
        }
        options.vessel = utf8ToAnsi(value);
    }
    return std::nullopt;
}

}  // namespace

PatrolCommand readPatrolCommand(const std::vector<std::string>& arguments) {
    // Help and version win wherever they stand, whatever else is wrong.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            return {std::nullopt, usage, false, 0};
        }
        if (argument == "--version") {
            return {std::nullopt, "navoket-patrol " NAVOKET_VERSION "\n", false, 0};
        }
    }
    PatrolOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--once") {
            options.once = true;
        } else if (argument == "--stop-on-change") {
            options.stopOnChange = true;
        } else if (argument == "--drive-root" || argument == "--period" || argument == "--vessel") {
            // A valued option in last place has nothing to take.
            if (at + 1 == arguments.size()) {
                return mistake(argument + " needs a value");
            }
            // ++at consumes the value whatever it looks like, so "--vessel --once" names a vessel
            // "--once" instead of setting the flag.
            if (const auto wrong = takeValue(options, argument, arguments[++at])) {
                return mistake(*wrong);
            }
        } else {
            return mistake("unknown argument '" + argument + "'");
        }
    }
    // Options to run with, an empty message, and status 0.
    return {options, {}, false, 0};
}

}  // namespace navoket
