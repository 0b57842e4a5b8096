/*
 * Starts a program with its stdin and stdout on pipes, then writes to and reads from those pipes
 * with bounded waits. spawnWithPipes copies the arguments and the changed environment into local
 * strings and builds null-terminated pointer arrays over them. SpawnSetup holds the spawn
 * attributes and file actions, and the parent's pipe ends come back in a ChildPipes. readLineFrom
 * keeps unread bytes in the caller's buffer between calls, so one buffer must stay paired with one
 * descriptor.
 */
#include "tests/support/ChildPipes.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

extern char** environ;

namespace navoket::test {

namespace {

using Clock = std::chrono::steady_clock;

// Owns the spawn attributes and file actions for the duration of one spawn.
class SpawnSetup {
public:
    // Each init is recorded on its own, so the destructor destroys only what was initialised and
    // ok() rejects a half-built setup.
    SpawnSetup() {
        m_attrOk = ::posix_spawnattr_init(&m_attr) == 0;
        m_actionsOk = ::posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup() {
        if (m_attrOk) {
            ::posix_spawnattr_destroy(&m_attr);
        }
        if (m_actionsOk) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return m_attrOk && m_actionsOk; }
    posix_spawnattr_t* attr() { return &m_attr; }
    posix_spawn_file_actions_t* actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_attrOk = false;
    bool m_actionsOk = false;
};

// With ownGroup, process group 0 gives the child a group id equal to its own pid; without it
// nothing is set and the result is true.
bool groupSet(SpawnSetup& setup, bool ownGroup) {
    return !ownGroup || (::posix_spawnattr_setflags(setup.attr(), POSIX_SPAWN_SETPGROUP) == 0 &&
                         ::posix_spawnattr_setpgroup(setup.attr(), 0) == 0);
}

// This process's environment with `changes` ("NAME=value") added or put in place.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    // The changes come first, followed by each inherited entry whose name no change replaces.
    std::vector<std::string> result(changes);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        // The name keeps its "=", so a change "TMPDIR=/x" drops "TMPDIR=/tmp" but keeps
        // "TMPDIRX=1".
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& change : changes) {
            replaced = replaced || std::string_view(change).starts_with(name);
        }
        if (!replaced) {
            result.emplace_back(inherited);
        }
    }
    return result;
}

// The pointers point into texts, so the string vectors must stay alive and unchanged until
// posix_spawn returns.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildPipes spawnWithPipes(const std::vector<std::string>& arguments, bool ownGroup,
                          const std::vector<std::string>& environment) {
    ChildPipes child;
    if (arguments.empty()) {
        return child;
    }
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Both pipes are close-on-exec, so the child inherits no pipe end except the two that dup2
    // places on fds 0 and 1, which lose that flag.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return child;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        closeFd(in[0]);
        closeFd(in[1]);
        return child;
    }
    SpawnSetup setup;
    std::vector<std::string> argumentTexts(arguments);
    const std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<std::string> environmentTexts = changedEnvironment(environment);
    const std::vector<char*> envp = pointersTo(environmentTexts);
    if (setup.ok() && groupSet(setup, ownGroup) &&
        ::posix_spawn_file_actions_adddup2(setup.actions(), in[0], STDIN_FILENO) == 0 &&
        ::posix_spawn_file_actions_adddup2(setup.actions(), out[1], STDOUT_FILENO) == 0) {
        pid_t pid = -1;
        // posix_spawn takes argv[0] as a path and does not search PATH.
        if (::posix_spawn(&pid, argv[0], setup.actions(), setup.attr(), argv.data(), envp.data()) ==
            0) {
            child.pid = pid;
        }
    }
    // The parent drops the child's ends; otherwise reading out[0] would never reach end of output
    // after the child exits, and the child would never see end of input.
    closeFd(in[0]);
    closeFd(out[1]);
    child.input = in[1];
    child.output = out[0];
    if (child.pid < 0) {
        closeFd(child.input);
        closeFd(child.output);
    }
    return child;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool writeAll(int fd, const std::string& data) {
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        // A write of zero bytes is treated as failure below, so the loop cannot spin.
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::string> readLineFrom(int& fd, std::string& buffer,
                                        std::chrono::milliseconds bound) {
    // One deadline covers the whole call, so several polls and reads together never wait longer
    // than bound.
    const Clock::time_point deadline = Clock::now() + bound;
    while (true) {
        // A complete line already in the buffer is returned without touching fd, even after fd has
        // been closed.
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // duration_cast truncates, so less than 1 ms left counts as 0 and ends the wait.
        if (fd < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd entry{fd, POLLIN, 0};
        const int polled = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of output or a read error closes fd. The next pass still returns a complete buffered
        // line, while bytes after the last "\n" stay in buffer.
        if (got <= 0) {
            closeFd(fd);
            continue;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace navoket::test
