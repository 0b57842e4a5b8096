#pragma once

#include <chrono>
#include <cstdint>

#include "app/UpdateDownload.h"
#include "platform/Bytes.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormWork.h"

class QProgressBar;

namespace navoket {

// The update window "更新窗口": its creation handler reads the version file
// of the download server (off the window thread) and tells whether another
// version is offered; "更新"
// downloads the new executable in the background into the download folder,
// with a progress bar; "忽略此版本" closes the window.
class UpdateWindow {
public:
    static constexpr std::chrono::milliseconds defaultFetchTimeout{10000};

    // fetchTimeout bounds each read of the version file.
    explicit UpdateWindow(std::chrono::milliseconds fetchTimeout = defaultFetchTimeout);

    Form& form() { return m_form; }

    // Loads the window as a modal dialog; returns when it has been closed.
    void loadModal() { m_form.loadModal(); }

private:
    void created();
    void showOffer(bool offered);
    void update();
    void navigate(const Text& address);
    void showProgress(std::uint64_t received, std::uint64_t expected);
    void downloadFinished(const DownloadResult& result);
    void showStatus(const Text& text, unsigned colour);

    Form m_form;
    Label m_verdict;
    Label m_detail;
    Label m_downloadStatus;
    Button m_ignoreButton;
    Button m_updateButton;
    Browser m_browser;
    std::chrono::milliseconds m_fetchTimeout;
    QProgressBar* m_progress = nullptr;  // owned by the window
    // Declared last: they go first, so the reads and a running download end
    // before the window.
    UpdateDownload m_download;
    FormWork m_work{m_form};
};

// What the main window's "检测更新" does.
void openUpdateWindow();

}  // namespace navoket
