#pragma once

#include <filesystem>

namespace navoket::test {

// Where a test process keeps what it makes on disk (drive folders, the peers'
// certificates): one folder per process and storage, made on first use.
//
// A test's objects remove their own folders when they go, also when the test
// fails. What a killed test leaves (ctest's time-out kills the whole process
// tree with SIGKILL) is removed by a guard process started with the folder:
// it does not belong to the test's process tree, waits for the end of a pipe
// that only the test process holds, and then removes the folder.
enum class Storage {
    disk,    // the system's temporary folder ($TMPDIR, else /tmp)
    memory,  // /dev/shm where there is one (files there cost no disk writes),
             // else the same as disk
};

std::filesystem::path scratchRoot(Storage storage = Storage::disk);

// A new, empty, private folder below scratchRoot(storage) whose name starts
// with the prefix; empty when it cannot be made.
std::filesystem::path makeScratchFolder(const char* prefix, Storage storage = Storage::disk);

}  // namespace navoket::test
