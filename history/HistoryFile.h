#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "history/HistoryResult.h"

namespace navoket {

// Which file a path named when it was opened: a damaged file is only moved
// aside while the path still names it (another program may have done so
// already and begun a fresh one).
struct HistoryFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Makes sure the path names a regular file private to the user: creates an
// empty one (0600; SQLite takes it for an empty database) when there is none,
// and takes group's and others' rights from one that has them. Anything else at the path (a folder,
// a link, a pipe) is `unavailable`; so is a folder that refuses the new file.
HistoryStatus prepareHistoryFile(const std::filesystem::path& file);

std::optional<HistoryFileIdentity> historyFileIdentity(const std::filesystem::path& file);

// Renames the damaged file to "<name>.damaged-YYYYMMDD-HHMMSS" (local time;
// "-2", "-3", … added when that name is taken), its write-ahead log beside
// it; the shared-memory index, which only mirrors the log, is removed.
// Nothing when the path no longer names the file that was found damaged, or
// the rename fails.
std::optional<std::filesystem::path> moveDamagedHistoryFile(const std::filesystem::path& file,
                                                            const HistoryFileIdentity& damaged);

}  // namespace navoket
