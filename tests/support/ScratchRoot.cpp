#include "tests/support/ScratchRoot.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>

extern char** environ;

namespace navoket::test {

namespace {

std::filesystem::path storageFolder(Storage storage) {
    std::error_code error;
    if (storage == Storage::memory && ::access("/dev/shm", W_OK | X_OK) == 0 &&
        std::filesystem::is_directory("/dev/shm", error)) {
        return "/dev/shm";
    }
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temporary;
}

// The guard: a shell that its starter leaves behind (so that the guard is no
// child of this process any more when it is killed with its children), which
// waits on fd 3 for the end of the pipe and then removes the folder, after
// giving back the permissions that tests take away on purpose.
constexpr const char* guardScript =
    "(cat >/dev/null; chmod -R u+rwx -- \"$1\" 2>/dev/null; rm -rf -- \"$1\") <&3 3<&- &";

// Starts the guard of `root`; false when it could not be started.
bool startGuard(const std::filesystem::path& root) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 3);
    std::string shell = "/bin/sh";
    std::string command = "-c";
    std::string script = guardScript;
    std::string name = "navoket-test-guard";
    std::string folder = root.string();
    char* argv[] = {shell.data(), command.data(), script.data(),
                    name.data(),  folder.data(),  nullptr};
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t starter = -1;
    const bool started =
        ::posix_spawn(&starter, argv[0], &actions, &attributes, argv, environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (!started) {
        ::close(pipeEnds[1]);
        return false;
    }
    int status = 0;
    ::waitpid(starter, &status, 0);
    // The write end stays open, unseen by exec'd children (O_CLOEXEC), until
    // this process ends.
    return true;
}

std::filesystem::path makeRoot(Storage storage) {
    std::string pattern = (storageFolder(storage) / "navoket-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    const std::filesystem::path root = pattern;
    // Others may pass through (tests drop privileges below it); the folders
    // inside keep their own modes.
    ::chmod(root.c_str(), 0711);
    if (!startGuard(root)) {
        std::error_code ignored;
        std::filesystem::remove(root, ignored);
        return {};
    }
    return root;
}

}  // namespace

std::filesystem::path scratchRoot(Storage storage) {
    static std::mutex mutex;
    static std::map<Storage, std::filesystem::path> roots;
    const std::lock_guard lock(mutex);
    std::filesystem::path& root = roots[storage];
    if (root.empty()) {
        root = makeRoot(storage);
    }
    return root;
}

std::filesystem::path makeScratchFolder(const char* prefix, Storage storage) {
    const std::filesystem::path root = scratchRoot(storage);
    if (root.empty()) {
        return {};
    }
    std::string pattern = (root / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

}  // namespace navoket::test
