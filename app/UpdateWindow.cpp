#include "app/UpdateWindow.h"

#include <optional>

#include <QFile>
#include <QProgressBar>
#include <QWidget>

#include "app/DownloadFolder.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiText.h"
#include "settings/Endpoints.h"
#include "settings/ProgramTexts.h"
#include "text/CodePageText.h"
#include "update/UpdateVersionText.h"

namespace navoket {
namespace {

// The download server used when the settings name no other.
constexpr const char* builtInUpdateHost = "download.navoket.example.com";
constexpr const char* versionFilePath = "/navoket/v.txt";
constexpr const char* executablePath = "/navoket/navoket.exe";
constexpr const char* executableName = "navoket.exe";

// Windows colour values, 0x00BBGGRR.
constexpr unsigned red = 0x0000FF;
constexpr unsigned blue = 0xC06000;
constexpr unsigned black = 0;

constexpr int heightWithButtons = 172;
constexpr int heightWithoutButtons = 134;

FormDesign updateWindowDesign() {
    using enum ControlKind;
    return {"update",
            "更新窗口",
            50,
            50,
            380,
            heightWithButtons,
            {
                {"标签1", label, 120, 19, 133, 24, "无法查找最新版本"},
                {"标签2", label, 39, 51, 296, 37, "没有获取到最新版本。"},
                {"a", button, 32, 95, 80, 32, "忽略此版本"},
                {"b", button, 272, 95, 80, 32, "更新"},
                {"d", browser, 168, 16, 100, 100, ""},
                // The download's state, below the buttons.
                {"标签3", label, 32, 151, 320, 18, ""},
            }};
}

Text updateAddress(const char* path) {
    return "https://" + endpointHost(SettingKey::updateHost, builtInUpdateHost) + path;
}

// The version file, up to its first zero byte; nothing when it could not be
// read as a complete 2xx reply within the bounds.
std::optional<Text> readVersionText(const Text& url, std::chrono::milliseconds timeout) {
    HttpReadOptions options;
    options.connectTimeout = timeout;
    options.totalTimeout = timeout;
    options.stallTimeout = timeout;
    const HttpReadResult read = readHttpFile(url, options);
    if (!read.succeeded()) {
        return std::nullopt;
    }
    return bytesToText(read.body);
}

Text failureText(const DownloadResult& result) {
    if (result.fileFailed) {
        return ansiText("下载失败：无法写入下载文件夹。");
    }
    switch (result.failure) {
        case HttpReadFailure::unreachable:
            return ansiText("下载失败：无法连接到下载服务器。");
        case HttpReadFailure::tlsFailure:
            return ansiText("下载失败：服务器证书没有通过验证，文件没有保存。");
        case HttpReadFailure::timedOut:
            return ansiText("下载失败：服务器长时间没有响应，文件没有保存。");
        case HttpReadFailure::protocolRefused:
            return ansiText("下载失败：服务器转向了不安全的地址，文件没有保存。");
        case HttpReadFailure::tooLarge:
            return ansiText("下载失败：文件过大，没有保存。");
        case HttpReadFailure::errorStatus:
            return ansiText("下载失败：服务器返回错误状态 ") + std::to_string(result.status) +
                   ansiText("，文件没有保存。");
        default:
            return ansiText("下载失败：连接中断，文件不完整，没有保存。");
    }
}

}  // namespace

UpdateWindow::UpdateWindow(std::chrono::milliseconds fetchTimeout)
    : m_form(updateWindowDesign()),
      m_verdict(m_form.label("标签1")),
      m_detail(m_form.label("标签2")),
      m_downloadStatus(m_form.label("标签3")),
      m_ignoreButton(m_form.button("a")),
      m_updateButton(m_form.button("b")),
      m_browser(m_form.browser("d")),
      m_fetchTimeout(fetchTimeout),
      m_download([this](std::uint64_t received,
                        std::uint64_t expected) { showProgress(received, expected); },
                 [this](const DownloadResult& result) { downloadFinished(result); }) {
    // The placeholder of the browser stays behind the labels it overlaps.
    m_browser.widget()->lower();
    m_progress = new QProgressBar(m_form.window());
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(32, 134, 320, 14);
    m_progress->hide();

    m_form.onCreated([this] { created(); });
    m_ignoreButton.onClicked([this] { m_form.close(); });
    m_updateButton.onClicked([this] { update(); });
    m_browser.onNavigate([this](const Text& address) { navigate(address); });
    // "忽略此版本" only closes the window, which ends the reads too.
    m_work.keepUsable(m_ignoreButton);
    // Closing the window ends a running download and removes its unfinished file.
    m_form.onClosed([this] { m_download.cancel(); });
}

// The verdict follows the first read, the detail shows the second; both wait
// off the window thread. A version file that cannot be read is no offer: the
// design texts stay and no button is shown.
void UpdateWindow::created() {
    const auto read = [url = updateAddress(versionFilePath), timeout = m_fetchTimeout] {
        return readVersionText(url, timeout);
    };
    m_work.run(read, [this, read](const std::optional<Text>& first) {
        if (!first) {
            showOffer(false);
            return;
        }
        const bool offered = *first != programTexts().programVersion;
        m_verdict.setCaption(ansiText(offered ? "当前存在最新版本" : "当前没有最新版本"));
        m_verdict.setColour(offered ? red : blue);
        m_work.run(read, [this, offered](const std::optional<Text>& second) {
            if (second) {
                m_detail.setCaption(versionDetailText(programTexts().programVersion, *second));
            }
            showOffer(offered);
        });
    });
}

void UpdateWindow::showOffer(bool offered) {
    if (offered) {
        m_form.setHeight(heightWithButtons);
        m_ignoreButton.setVisible(true);
        m_updateButton.setVisible(true);
    } else {
        m_ignoreButton.setVisible(false);
        m_updateButton.setVisible(false);
        m_form.setHeight(heightWithoutButtons);
    }
}

// "更新": the browser control is sent to the executable, which starts the
// download, and the user is told at once, without waiting for it.
void UpdateWindow::update() {
    m_browser.setAddress(updateAddress(executablePath));
    showMessageBox(ansiText("您的下载请求马上就会被服务器接受。若没有启动下载，请检查是否丢失 "
                            "Internet Explorer 内核。"),
                   ansiText("Navoket"), messageBoxOk | messageBoxIconInformation);
}

// A second navigation while a download runs starts no second download.
void UpdateWindow::navigate(const Text& address) {
    if (!m_download.start(address, downloadFolder(), executableName)) {
        return;
    }
    m_progress->setRange(0, 0);
    m_progress->show();
    showStatus(ansiText("正在下载新版本……"), black);
}

void UpdateWindow::showProgress(std::uint64_t received, std::uint64_t expected) {
    if (expected == 0) {
        return;
    }
    m_progress->setRange(0, 1000);
    m_progress->setValue(
        static_cast<int>(std::min<std::uint64_t>(received, expected) * 1000 / expected));
}

void UpdateWindow::downloadFinished(const DownloadResult& result) {
    m_progress->hide();
    if (result.succeeded()) {
        showStatus(
            ansiText("下载完成，已保存为 ") + fromQString(QFile::decodeName(result.file.c_str())),
            blue);
    } else {
        showStatus(failureText(result), red);
    }
}

void UpdateWindow::showStatus(const Text& text, unsigned colour) {
    m_downloadStatus.setCaption(text);
    m_downloadStatus.setColour(colour);
}

void openUpdateWindow() {
    UpdateWindow window;
    window.loadModal();
}

}  // namespace navoket
