#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/UniqueFd.h"

namespace navoket {

// Serialises the writers of one file, across threads and processes: an
// advisory lock on a file of its own beside it (".config.ini.lock" for
// "config.ini"), held while the object lives and released by the system when
// its holder dies, however it dies. Readers need no lock: writers replace the
// file by renaming a complete copy over it.
class WriterLock {
public:
    // Waits at most `bound` for the lock of `file`. Nothing when it is not had
    // by then or when the lock file cannot be opened or made (mode 0600).
    static std::optional<WriterLock> acquire(const std::filesystem::path& file,
                                             std::chrono::milliseconds bound);

    static std::filesystem::path lockFileOf(const std::filesystem::path& file);

private:
    explicit WriterLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};

}  // namespace navoket
