/*
 * Maps Windows-style paths to host paths and serves them with POSIX calls. replaceHostFile writes
 * a uniquely named temporary file beside the target under a TempFileGuard, flushes it, renames it
 * over the target and then flushes the folder. removeStaleTemporaries finds leftovers of that step
 * by the same name pattern, which temporaryPrefix builds and isTemporaryOf matches.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/DriveC.h"
#include "platform/UniqueFd.h"

namespace navoket {
namespace {

// A temporary file that is removed again unless it has been renamed into place.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : m_path(std::move(path)) {}
    ~TempFileGuard() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    const std::string& path() const { return m_path; }
    // An empty path marks the guard as released, so the destructor unlinks nothing.
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// write may store fewer bytes than asked, so the loop resumes where it stopped; an interrupted
// call is retried and any other error fails.
bool writeAll(int fd, const Bytes& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a failure here leaves a correct file
// behind, so it is not reported.
void syncFolder(const std::filesystem::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

// replaceHostFile's temporary files: "." + the file's name + "." + the six
// letters or digits that mkstemp puts in place of "XXXXXX".
std::string temporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".";
}

// For the file run.txt the prefix is ".run.txt." (9 characters), so a match has exactly 15
// characters, such as ".run.txt.a1B2c3", and its last six must all be letters or digits.
bool isTemporaryOf(const std::string& name, const std::string& prefix) {
    constexpr std::size_t uniqueLength = 6;
    if (name.size() != prefix.size() + uniqueLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

bool fileExists(const Text& windowsPath) {
    struct stat info {};
    return ::lstat(hostPath(windowsPath).c_str(), &info) == 0;
}

bool createFolder(const Text& windowsPath) {
    return createHostFolder(hostPath(windowsPath));
}

bool writeFile(const Text& windowsPath, const Bytes& content) {
    return replaceHostFile(hostPath(windowsPath), content);
}

Text executableName() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.filename().string();
    }
#ifdef __GLIBC__
    return Text(program_invocation_short_name);
#else
    return Text();
#endif
}

bool createHostFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return true;
    }
    struct stat info {};
    // errno is tested before stat can change it; stat follows links, so a link to a folder counts,
    // while a plain file at the path makes this false.
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

HostFileContent readHostFile(const std::filesystem::path& file, std::size_t sizeLimit) {
    HostFileContent result;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the status stays failed on
    // every early return below.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        result.status =
            (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::missing : ReadStatus::failed;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > sizeLimit) {
        return result;
    }
    // Read straight into the result; one byte more than the size tells
    // whether the file grew meanwhile, and then the buffer grows too.
    Bytes& bytes = result.bytes;
    // A 100-byte file gets a 101-byte buffer: the first read returns 100, the next returns 0, and
    // the loop ends with done = 100. Only a file that grew fills the spare byte, and then the
    // buffer doubles, capped at sizeLimit + 1.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            bytes.resize(std::min(2 * done, sizeLimit + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Going past sizeLimit means the file is over the limit, so the partial content is dropped
        // and the status stays failed.
        if (got < 0 || done + static_cast<std::size_t>(got) > sizeLimit) {
            bytes.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    result.status = ReadStatus::ok;
    return result;
}

bool replaceHostFile(const std::filesystem::path& file, const Bytes& content) {
    struct stat info {};
    // A file whose owner-write bit is clear is refused; so is any stat error other than a missing
    // file.
    if (::stat(file.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    const std::filesystem::path folder = file.parent_path();
    // The temporary file sits in the same folder so that rename stays within one file system and
    // replaces the target in one step.
    std::string pattern = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
    // mkstemp creates the file with mode 0600.
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    TempFileGuard temp(pattern);
    // The data is flushed before the rename, so the new name never points at content held only in
    // memory; close's result is checked as well.
    if (!writeAll(fd.get(), content) || ::fsync(fd.get()) != 0 || !fd.close()) {
        return false;
    }
    if (::rename(temp.path().c_str(), file.c_str()) != 0) {
        return false;
    }
    temp.release();
    syncFolder(folder);
    return true;
}

void removeStaleTemporaries(const std::filesystem::path& file, std::chrono::seconds unchangedFor) {
    const std::string prefix = temporaryPrefix(file);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    for (std::filesystem::directory_iterator it(file.parent_path(), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // symlink_status: a link is looked at (and removed) itself, never followed.
        if (!isTemporaryOf(it->path().filename().string(), prefix) ||
            !std::filesystem::is_regular_file(it->symlink_status(ignored))) {
            continue;
        }
        const auto changed = std::filesystem::last_write_time(it->path(), ignored);
        // With unchangedFor of one hour, a matching file last written two hours ago is removed;
        // one whose time cannot be read is kept.
        if (!ignored && now - changed > unchangedFor) {
            ::unlink(it->path().c_str());
        }
    }
}

}  // namespace navoket
