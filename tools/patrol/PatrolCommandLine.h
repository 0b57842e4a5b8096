#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace navoket {

// What the command line of navoket-patrol asks for.
struct PatrolOptions {
    std::string driveRoot;       // empty: the user's drive folder
    std::optional<Text> vessel;  // code page 936; nothing: "Ship"/"Name" at each tick
    std::chrono::milliseconds period{600000};
    bool once = false;
    bool stopOnChange = false;
};

// The longest period between two checks: one day.
inline constexpr std::chrono::milliseconds longestPatrolPeriod{86400000};

// The outcome of reading the command line: options to run with, or a text to
// print and the exit status to end with (help and version on standard output
// with 0, a mistake on standard error with 3).
struct PatrolCommand {
    std::optional<PatrolOptions> options;
    std::string message;  // UTF-8, ends with a line break
    bool toStandardError = false;
    int exitStatus = 0;
};

// arguments without the program's own name. Names are UTF-8 on the command
// line and code page 936 in the options.
PatrolCommand readPatrolCommand(const std::vector<std::string>& arguments);

}  // namespace navoket
