/*
 * Creates a scratch folder under the test process's scratch root and points drive C: at it while
 * the object lives. The destructor first resets the drive root, then makes every directory
 * writable again, and only then deletes the tree.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/DriveC.h"

namespace navoket::test {

TempFolder::TempFolder(Storage storage) : m_path(makeScratchFolder("navoket-", storage)) {
    // When no folder could be made, the test is marked failed but goes on; the drive root is left
    // unchanged, and the destructor only resets it.
    if (m_path.empty()) {
        ADD_FAILURE() << "no temporary folder could be made";
        return;
    }
    setDriveRoot(m_path);
}

TempFolder::~TempFolder() {
    setDriveRoot({});
    if (m_path.empty()) {
        return;
    }
    // Tests make folders read-only on purpose; give them back before removal.
    ::chmod(m_path.c_str(), 0700);
    // The error_code overloads keep the destructor from throwing; the walk stops at the first
    // error, and remove_all still runs.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // chmod runs before increment(), which is the step that enters this directory, so a
        // read-only folder is opened only after it has been made readable. Symlinks are skipped so
        // that chmod never reaches a folder outside the tree.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    std::filesystem::remove_all(m_path, error);
}

}  // namespace navoket::test
