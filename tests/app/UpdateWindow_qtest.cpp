/*
 * Qt tests drive the update window against a local TLS server that records each request it gets
 * and answers from replies scripted before the window opens. Each test opens the window through
 * openWith, which waits until the window's background reads have ended. The test then checks
 * captions, colours, visibility, height and the files in the download folder. On opening, the
 * window reads the version file twice: the first read decides whether a newer version is offered,
 * and the second fills the detail label 标签2. init gives every test a fresh GUI fixture, trust in
 * the server's certificate and an update endpoint that points at the server's port.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "app/MainWindow.h"
#include "app/UpdateWindow.h"
#include "net/TestTrust.h"
#include "platform/DriveC.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/WindowWork.h"
#include "settings/ProgramTexts.h"
#include "settings/Settings.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingHttpServer.h"

using navoket::Form;
using navoket::Text;
using navoket::UpdateWindow;
using navoket::test::cp;
using navoket::test::GuiFixture;
using navoket::test::RecordingHttpServer;
using navoket::test::shown;
using nlohmann::json;

namespace {

// Caption colours the tests expect. Red marks an offered update or a failed download; blue marks a
// current version or a finished download.
constexpr unsigned red = 0x0000FF;
constexpr unsigned blue = 0xC06000;
// Fetch time limit given to each window that openWith builds. It keeps the stalled and unreachable
// cases of failedVersionCheckOffersNothing within their ten-second bound.
constexpr auto shortFetch = std::chrono::milliseconds(1500);

// Expected text of 标签2, with the server's version inserted exactly as given. A version with a line
// break, or an empty one, appears unchanged between the fixed parts.
QString detail(const char* version) {
    return QString::fromUtf8("当前您的版本为 0.2 。然而，从服务器上获取的最新版本是 ") +
           QString::fromLatin1(version) + QString::fromUtf8(" 。");
}

// Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
// fails at once.
std::string fileContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the download folder, temporary files included.
QStringList downloadedNames() {
    QStringList names;
    std::error_code ignored;
    // The error-code form of the iterator turns a missing Downloads folder, or a plain file in its
    // place, into an empty list instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(navoket::driveRoot() / "Downloads", ignored)) {
        names << QString::fromStdString(entry.path().filename().string());
    }
    // Sorted so that comparisons with expected lists do not depend on directory order.
    names.sort();
    return names;
}

// Counts the recorded GET requests for exactly this path. The space after the path keeps a longer
// path with the same start from being counted.
int requestsFor(RecordingHttpServer& server, const std::string& path) {
    int count = 0;
    for (const std::string& request : server.requests()) {
        count += request.starts_with("GET " + path + " ") ? 1 : 0;
    }
    return count;
}

}  // namespace

// Each slot is one test. Qt Test runs init before every test and cleanup after it, and each _data
// slot feeds its test row by row.
class UpdateWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void versionCheck_data();
    void versionCheck();
    void failedVersionCheckOffersNothing_data();
    void failedVersionCheckOffersNothing();
    void longVersionTextIsShownBounded();
    void ignoreClosesAndTheNextOpeningAsksAgain();
    void checkButtonOpensTheWindowModally();
    void downloadCompletesIntoTheDownloadFolder();
    void downloadNeverReplacesAFile();
    void failedDownloadLeavesNoFile_data();
    void failedDownloadLeavesNoFile();
    void secondClickAndClosingDuringDownload();
    void closingEndsAVersionReadThatWaits();

private:
    // Opens the window against the test server after scripting its replies.
    std::unique_ptr<UpdateWindow> openWith(const std::vector<json>& replies);
    // Caption of the named control in the form it takes on screen, for comparison with UTF-8
    // literals.
    QString caption(UpdateWindow& window, const char* control) {
        return shown(window.form().controlCaption(cp(control)));
    }

    // Path where the test server writes its certificate. It lies in m_certificateFolder, which
    // lasts for the whole run.
    std::string certificate() const;

    QTemporaryDir m_certificateFolder;
    // Created once in initTestCase and shared by all tests; init clears its recorded requests
    // before each one.
    std::unique_ptr<RecordingHttpServer> m_server;
    // Rebuilt for each test in init and dropped in cleanup, so each test starts from its own
    // fixture and its own list of message boxes.
    std::unique_ptr<GuiFixture> m_fixture;
};

std::string UpdateWindowTest::certificate() const {
    return m_certificateFolder.filePath(QStringLiteral("server.pem")).toStdString();
}

// Starts the TLS server once for the whole run and makes the program trust the certificate the
// server wrote.
void UpdateWindowTest::initTestCase() {
    const std::string certificate = this->certificate();
    m_server = std::make_unique<RecordingHttpServer>(
        RecordingHttpServer::Options{.tls = true, .certificateOut = certificate});
    QVERIFY(m_server->ready());
    navoket::setExtraCaFileForTesting(certificate);
}

void UpdateWindowTest::init() {
    // Clearing the record makes each test's request counts start from zero.
    QVERIFY(m_server->clear());
    // Trust is set again because some tests remove it while they run.
    navoket::setExtraCaFileForTesting(certificate());
    m_fixture = std::make_unique<GuiFixture>();
    m_fixture->prepareEarlierRun("0");
    // The window reads the update server's address from this setting. Writing another port here,
    // as failure 7 does, sends the reads elsewhere.
    navoket::writeSetting("Endpoints", "update", "127.0.0.1:" + std::to_string(m_server->port()));
    navoket::setFixedProgramTexts();
}

void UpdateWindowTest::cleanup() {
    m_fixture.reset();
}

// Replies must be scripted before the window is built, because opening starts the version reads at
// once.
std::unique_ptr<UpdateWindow> UpdateWindowTest::openWith(const std::vector<json>& replies) {
    m_server->script(replies);
    auto window = std::make_unique<UpdateWindow>(shortFetch);
    window->form().open();
    // The creation handler's reads end off the window thread.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(navoket::windowWorkOut(), 0, 20000); }();
    return window;
}

void UpdateWindowTest::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // Each row carries the control's object name, its expected geometry and its caption before any
    // version has been read.
    const auto row = [](const char* name, QRect geometry, const char* caption) {
        QTest::newRow(name) << QString::fromUtf8(name) << geometry << QString::fromUtf8(caption);
    };
    row("标签1", {120, 19, 133, 24}, "无法查找最新版本");
    row("标签2", {39, 51, 296, 37}, "没有获取到最新版本。");
    row("a", {32, 95, 80, 32}, "忽略此版本");
    row("b", {272, 95, 80, 32}, "更新");
    row("d", {168, 16, 100, 100}, "");
}

void UpdateWindowTest::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // The window is built but never opened, so the captions checked are the design texts.
    UpdateWindow window;
    QWidget* top = window.form().window();
    QCOMPARE(top->windowTitle(), QString::fromUtf8("更新窗口"));
    // 172 is the full height, with the buttons. versionCheck shows the form shrinking to 134 when
    // nothing is offered.
    QCOMPARE(top->size(), QSize(380, 172));
    auto* control = top->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(shown(window.form().controlCaption(navoket::fromQString(name))), caption);
    QCOMPARE(window.form().controlKind(cp("d")), navoket::ControlKind::browser);
}

void UpdateWindowTest::versionCheck_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("label2");
    // shownVersion goes through detail, so each row states only the version part of 标签2.
    const auto row = [](const char* name, QByteArray first, QByteArray second, bool offered,
                        const char* shownVersion) {
        QTest::newRow(name) << first << second << offered << detail(shownVersion);
    };
    row("equal", "0.2", "0.2", false, "0.2");
    row("newer", "0.3", "0.3", true, "0.3");
    row("older", "0.1", "0.1", true, "0.1");
    // A trailing line break is not trimmed, so "0.2" plus CRLF differs from "0.2" and is offered.
    row("line break", "0.2\r\n", "0.2\r\n", true, "0.2\r\n");
    row("empty", "", "", true, "");
    // The explicit length keeps the bytes after the zero byte in the reply. The window stops at
    // the zero byte, reads "0.2" and offers nothing.
    row("zero byte ends the text", QByteArray("0.2\0junk", 8), QByteArray("0.2\0junk", 8), false,
        "0.2");
    // The two reads differ on purpose: the verdict follows the first reply and 标签2 follows the
    // second.
    row("verdict from the first read", "0.2", "0.3", false, "0.3");
    row("detail from the second read", "0.3", "0.2", true, "0.2");
}

// Exact comparison with "0.2", nothing trimmed; the second read fills "标签2".
void UpdateWindowTest::versionCheck() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, offered);
    QFETCH(QString, label2);
    // Two replies, one for each read of the version file made on opening.
    auto window = openWith({{{"body", first.toStdString()}}, {{"body", second.toStdString()}}});
    QCOMPARE(caption(*window, "标签1"),
             QString::fromUtf8(offered ? "当前存在最新版本" : "当前没有最新版本"));
    QCOMPARE(window->form().controlColour(cp("标签1")), offered ? red : blue);
    QCOMPARE(caption(*window, "标签2"), label2);
    QCOMPARE(window->form().controlVisible(cp("a")), offered);
    QCOMPARE(window->form().controlVisible(cp("b")), offered);
    // Offering shows the two buttons at the full height of 172. Without them the form shrinks to
    // 134.
    QCOMPARE(window->form().height(), offered ? 172 : 134);
    QCOMPARE(requestsFor(*m_server, "/navoket/v.txt"), 2);
}

void UpdateWindowTest::failedVersionCheckOffersNothing_data() {
    QTest::addColumn<int>("failure");
    // The row order must match the replies array in the test, because each row passes only the
    // index.
    const char* names[] = {"not found",        "server error", "10 MiB file",
                           "cut off",          "stalled",      "redirect to plain http",
                           "untrusted server", "unreachable"};
    for (int i = 0; i < 8; ++i) {
        QTest::newRow(names[i]) << i;
    }
}

// No connection, a failed certificate, an error status or an unusable reply is
// no newer version: the design texts stay and nothing is offered.
void UpdateWindowTest::failedVersionCheckOffersNothing() {
    QFETCH(int, failure);
    const std::vector<json> replies[] = {
        {{{"status", "HTTP/1.1 404 Not Found"}, {"body", "0.3"}}},
        {{{"status", "HTTP/1.1 500 Internal Server Error"}, {"body", "0.3"}}},
        {{{"bodySize", 10 * 1024 * 1024}}},
        {{{"body", "0.3 and more"}, {"cutAfter", 3}}},
        {{{"silent", true}}},
        {{{"status", "HTTP/1.1 302 Found"},
          {"headers", {"Location: http://127.0.0.1:1/navoket/v.txt"}}}},
        {{{"body", "0.3"}}},
        {},
    };
    // The server still answers, but once the extra trust is removed its certificate no longer
    // verifies.
    if (failure == 6) {
        navoket::setExtraCaFileForTesting({});
    }
    if (failure == 7) {
        // The endpoint now points away from the test server, whose reply list for this case is
        // empty.
        navoket::writeSetting("Endpoints", "update", "127.0.0.1:1");
    }
    const auto start = std::chrono::steady_clock::now();
    auto window = openWith(replies[failure]);
    // With a fetch limit of 1.5 seconds, a stalled or failing read must give up well within ten
    // seconds.
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(10));
    QCOMPARE(caption(*window, "标签1"), QString::fromUtf8("无法查找最新版本"));
    QCOMPARE(caption(*window, "标签2"), QString::fromUtf8("没有获取到最新版本。"));
    // Zero is the colour all failure cases share, distinct from both red and blue.
    QCOMPARE(window->form().controlColour(cp("标签1")), 0U);
    QVERIFY(!window->form().controlVisible(cp("a")));
    QVERIFY(!window->form().controlVisible(cp("b")));
    QCOMPARE(window->form().height(), 134);
    // A failed check creates no download folder at all.
    QVERIFY(!std::filesystem::exists(navoket::driveRoot() / "Downloads"));
}

// A long text under the size bound is a version text like any other, shown
// cut to 100 bytes without splitting a double-byte character.
void UpdateWindowTest::longVersionTextIsShownBounded() {
    // Four leading bytes, then 20000 rounds that alternate a two-byte pair with a three-byte run
    // ending in CRLF.
    std::string garbage = "\x01\x02\x03\x04";
    for (int i = 0; i < 20000; ++i) {
        garbage += i % 2 == 0 ? "\xd6\xd0" : "\x7f\r\n";
    }
    auto window = openWith({{{"body", garbage}}, {{"body", garbage}}});
    QCOMPARE(caption(*window, "标签1"), QString::fromUtf8("当前存在最新版本"));
    // The caption keeps 99 bytes of the text. The 4 leading bytes plus 19 rounds of 5 bytes end at
    // offset 99, where the next two-byte pair begins. Cutting at 100 would split that pair, so the
    // cut falls before it and an ellipsis follows.
    QCOMPARE(window->form().controlCaption(cp("标签2")),
             cp("当前您的版本为 0.2 。然而，从服务器上获取的最新版本是 ") + garbage.substr(0, 99) +
                 cp("…… 。"));
    QCOMPARE(window->form().height(), 172);
}

void UpdateWindowTest::ignoreClosesAndTheNextOpeningAsksAgain() {
    // Ignoring closes the window without remembering the version. The second opening therefore
    // reads and offers 0.3 again, which makes four reads in all.
    for (int opening = 0; opening < 2; ++opening) {
        auto window = openWith({{{"body", "0.3"}}, {{"body", "0.3"}}});
        QVERIFY(window->form().isOpen());
        QCOMPARE(caption(*window, "标签1"), QString::fromUtf8("当前存在最新版本"));
        QVERIFY(window->form().click(cp("a")));
        QVERIFY(!window->form().isOpen());
    }
    QCOMPARE(requestsFor(*m_server, "/navoket/v.txt"), 4);
}

void UpdateWindowTest::checkButtonOpensTheWindowModally() {
    m_server->script({{{"body", "0.3"}}, {{"body", "0.3"}}});
    navoket::MainWindow window;
    window.open();
    QStringList windows;
    QString verdict;
    bool mainTookClick = true;
    // Clicking 按钮1 below does not return while the update window is open. These checks therefore
    // run from a zero-delay timer inside that wait.
    QTimer::singleShot(0, [&] {
        for (const Form* form : navoket::openForms()) {
            windows << shown(form->windowName());
        }
        // While the update window is open, a click on the main window must be refused.
        mainTookClick = window.form().click(cp("按钮1"));
        Form* update = navoket::findOpenForm("update");
        QVERIFY(update != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(navoket::windowWorkOut(), 0, 20000);
        verdict = shown(update->controlCaption(cp("标签1")));
        // Clicking ignore closes the update window, which lets the outer click return true.
        QVERIFY(update->click(cp("a")));
    });
    QVERIFY(window.form().click(cp("按钮1")));
    QCOMPARE(windows, (QStringList{QStringLiteral("main"), QStringLiteral("update")}));
    QVERIFY(!mainTookClick);
    QCOMPARE(verdict, QString::fromUtf8("当前存在最新版本"));
    // Only the main window remains once the update window has closed.
    QCOMPARE(navoket::openForms().size(), std::size_t{1});
}

void UpdateWindowTest::downloadCompletesIntoTheDownloadFolder() {
    // Just over 2 MiB. The server fills the body with 'x' bytes, as the content check below shows.
    constexpr int size = 2 * 1024 * 1024 + 5;
    // The third reply answers the download request made by the click on 更新.
    auto window = openWith({{{"body", "0.3"}}, {{"body", "0.3"}}, {{"bodySize", size}}});
    QVERIFY(window->form().click(cp("b")));

    // The click also points the browser control at the download address on the same server.
    QCOMPARE(window->form().browserAddress(cp("d")),
             "https://127.0.0.1:" + std::to_string(m_server->port()) + "/navoket/navoket.exe");
    // Exactly one message box accompanies the click, with the text, title and flags checked below.
    QCOMPARE(m_fixture->boxes().size(), std::size_t{1});
    QCOMPARE(shown(m_fixture->boxes()[0].text),
             QString::fromUtf8("您的下载请求马上就会被服务器接受。若没有启动下载，请检查是否丢失 "
                               "Internet Explorer 内核。"));
    QCOMPARE(shown(m_fixture->boxes()[0].title), QStringLiteral("Navoket"));
    QCOMPARE(m_fixture->boxes()[0].flags, 0x2040U);

    // The file keeps the name taken from the download address.
    const std::filesystem::path saved = navoket::driveRoot() / "Downloads" / "navoket.exe";
    QTRY_VERIFY_WITH_TIMEOUT(caption(*window, "标签3").startsWith(QString::fromUtf8("下载完成")),
                             20000);
    QCOMPARE(caption(*window, "标签3"),
             QString::fromUtf8("下载完成，已保存为 ") + QString::fromStdString(saved.string()));
    QCOMPARE(window->form().controlColour(cp("标签3")), blue);
    QCOMPARE(downloadedNames(), QStringList{QStringLiteral("navoket.exe")});
    QCOMPARE(fileContent(saved), std::string(size, 'x'));
    auto* progress = window->form().window()->findChild<QProgressBar*>(QStringLiteral("progress"));
    // The progress bar is hidden again once the download has finished.
    QVERIFY(progress != nullptr && progress->isHidden());
    QCOMPARE(requestsFor(*m_server, "/navoket/navoket.exe"), 1);
}

void UpdateWindowTest::downloadNeverReplacesAFile() {
    const std::filesystem::path folder = navoket::driveRoot() / "Downloads";
    std::filesystem::create_directories(folder);
    // An existing file under the target name must survive the download unchanged.
    std::ofstream(folder / "navoket.exe") << "old";
    auto window = openWith({{{"body", "0.3"}}, {{"body", "0.3"}}, {{"body", "new"}}});
    QVERIFY(window->form().click(cp("b")));
    QTRY_VERIFY_WITH_TIMEOUT(caption(*window, "标签3").startsWith(QString::fromUtf8("下载完成")),
                             20000);
    // The new file takes a free name, with a counter in parentheses before the extension.
    QCOMPARE(downloadedNames(),
             (QStringList{QStringLiteral("navoket (1).exe"), QStringLiteral("navoket.exe")}));
    QCOMPARE(fileContent(folder / "navoket.exe"), std::string("old"));
    QCOMPARE(fileContent(folder / "navoket (1).exe"), std::string("new"));
}

void UpdateWindowTest::failedDownloadLeavesNoFile_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("status");
    QTest::newRow("cut off mid-way")
        << 0 << QString::fromUtf8("下载失败：连接中断，文件不完整，没有保存。");
    QTest::newRow("not found") << 1
                               << QString::fromUtf8(
                                      "下载失败：服务器返回错误状态 404，文件没有保存。");
    QTest::newRow("redirect to plain http")
        << 2 << QString::fromUtf8("下载失败：服务器转向了不安全的地址，文件没有保存。");
    QTest::newRow("untrusted server")
        << 3 << QString::fromUtf8("下载失败：服务器证书没有通过验证，文件没有保存。");
    QTest::newRow("download folder unusable")
        << 4 << QString::fromUtf8("下载失败：无法写入下载文件夹。");
}

// An executable that did not arrive whole from a verified server with a
// success status is never saved; the window tells why.
void UpdateWindowTest::failedDownloadLeavesNoFile() {
    QFETCH(int, failure);
    QFETCH(QString, status);
    // Order matches the rows of the _data slot; index 2 redirects to plain http on the same port.
    const json downloadReplies[] = {
        {{"bodySize", 200000}, {"cutAfter", 70000}},
        {{"status", "HTTP/1.1 404 Not Found"}, {"body", "no such file"}},
        {{"status", "HTTP/1.1 302 Found"},
         {"headers",
          {"Location: http://127.0.0.1:" + std::to_string(m_server->port()) +
           "/navoket/navoket.exe"}}},
        {{"body", "MZ"}},
        {{"body", "MZ"}},
    };
    // Failures 3 and 4 are set up only after opening, so both version reads succeed and only the
    // download meets the failure.
    auto window = openWith({{{"body", "0.3"}}, {{"body", "0.3"}}, downloadReplies[failure]});
    if (failure == 3) {
        // With trust removed after the version reads, the download's certificate check fails.
        navoket::setExtraCaFileForTesting({});
    }
    if (failure == 4) {
        // A plain file where the Downloads folder should be makes the folder unusable.
        std::ofstream(navoket::driveRoot() / "Downloads") << "a file, not a folder";
    }
    QVERIFY(window->form().click(cp("b")));
    QTRY_VERIFY_WITH_TIMEOUT(caption(*window, "标签3").startsWith(QString::fromUtf8("下载失败")),
                             20000);
    QCOMPARE(caption(*window, "标签3"), status);
    QCOMPARE(window->form().controlColour(cp("标签3")), red);
    // No file, temporary parts included, may remain. In case 4 the iterator fails on the plain
    // file and the list is empty.
    QCOMPARE(downloadedNames(), QStringList{});
    QVERIFY(window->form().isOpen());
    // Cases 0 to 2 reach the server once; for cases 3 and 4 no download request is recorded.
    QCOMPARE(requestsFor(*m_server, "/navoket/navoket.exe"), failure >= 3 ? 0 : 1);
}

// A download that stalls half-way: the window shows its progress and stays
// usable, the part written so far has a temporary name, a second click starts
// nothing more, and closing the window ends the download at once with nothing
// left behind.
void UpdateWindowTest::secondClickAndClosingDuringDownload() {
    auto window = openWith(
        {{{"body", "0.3"}}, {{"body", "0.3"}}, {{"bodySize", 200000}, {"holdAfter", 100000}}});
    QVERIFY(window->form().click(cp("b")));
    QCOMPARE(caption(*window, "标签3"), QString::fromUtf8("正在下载新版本……"));
    auto* progress = window->form().window()->findChild<QProgressBar*>(QStringLiteral("progress"));
    QVERIFY(progress != nullptr && !progress->isHidden());
    // With half the body sent, the bar must pass 300 and stay at or below 500.
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() >= 300, 10000);
    QVERIFY(progress->value() <= 500);
    const QStringList partial = downloadedNames();
    QCOMPARE(partial.size(), 1);
    // The partial file carries the target name followed by a temporary part and the .part ending.
    QVERIFY(partial[0].startsWith(QStringLiteral("navoket.exe.")));
    QVERIFY(partial[0].endsWith(QStringLiteral(".part")));

    // The second click is accepted and shows a second message box, yet the request count at the
    // end stays one.
    QVERIFY(window->form().click(cp("b")));
    QCOMPARE(m_fixture->boxes().size(), std::size_t{2});
    const auto start = std::chrono::steady_clock::now();
    window->form().close();
    // Closing must not wait out the held connection.
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
    QCOMPARE(downloadedNames(), QStringList{});
    QCOMPARE(requestsFor(*m_server, "/navoket/navoket.exe"), 1);
}

// A download server that never answers: the window is there at once with its
// design texts, "更新" cannot be clicked while the version is read, and
// closing the window ends the read at once.
void UpdateWindowTest::closingEndsAVersionReadThatWaits() {
    // The server takes the version request and never answers it.
    m_server->script({{{"silent", true}}});
    UpdateWindow window;
    QElapsedTimer opening;
    opening.start();
    window.form().open();
    // Opening must not wait for the read.
    QVERIFY(opening.elapsed() < 500);
    // Waiting for the request to arrive proves that the read is in flight before the checks.
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, "/navoket/v.txt"), 1, 10000);
    QCOMPARE(caption(window, "标签1"), QString::fromUtf8("无法查找最新版本"));
    QVERIFY(!window.form().controlEnabled(cp("b")));
    QVERIFY(!window.form().click(cp("b")));
    QVERIFY(window.form().controlEnabled(cp("a")));
    // The one piece of window work still out is the pending version read.
    QCOMPARE(navoket::windowWorkOut(), 1);
    QElapsedTimer closing;
    closing.start();
    window.form().close();
    QVERIFY(closing.elapsed() < 1000);
    // Closing ends the pending read, so no window work remains and no second request follows.
    QCOMPARE(navoket::windowWorkOut(), 0);
    QCOMPARE(requestsFor(*m_server, "/navoket/v.txt"), 1);
    // No message box appears for an abandoned read.
    QVERIFY(m_fixture->boxes().empty());
}

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindow_qtest.moc"
