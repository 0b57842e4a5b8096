#include "app/UpdateDownload.h"

#include <utility>

namespace navoket {

UpdateDownload::UpdateDownload(ProgressHandler onProgress, FinishedHandler onFinished)
    : m_onProgress(std::move(onProgress)), m_onFinished(std::move(onFinished)) {}

// Cancelling stops the read through the thread's stop token; the part file
// goes with the thread.
bool UpdateDownload::start(const Text& url, const std::filesystem::path& folder,
                           const std::string& fileName) {
    return m_work.start(
        [this, url, folder, fileName](const WindowWork::Post& post) {
            return downloadFile(
                url, folder, fileName,
                [this, &post](std::uint64_t received, std::uint64_t expected) {
                    post([this, received, expected] { m_onProgress(received, expected); });
                });
        },
        [this](const DownloadResult& result) { m_onFinished(result); });
}

}  // namespace navoket
