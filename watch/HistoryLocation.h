#pragma once

#include <filesystem>

namespace navoket {

// The history file "history.db", beside the settings file in the settings
// folder (C:\Torvane\Navoket\Person\), as a path of the host.
std::filesystem::path historyFilePath();

}  // namespace navoket
