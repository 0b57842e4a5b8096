#include "app/MainWindow.h"

#include <cstdint>

#include <QEventLoop>

#include "app/HistoryWindow.h"
#include "app/SettingsWindow.h"
#include "app/UpdateWindow.h"
#include "lookup/LookupPublicAddress.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/profile/Registry.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"
#include "watch/ManualCheck.h"
#include "watch/ui/PatrolWindow.h"

namespace navoket {
namespace {

FormDesign mainWindowDesign() {
    using enum ControlKind;
    return {"main",
            "船期变动检测",
            50,
            50,
            1039,
            117,
            {
                {"标签1", label, 16, 16, 40, 24, "船名"},
                {"编辑框1", editBox, 57, 16, 255, 21, ""},
                {"按钮4", button, 319, 10, 73, 30, "确认"},
                {"时钟1", timer, 0, 0, 0, 0, "", 1000},
                {"标签2", label, 485, 15, 40, 24, "日期："},
                {"标签3", label, 529, 15, 216, 24, "正在获取时间..."},
                {"按钮3", button, 758, 10, 80, 32, "自动巡查"},
                {"按钮2", button, 847, 10, 80, 32, "配置"},
                {"按钮1", button, 936, 10, 80, 32, "检测更新"},
                {"标签4", label, 16, 55, 344, 23, "加载中...."},
                {"标签5", label, 375, 55, 466, 24,
                 "该工具面向外贸企业人员追踪船舶动态的需求。是面向舟程汇览网站无盈利性质的软件。"},
                {"按钮6", button, 848, 48, 80, 32, "反馈和支持"},
                {"按钮5", button, 936, 48, 80, 32, "刷新缓存"},
                // In the free space beside "确认".
                {"history", button, 399, 10, 80, 30, "历史记录"},
            }};
}

// The browser engine's modes for our executable, read by the embedded browser
// of the update window.
constexpr std::uint32_t browserFeatureValue = 9999;
const char* const browserEmulationKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
const char* const gpuRenderingKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING";

Text locationCaption(const Text& address) {
    return ansiText("操作在 ") + address + ansiText(" 上被安全执行。");
}

}  // namespace

MainWindow::MainWindow()
    : m_form(mainWindowDesign()),
      m_nameBox(m_form.editBox("编辑框1")),
      m_checkButton(m_form.button("按钮4")),
      m_refreshButton(m_form.button("按钮5")),
      m_patrolButton(m_form.button("按钮3")),
      m_settingsButton(m_form.button("按钮2")),
      m_updateButton(m_form.button("按钮1")),
      m_historyButton(m_form.button("history")),
      m_clock(m_form.timer("时钟1")),
      m_clockLabel(m_form.label("标签3")),
      m_locationLabel(m_form.label("标签4")) {
    m_form.onCreated([this] { created(); });
    m_form.onClosed([this] { closed(); });
    m_clock.onTick([this] { clockTick(); });
    m_checkButton.onClicked([this] { check(); });
    m_refreshButton.onClicked([this] { refresh(); });
    m_settingsButton.onClicked([] { openSettingsWindow(); });
    m_updateButton.onClicked([] { openUpdateWindow(); });
    m_patrolButton.onClicked([] { openPatrolWindow(programTexts().dataPageUrl); });
    m_historyButton.onClicked([] { openHistoryWindow(); });
    // "按钮6" ("反馈和支持") has no handler.
}

void MainWindow::created() {
    setFixedProgramTexts();
    if (!firstRunMarkerExists()) {
        firstRunSetup();
        showMessageBox(ansiText("欲正式使用该程序，请先配置您的邮箱信息和船名。"),
                       ansiText("使用须知"), messageBoxOk | messageBoxIconInformation);
        openSettingsWindow();
    }
    m_form.setCaption(ansiText("Navoket ") + programTexts().programVersion);
    // "标签4" keeps its design text "加载中...." until the lookup ends.
    startLocationLookup();
    // Failing registry writes are ignored, as the program always did.
    registrySetDword(registryCurrentUser, browserEmulationKey, executableName(),
                     browserFeatureValue);
    registrySetDword(registryCurrentUser, gpuRenderingKey, executableName(), browserFeatureValue);
    // "0" is the one unset value; anything else, the empty text included, is
    // a default vessel name.
    const Text name = readSetting(SettingKey::vesselName);
    if (name != "0") {
        m_nameBox.setText(name);
    }
}

// The lookup's host is read here, on the window thread; the thread asks the
// service with the address alone.
void MainWindow::startLocationLookup() {
    m_lookup.start([url = addressServiceUrl(0)] { return askAddressService(0, url); },
                   [this](const PublicAddress& found) { showLocation(found.address); });
}

void MainWindow::showLocation(const Text& address) {
    m_locationLabel.setCaption(locationCaption(address));
    if (m_locationWait != nullptr) {
        m_locationWait->quit();
    }
}

// The waits of the window end with it: no thread outlives the window.
void MainWindow::closed() {
    m_lookup.cancel();
    if (m_locationWait != nullptr) {
        m_locationWait->quit();
    }
}

void MainWindow::waitForLocation() {
    if (!m_lookup.busy() || m_locationWait != nullptr) {
        return;
    }
    QEventLoop loop;
    m_locationWait = &loop;
    loop.exec();
    m_locationWait = nullptr;
}

// "确认": the name exactly as typed; post text, block and digest stay in the
// program texts until the next check. The verdict compares with the baseline
// as stored when the reply is in. It is shown while the check is recorded
// beside the window: the user never waits for the history.
void MainWindow::check() {
    const Text name = m_nameBox.text();
    ProgramTexts& texts = programTexts();
    texts.checkPostText = "vessel=" + name;
    m_work.run(
        [url = texts.dataPageUrl, name](const WindowWork::Post& post) {
            const VesselFetch fetch = fetchVesselDigest(url, name);
            const CheckVerdict verdict = judgeCheck(fetch);
            post([fetch, verdict] {
                ProgramTexts& kept = programTexts();
                kept.checkBlock = fetch.block;
                kept.checkDigest = fetch.digest;
                tellCheckVerdict(fetch, verdict);
            });
            recordCheck(name, fetch, verdict.outcome);
        },
        [] {});
}

// "刷新缓存": the stored name, never the typed one; block and digest stay in
// the program texts. Stored and recorded beside the window; a refresh that
// stores nothing is told on the window thread.
void MainWindow::refresh() {
    m_work.run(
        [url = programTexts().dataPageUrl,
         name = readSetting(SettingKey::vesselName)](const WindowWork::Post& post) {
            const VesselFetch fetch = fetchVesselDigest(url, name);
            const RefreshResult result = storeBaseline(fetch);
            post([fetch, result] {
                ProgramTexts& kept = programTexts();
                kept.lastVesselBlock = fetch.block;
                kept.lastVesselDigest = fetch.digest;
                tellRefreshResult(result);
            });
            recordRefresh(name, fetch, result);
        },
        [] {});
}

void MainWindow::clockTick() {
    m_clockLabel.setCaption(currentTimeText());
}

}  // namespace navoket
