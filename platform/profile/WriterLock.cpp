#include "platform/profile/WriterLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace navoket {
namespace {

using Clock = std::chrono::steady_clock;

// Two bytes of the lock file are two locks. A writer takes the gate, then the
// write lock, and lets the gate go as soon as it has the write lock. A writer
// that has just finished therefore queues at the gate behind the one already
// waiting for the write lock instead of overtaking it again and again.
// These are locks of open file descriptions (F_OFD_SETLK): two threads of one
// process exclude each other as two processes do.
constexpr off_t gateByte = 0;
constexpr off_t writeByte = 1;

bool setLock(int fd, off_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Retries until the deadline, pausing a little longer each time.
bool lockBefore(int fd, off_t byte, Clock::time_point deadline) {
    constexpr auto longestPause = std::chrono::microseconds(2000);
    std::chrono::microseconds pause(50);
    while (!setLock(fd, byte, F_WRLCK)) {
        if (errno == EINTR) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        if ((errno != EAGAIN && errno != EACCES) || now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, longestPause);
    }
    return true;
}

}  // namespace

std::optional<WriterLock> WriterLock::acquire(const std::filesystem::path& file,
                                              std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    UniqueFd fd(::open(lockFileOf(file).c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    if (!lockBefore(fd.get(), gateByte, deadline)) {
        return std::nullopt;
    }
    const bool locked = lockBefore(fd.get(), writeByte, deadline);
    setLock(fd.get(), gateByte, F_UNLCK);
    if (!locked) {
        return std::nullopt;
    }
    return WriterLock(std::move(fd));
}

std::filesystem::path WriterLock::lockFileOf(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

}  // namespace navoket
