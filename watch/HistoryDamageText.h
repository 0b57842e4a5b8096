#pragma once

#include <filesystem>

#include "platform/Bytes.h"

namespace navoket {

// What the user is told when the history file was found damaged and moved
// aside to movedTo: the new name, beside it in the settings folder.
Text historyDamageText(const std::filesystem::path& movedTo);

}  // namespace navoket
