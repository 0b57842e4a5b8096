#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/Bytes.h"

namespace navoket {

// What a check needs from the settings file, read anew for every check so
// that a change made in the windows counts from the next one.
struct TickSettings {
    Text pageUrl;  // the schedule page, from the settings' endpoints
    Text vessel;   // code page 936
};

// Why the settings cannot be worked with (UTF-8), or what a check needs.
// vessel is the one named on the command line, if any; otherwise the stored
// "Ship"/"Name", which must be set (not empty, not "0").
std::variant<std::string, TickSettings> readTickSettings(const std::optional<Text>& vessel);

}  // namespace navoket
