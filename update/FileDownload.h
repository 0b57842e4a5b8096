#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Bytes.h"
#include "web/HttpFileReader.h"

namespace navoket {

struct DownloadResult {
    HttpReadFailure failure = HttpReadFailure::none;
    long status = 0;
    bool fileFailed = false;     // the download folder could not take the file
    std::filesystem::path file;  // where the complete file was saved
    bool succeeded() const { return failure == HttpReadFailure::none && !fileFailed; }
};

// Hears how far a download got: at most once per 64 KiB and once at the end.
using DownloadProgress = std::function<void(std::uint64_t received, std::uint64_t expected)>;

// Reads url into a part file in folder and gives it the name fileName only
// when complete; the certificate is verified and only a 2xx reply is saved.
// Blocks until done; the calling thread's stop token ends it, and then the
// part file goes too.
DownloadResult downloadFile(const Text& url, const std::filesystem::path& folder,
                            const std::string& fileName, const DownloadProgress& progress);

}  // namespace navoket
