#include "update/FileDownload.h"

#include "update/PartFile.h"

namespace navoket {
namespace {

// An executable of any sensible size, but not an endless stream.
constexpr std::size_t maxDownloadBytes = std::size_t{1} << 30;
// Progress is handed over at most once per this many bytes.
constexpr std::uint64_t progressStep = 64 * 1024;

HttpReadOptions downloadOptions() {
    HttpReadOptions options;
    options.maxBytes = maxDownloadBytes;
    options.connectTimeout = std::chrono::seconds(15);
    // A large file on a slow line may take long; only a stall ends it.
    options.totalTimeout = std::chrono::milliseconds(0);
    options.stallTimeout = std::chrono::seconds(30);
    options.requireSuccessStatus = true;
    return options;
}

}  // namespace

DownloadResult downloadFile(const Text& url, const std::filesystem::path& folder,
                            const std::string& fileName, const DownloadProgress& progress) {
    DownloadResult result;
    PartFile part(folder, fileName);
    if (!part.valid()) {
        result.fileFailed = true;
        return result;
    }
    HttpReadOptions options = downloadOptions();
    options.sink = [&part](std::string_view bytes) { return part.write(bytes); };
    std::uint64_t reported = 0;
    options.progress = [&progress, &reported](std::uint64_t received, std::uint64_t expected) {
        if (received >= reported + progressStep ||
            (expected != 0 && received == expected && received != reported)) {
            reported = received;
            progress(received, expected);
        }
        return true;
    };
    const HttpReadResult read = readHttpFile(url, options);
    result.failure = read.failure;
    result.status = read.status;
    result.fileFailed = read.failure == HttpReadFailure::sinkFailed;
    if (read.failure == HttpReadFailure::none) {
        result.file = part.complete();
        result.fileFailed = result.file.empty();
    }
    return result;
}

}  // namespace navoket
