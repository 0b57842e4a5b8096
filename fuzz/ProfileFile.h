#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "fuzz/FuzzCheck.h"
#include "platform/Bytes.h"
#include "platform/DriveC.h"

namespace navoket::fuzz {

// One settings file in a private temporary folder that stands for drive C:,
// made on first use and removed when the process ends (or before a failed
// check aborts it).
class ProfileFile {
public:
    static constexpr const char* windowsName = "C:\\config.ini";

    static ProfileFile& instance() {
        static ProfileFile file;
        return file;
    }

    const std::filesystem::path& path() const { return m_path; }

    void write(const Bytes& content) const {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        FUZZ_CHECK(out.good());
    }

    Bytes read() const {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

private:
    ProfileFile() {
        std::string folder = (std::filesystem::temp_directory_path() / "navoket-fuzz-XXXXXX");
        FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
        s_folder = folder;
        failureCleanup = removeFolder;
        setDriveRoot(s_folder);
        m_path = s_folder / "config.ini";
    }

    ~ProfileFile() { removeFolder(); }

    static void removeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }

    // Static, so that the cleanup that a sanitizer runs can reach it.
    static inline std::filesystem::path s_folder;
    std::filesystem::path m_path;
};

}  // namespace navoket::fuzz
