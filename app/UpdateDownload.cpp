#include "app/UpdateDownload.h"

#include <utility>

#include "app/PartFile.h"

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

// Off the window thread: reads url into a part file in folder and names it
// fileName when complete. progress hears how far it got, at most once per
// progressStep bytes and once at the end.
DownloadResult download(const Text& url, const std::filesystem::path& folder,
                        const std::string& fileName,
                        const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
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

}  // namespace

UpdateDownload::UpdateDownload(ProgressHandler onProgress, FinishedHandler onFinished)
    : m_onProgress(std::move(onProgress)), m_onFinished(std::move(onFinished)) {}

// Cancelling stops the read through the thread's stop token; the part file
// goes with the thread.
bool UpdateDownload::start(const Text& url, const std::filesystem::path& folder,
                           const std::string& fileName) {
    return m_work.start(
        [this, url, folder, fileName](const WindowWork::Post& post) {
            return download(
                url, folder, fileName,
                [this, &post](std::uint64_t received, std::uint64_t expected) {
                    post([this, received, expected] { m_onProgress(received, expected); });
                });
        },
        [this](const DownloadResult& result) { m_onFinished(result); });
}

}  // namespace navoket
