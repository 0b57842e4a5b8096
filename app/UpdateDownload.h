#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Bytes.h"
#include "platform/ui/WindowWork.h"
#include "update/FileDownload.h"

namespace navoket {

// One download at a time beside the window thread, so that the window stays
// responsive. The file is written under a temporary name and gets its final
// name only when complete; the certificate is verified and only a 2xx reply
// is saved. Progress and the result are handed to the window thread, never
// after this object is gone.
class UpdateDownload {
public:
    using ProgressHandler = std::function<void(std::uint64_t received, std::uint64_t expected)>;
    using FinishedHandler = std::function<void(const DownloadResult& result)>;

    UpdateDownload(ProgressHandler onProgress, FinishedHandler onFinished);

    bool running() const { return m_work.busy(); }
    // False, starting nothing, while a download runs.
    bool start(const Text& url, const std::filesystem::path& folder, const std::string& fileName);
    // Stops a running download without a result; its temporary file is removed.
    void cancel() { m_work.cancel(); }

private:
    ProgressHandler m_onProgress;
    FinishedHandler m_onFinished;
    // A download runs beside the window; the event that started it has ended.
    WindowWork m_work{WorkKind::background};
};

}  // namespace navoket
