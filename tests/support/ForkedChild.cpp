/*
 * Runs test work in processes made by fork() and judges how they ended from their wait status.
 * runInChild forks and exits with the work's result, and endedWell reaps the child and checks for
 * exit code 0. runBesideChild and killAtRandomMoment each use a pipe to coordinate the start. In
 * runBesideChild the pipe holds the child back until the parent releases it; in killAtRandomMoment
 * it tells the parent that the child's loop has begun.
 */
#include "tests/support/ForkedChild.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace navoket::test {

pid_t runInChild(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(work() ? 0 : 1);
    }
    return child;
}

bool endedWell(pid_t child) {
    int status = 0;
    // A failed fork (-1) gives false without waiting.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool runBesideChild(const std::function<int()>& child, const std::function<void()>& parent) {
    int go[2];
    if (::pipe(go) != 0) {
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        char byte = 0;
        ::close(go[1]);
        ::_exit(::read(go[0], &byte, 1) == 1 ? child() : 99);
    }
    ::close(go[0]);
    const bool released = pid > 0 && ::write(go[1], "g", 1) == 1;
    ::close(go[1]);
    if (released) {
        parent();
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && released && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool killAtRandomMoment(const std::function<void()>& loop, std::chrono::microseconds longestPause,
                        std::mt19937& random) {
    int running[2];
    if (::pipe(running) != 0) {
        return false;
    }
    const pid_t child = runInChild([&] {
        ::close(running[0]);
        const char byte = 'r';
        if (::write(running[1], &byte, 1) != 1) {
            return false;
        }
        loop();
        return false;
    });
    ::close(running[1]);
    pollfd started{running[0], POLLIN, 0};
    const bool runs = child > 0 && ::poll(&started, 1, 20000) == 1;
    ::close(running[0]);
    if (child <= 0) {
        return false;
    }
    if (runs) {
        std::uniform_int_distribution<std::int64_t> pause(0, longestPause.count());
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // A child whose loop returned exits with 1 rather than by SIGKILL, so the result is false.
    return ::waitpid(child, &status, 0) == child && runs && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

bool succeedsWithFileSizeLimit(std::uint64_t bytes, const std::function<bool()>& work) {
    return endedWell(runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits both equal bytes; the ignored signal and the limit affect only
        // the child.
        const rlimit limit{bytes, bytes};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && work();
    }));
}

}  // namespace navoket::test
