/*
 * Writes a download to a uniquely named temporary file in the target folder, then names it without
 * replacing any existing file. The constructor creates the file, write appends to it, and complete
 * syncs, closes and names it. The destructor closes and unlinks any temporary file still left, so
 * a download that never completes leaves nothing behind.
 */
#include "update/PartFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace navoket {
namespace {

// Enough numbered names for any download folder; beyond that we give up.
constexpr int maxNameNumber = 99;

std::filesystem::path numberedName(const std::string& name, int number) {
    if (number == 0) {
        return name;
    }
    const std::filesystem::path path(name);
    // "setup.exe" with number 2 becomes "setup (2).exe"; a name without an extension just gets "
    // (2)" appended.
    return path.stem().string() + " (" + std::to_string(number) + ")" + path.extension().string();
}

}  // namespace

PartFile::PartFile(const std::filesystem::path& folder, const std::string& finalName)
    : m_folder(folder), m_finalName(finalName) {
    std::error_code ignored;
    // Errors are ignored here; if the folder is still missing, mkstemps fails and valid() returns
    // false.
    std::filesystem::create_directories(folder, ignored);
    constexpr std::string_view suffix = ".part";
    const std::string pattern = (folder / (finalName + ".XXXXXX")).string() + std::string(suffix);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps replaces the six X's and leaves the ".part" suffix in place.
    m_fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (m_fd >= 0) {
        m_temporary = name.data();
        // mkstemps makes it private; a finished download is an ordinary file.
        ::fchmod(m_fd, 0644);
    }
}

PartFile::~PartFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

bool PartFile::write(std::string_view bytes) {
    // write may take only part of the buffer, so this loops. EINTR retries, while zero or an error
    // fails the call.
    while (!bytes.empty() && m_fd >= 0) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return m_fd >= 0;
}

std::filesystem::path PartFile::complete() {
    if (m_fd < 0) {
        return {};
    }
    const bool flushed = ::fsync(m_fd) == 0;
    // m_fd is reset even when close fails, so the destructor never closes it twice.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!flushed || !closed) {
        return {};
    }
    // Tries the plain name first, then " (1)" through " (99)". Any error other than a taken name
    // stops at once.
    for (int number = 0; number <= maxNameNumber; ++number) {
        const std::filesystem::path target = m_folder / numberedName(m_finalName, number);
        if (moveTo(target)) {
            // Clearing the path keeps the destructor from unlinking the finished file.
            m_temporary.clear();
            return target;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// link() fails with EEXIST when the name is taken, so no file is replaced;
// on file systems without hard links, rename() after a check.
bool PartFile::moveTo(const std::filesystem::path& target) {
    if (::link(m_temporary.c_str(), target.c_str()) == 0) {
        ::unlink(m_temporary.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    std::error_code error;
    // rename would replace an existing target, so the target is checked first. If the check itself
    // fails, errno becomes EIO, which stops complete() from trying more names.
    if (std::filesystem::exists(target, error) || error) {
        errno = error ? EIO : EEXIST;
        return false;
    }
    return ::rename(m_temporary.c_str(), target.c_str()) == 0;
}

}  // namespace navoket
