#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/Bytes.h"

namespace navoket {

// The one way the program asks where to save a file: a file dialog that
// proposes suggestedName in the user's documents folder, or the chooser
// that tests and the driver install. Nothing when the user cancels.
std::optional<std::filesystem::path> chooseSaveFile(const Text& caption, const Text& suggestedName,
                                                    const Text& filter);

using SaveFileChooser = std::function<std::optional<std::filesystem::path>(
    const Text& caption, const Text& suggestedName)>;
// An empty chooser restores the dialog.
void setSaveFileChooser(SaveFileChooser chooser);

}  // namespace navoket
