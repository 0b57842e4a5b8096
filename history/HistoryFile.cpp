#include "history/HistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/Clock.h"

namespace navoket {
namespace {

constexpr mode_t privateFileMode = 0600;

HistoryStatus createPrivateFile(const std::filesystem::path& file) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, privateFileMode);
    if (fd < 0) {
        // Another program may have made it in between; then it is checked again.
        if (errno == EEXIST) {
            return prepareHistoryFile(file);
        }
        return errno == ENOSPC || errno == EDQUOT ? HistoryStatus::full
                                                  : HistoryStatus::unavailable;
    }
    ::close(fd);
    return HistoryStatus::ok;
}

std::string damagedSuffix() {
    const LocalTime now = currentLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, ".damaged-%04d%02d%02d-%02d%02d%02d", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    return text;
}

bool pathExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A free name for the damaged copy; its log needs a free name as well.
std::filesystem::path freeDamagedName(const std::filesystem::path& file) {
    const std::string base = file.string() + damagedSuffix();
    std::string candidate = base;
    for (int number = 2; pathExists(candidate) || pathExists(candidate + "-wal"); ++number) {
        candidate = base + "-" + std::to_string(number);
    }
    return candidate;
}

}  // namespace

HistoryStatus prepareHistoryFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        return errno == ENOENT ? createPrivateFile(file) : HistoryStatus::unavailable;
    }
    if (!S_ISREG(info.st_mode)) {
        return HistoryStatus::unavailable;
    }
    // A copy restored with wider rights is made private again; the owner's
    // own rights stay, so a file made read-only stays read-only (and is then
    // not written). When the change is refused (not the owner) the file is
    // used as it is.
    const mode_t privateMode = info.st_mode & privateFileMode;
    if ((info.st_mode & 07777) != privateMode) {
        ::chmod(file.c_str(), privateMode);
    }
    return HistoryStatus::ok;
}

std::optional<HistoryFileIdentity> historyFileIdentity(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return HistoryFileIdentity{static_cast<std::uint64_t>(info.st_dev),
                               static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::filesystem::path> moveDamagedHistoryFile(const std::filesystem::path& file,
                                                            const HistoryFileIdentity& damaged) {
    const auto current = historyFileIdentity(file);
    if (!current || current->device != damaged.device || current->inode != damaged.inode) {
        return std::nullopt;
    }
    const std::filesystem::path target = freeDamagedName(file);
    if (::rename(file.c_str(), target.c_str()) != 0) {
        return std::nullopt;
    }
    // SQLite finds a database's log by its name plus "-wal": kept together,
    // the copy still opens with everything it held.
    const std::string log = file.string() + "-wal";
    if (pathExists(log)) {
        ::rename(log.c_str(), (target.string() + "-wal").c_str());
    }
    ::unlink((file.string() + "-shm").c_str());
    return target;
}

}  // namespace navoket
