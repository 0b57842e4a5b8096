/*
 * Tests the settings window: its design layout, the masked password, what "按钮1" writes to the
 * settings file, and what "按钮2" does against local mail peers. Most tests queue their input with
 * QTimer::singleShot(0, ...) and then call loadModal(), which blocks in the window's event loop.
 * The queued lambda types, clicks and usually closes the form so loadModal() returns. After that
 * the test inspects the settings file and the message boxes the fixture recorded. The connection
 * tests start PeerProcess servers and wait for ready() before they build the window.
 */
#include <filesystem>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "app/SettingsWindow.h"
#include "platform/DriveC.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowWork.h"
#include "settings/Settings.h"
#include "smtp/MailSender.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MailAccount.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/SmtpPeers.h"

using navoket::SettingsWindow;
using navoket::Text;
using navoket::test::cp;
using navoket::test::GuiFixture;
using navoket::test::shown;

class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void passwordIsMasked();
    void saveWritesFiveKeysInOrder();
    void securityChoicesStoreTheirKeywords_data();
    void securityChoicesStoreTheirKeywords();
    void securityTakesOnlyItsChoices();
    void saveStoresEmptyBoxesAsEmptyValues();
    void saveThatCannotWriteSaysSo();
    void boxesStartEmptyAfterSaving();
    void closingSavesNothing();
    void testConnectionReportsAndCloses();
    void closingEndsATestThatWaitsOnAStalledServer();
    void testConnectionUsesPortAndSecurity_data();
    void testConnectionUsesPortAndSecurity();
    void testConnectionWithABadPortSaysSoAndStaysOpen();
};

// The rows include the port and security controls, which sit below the older controls. Each row's
// tag is the control's name, so a failing row tells which control it was.
void SettingsWindowTest::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, QRect geometry, const char* caption) {
        QTest::newRow(name) << QString::fromUtf8(name) << geometry << QString::fromUtf8(caption);
    };
    row("标签1", {168, 16, 37, 24}, "配置");
    row("标签2", {25, 48, 80, 24}, "邮箱地址");
    row("账号", {111, 52, 224, 21}, "");
    row("标签3", {24, 77, 80, 24}, "邮箱密码");
    row("密码", {111, 81, 224, 21}, "");
    row("标签4", {25, 105, 70, 24}, "SMTP地址");
    row("smt", {111, 109, 224, 21}, "");
    row("标签6", {25, 132, 70, 24}, "收信地址");
    row("rec", {111, 136, 224, 21}, "");
    row("标签7", {25, 162, 70, 24}, "默认船名");
    row("name", {111, 165, 224, 21}, "");
    row("标签8", {25, 187, 311, 33}, "默认船名是指在主窗口中刷新缓存所获取判断的船名。");
    row("按钮1", {24, 241, 80, 32}, "写入配置");
    row("标签5", {136, 241, 216, 80},
        "config.ini 配置文件被保存在您的电脑 C:\\Torvane\\Navkoet\\Person\\config.ini "
        "中，不会涉及上传至服务器。请放心填写。");
    row("按钮2", {24, 281, 80, 32}, "测试连接");
    // Port and encryption below the earlier controls; the window grows.
    row("标签9", {25, 330, 70, 24}, "端口");
    row("port", {111, 333, 224, 21}, "");
    row("标签10", {25, 357, 70, 24}, "加密方式");
    row("security", {111, 360, 224, 24}, "自动");
}

void SettingsWindowTest::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    GuiFixture fixture;
    SettingsWindow window;
    QWidget* top = window.form().window();
    QCOMPARE(top->windowTitle(), QString::fromUtf8("配置"));
    QCOMPARE(top->size(), QSize(380, 400));
    auto* control = top->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    const Text control936 = navoket::fromQString(name);
    // Line edits and the combo box hold text and every other control holds a caption, so the
    // expected text comes from the matching accessor. The security combo starts on "自动".
    const bool holdsText = qobject_cast<QLineEdit*>(control) != nullptr ||
                           qobject_cast<QComboBox*>(control) != nullptr;
    QCOMPARE(shown(holdsText ? window.form().controlText(control936)
                             : window.form().controlCaption(control936)),
             caption);
}

void SettingsWindowTest::passwordIsMasked() {
    GuiFixture fixture;
    SettingsWindow window;
    auto* password = window.form().window()->findChild<QLineEdit*>(QString::fromUtf8("密码"));
    QVERIFY(password != nullptr);
    // Password echo mode keeps the typed text out of displayText, which is checked with a sample
    // value.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("secret"));
    QVERIFY(!password->displayText().contains(QStringLiteral("secret")));
}

void SettingsWindowTest::saveWritesFiveKeysInOrder() {
    GuiFixture fixture;
    // Folders and marker of a first run, and no settings file yet: the file
    // then shows the order of the writes.
    navoket::firstRunSetup();
    QVERIFY(std::filesystem::remove(navoket::hostPath(navoket::settingsFilePath)));
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        navoket::Form& form = window.form();
        // The boxes are filled in an order different from the file's, so the key order in the file
        // comes from the save and not from the typing.
        QVERIFY(form.typeText("smt", "smtp.example.test"));
        QVERIFY(form.typeText(cp("账号"), "me@example.test"));
        QVERIFY(form.typeText(cp("密码"), "pass word"));
        QVERIFY(form.typeText("rec", "you@example.test"));
        QVERIFY(form.typeText("name", cp("长赐轮")));
        QVERIFY(form.typeText("port", "587"));
        // The combo choice is typed as shown, and the file stores it as the lowercase keyword
        // "starttls".
        QVERIFY(form.typeText("security", "STARTTLS"));
        QVERIFY(form.click(cp("按钮1")));
        // The window stays open after saving.
        QVERIFY(form.isOpen());
        form.close();
    });
    window.loadModal();

    // Port and security come after the five keys, into their section.
    QCOMPARE(fixture.settingsFileContent(),
             Text("[Email]\r\nsmtp=smtp.example.test\r\naccount=me@example.test\r\n"
                  "password=pass word\r\nreceive=you@example.test\r\nport=587\r\n"
                  "security=starttls\r\n[Ship]\r\nName=") +
                 cp("长赐轮") + "\r\n");
    // A save that works shows exactly one box, and the window stays open after it.
    QCOMPARE(fixture.boxes().size(), std::size_t{1});
    QCOMPARE(shown(fixture.boxes()[0].text),
             QString::fromUtf8("保存成功。您可以点击测试连接按钮验证填写是否正确。"));
    QCOMPARE(fixture.boxes()[0].title, Text("Navoket"));
    QCOMPARE(fixture.boxes()[0].flags, 0x2040U);
}

// Each combo choice maps to a lowercase keyword: "自动" becomes auto, "不加密" becomes none, and the
// other two become their own names in lowercase.
void SettingsWindowTest::securityChoicesStoreTheirKeywords_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("stored");
    QTest::newRow("auto") << QString::fromUtf8("自动") << QStringLiteral("auto");
    QTest::newRow("starttls") << QStringLiteral("STARTTLS") << QStringLiteral("starttls");
    QTest::newRow("ssl") << QStringLiteral("SSL") << QStringLiteral("ssl");
    QTest::newRow("none") << QString::fromUtf8("不加密") << QStringLiteral("none");
}

void SettingsWindowTest::securityChoicesStoreTheirKeywords() {
    QFETCH(QString, choice);
    QFETCH(QString, stored);
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        QVERIFY(window.form().typeText("security", navoket::fromQString(choice)));
        QVERIFY(window.form().click(cp("按钮1")));
        window.form().close();
    });
    window.loadModal();
    // Only the security key is checked, and it is read back through readSetting, not from the raw
    // file.
    QCOMPARE(navoket::readSetting("Email", "security"), navoket::fromQString(stored));
}

void SettingsWindowTest::securityTakesOnlyItsChoices() {
    GuiFixture fixture;
    SettingsWindow window;
    navoket::Form& form = window.form();
    const std::vector<Text> choices = {cp("自动"), "STARTTLS", "SSL", cp("不加密")};
    // The choices are listed in this order, and the first of them is the one a new window shows.
    QVERIFY(form.controlChoices("security") == choices);
    QTimer::singleShot(0, [&] {
        QVERIFY(form.typeText("security", "SSL"));
        // Text outside the list and the empty string are both refused with false, and "SSL" stays
        // selected.
        QVERIFY(!form.typeText("security", "TLS"));
        QVERIFY(!form.typeText("security", ""));
        QCOMPARE(form.controlText("security"), Text("SSL"));
        form.close();
    });
    window.loadModal();
}

void SettingsWindowTest::saveStoresEmptyBoxesAsEmptyValues() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        QVERIFY(window.form().click(cp("按钮1")));
        window.form().close();
    });
    window.loadModal();
    // Each of the six text-box keys reads back empty after a save with untouched boxes.
    for (const auto& [section, key] : {std::pair{"Email", "smtp"},
                                       {"Email", "account"},
                                       {"Email", "password"},
                                       {"Email", "receive"},
                                       {"Email", "port"},
                                       {"Ship", "Name"}}) {
        QCOMPARE(navoket::readSetting(section, key), Text());
    }
    // An untouched combo stores "auto", not an empty value.
    QCOMPARE(navoket::readSetting("Email", "security"), Text("auto"));
    // The baseline is no box of this window.
    QCOMPARE(navoket::readSetting("Ship", "Data"), Text("0"));
}

// With the settings folder gone the writes fail: the window says that the
// settings were not saved instead of claiming success.
void SettingsWindowTest::saveThatCannotWriteSaysSo() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    // remove_all returns the number of entries it removed, so a result above 0 shows the folder
    // existed before the window was built.
    QVERIFY(std::filesystem::remove_all(navoket::hostPath(navoket::settingsFolderPath)) > 0);
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        QVERIFY(window.form().typeText("smt", "smtp.example.test"));
        QVERIFY(window.form().click(cp("按钮1")));
        window.form().close();
    });
    window.loadModal();
    // The failed save did not create the file.
    QVERIFY(!std::filesystem::exists(navoket::hostPath(navoket::settingsFilePath)));
    QCOMPARE(fixture.boxes().size(), std::size_t{1});
    // The failure box starts with "保存失败：", and the rest of its text is not checked. Its flags,
    // 0x2030, differ from the successful save's 0x2040.
    QVERIFY(shown(fixture.boxes()[0].text).startsWith(QString::fromUtf8("保存失败：")));
    QCOMPARE(fixture.boxes()[0].title, Text("Navoket"));
    QCOMPARE(fixture.boxes()[0].flags, 0x2030U);
}

void SettingsWindowTest::boxesStartEmptyAfterSaving() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    SettingsWindow window;
    // Every box is empty even though an earlier run stored the name "Vessel", so the window does
    // not load stored values into its boxes.
    for (const char* box : {"账号", "密码", "smt", "rec", "name", "port"}) {
        QCOMPARE(window.form().controlText(cp(box)), Text());
    }
    // The security combo shows its first choice.
    QCOMPARE(window.form().controlText("security"), cp("自动"));
}

void SettingsWindowTest::closingSavesNothing() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    const Text before = fixture.settingsFileContent();
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        // A name is typed and the window is closed without clicking "按钮1". The file must then
        // match the earlier snapshot byte for byte, and no box may be shown.
        QVERIFY(window.form().typeText("name", "Other"));
        window.form().close();
    });
    window.loadModal();
    QCOMPARE(fixture.settingsFileContent(), before);
    QVERIFY(fixture.boxes().empty());
}

// Nothing listens on port 25 of 127.0.0.2: the connection fails at once.
void SettingsWindowTest::testConnectionReportsAndCloses() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    const Text before = fixture.settingsFileContent();
    SettingsWindow window;
    bool clicked = false;
    // This lambda does not close the window: the click alone must close it. That is why
    // loadModal() returns and isOpen() is false afterwards.
    QTimer::singleShot(0, [&] {
        QVERIFY(window.form().typeText("smt", "127.0.0.2"));
        QVERIFY(window.form().typeText(cp("账号"), "me@example.test"));
        QVERIFY(window.form().typeText("rec", "you@example.test"));
        clicked = window.form().click(cp("按钮2"));
    });
    window.loadModal();
    QVERIFY(clicked);
    QVERIFY(!window.form().isOpen());
    // Two boxes appear in order: first the status, then the note about the verification mail.
    QCOMPARE(fixture.boxes().size(), std::size_t{2});
    QCOMPARE(shown(fixture.boxes()[0].text), QString::fromUtf8("信息状态为假"));
    QCOMPARE(shown(fixture.boxes()[1].text),
             QString::fromUtf8("如果信息状态正确，那么一封标题为 <Navoket 验证> "
                               "的邮件将会发送至您的邮箱。"));
    // Testing the connection saves nothing to the file.
    QCOMPARE(fixture.settingsFileContent(), before);
}

// A mail server that stalls after the greeting: the test waits off the window
// thread, the window shows it is busy and takes no other click, and closing it
// ends the wait at once; no box is shown and nothing is saved.
void SettingsWindowTest::closingEndsATestThatWaitsOnAStalledServer() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    const Text before = fixture.settingsFileContent();
    navoket::test::PeerProcess stalling(navoket::test::PeerProcess::pythonScript(
        "smtp_peer.py", {"--host", "127.0.25.51", "--port", "25", "--silent-after", "EHLO"}));
    QVERIFY(stalling.ready());
    SettingsWindow window;
    qint64 clickTook = -1;
    qint64 closeTook = -1;
    bool busyWhileWaiting = false;
    QTimer::singleShot(0, [&] {
        navoket::Form& form = window.form();
        QVERIFY(form.typeText("smt", "127.0.25.51"));
        QVERIFY(form.typeText(cp("账号"), "navoket@example.test"));
        QVERIFY(form.typeText(cp("密码"), "secret"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(form.click(cp("按钮2")));
        // The click is timed: it must return within 500 ms even though the server never answers.
        clickTook = timer.elapsed();
        // The loop polls the peer's log until the log reports EHLO. The condition also holds when
        // writeLine fails, so a peer that has stopped reading ends the poll too.
        QTRY_VERIFY_WITH_TIMEOUT(
            !stalling.writeLine(R"({"cmd":"log"})") ||
                stalling.readLine().value_or("").find("EHLO") != std::string::npos,
            10000);
        // With one piece of work out, both buttons must refuse clicks while the "rec" box still
        // takes text. All four checks must hold for the flag to be set.
        busyWhileWaiting = navoket::windowWorkOut() == 1 && !form.click(cp("按钮1")) &&
                           !form.click(cp("按钮2")) && form.typeText("rec", "you@example.test");
        timer.restart();
        // Closing during the wait is timed and must take under a second.
        form.close();
        closeTook = timer.elapsed();
    });
    window.loadModal();
    QVERIFY(clickTook >= 0 && clickTook < 500);
    QVERIFY(busyWhileWaiting);
    QVERIFY(closeTook >= 0 && closeTook < 1000);
    // After the close, no window work is left.
    QCOMPARE(navoket::windowWorkOut(), 0);
    // processEvents runs the queued events once more before the boxes are checked. Anything the
    // ended work had queued would then appear in fixture.boxes().
    QCoreApplication::processEvents();
    QVERIFY(fixture.boxes().empty());
    QCOMPARE(fixture.settingsFileContent(), before);
}

// A server without TLS on a port of its own: with "不加密" the test logs in
// there; with "STARTTLS" it is refused, as that server offers no upgrade.
void SettingsWindowTest::testConnectionUsesPortAndSecurity_data() {
    // The columns are the chosen security, the expected status text and the number of mails the
    // server should have received.
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("mails");
    QTest::newRow("none") << QString::fromUtf8("不加密") << QString::fromUtf8("信息状态为真") << 1;
    QTest::newRow("starttls") << QStringLiteral("STARTTLS") << QString::fromUtf8("信息状态为假")
                              << 0;
}

void SettingsWindowTest::testConnectionUsesPortAndSecurity() {
    QFETCH(QString, security);
    QFETCH(QString, status);
    QFETCH(int, mails);
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    navoket::test::PeerProcess server(navoket::test::accountServer());
    QVERIFY(server.ready());
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        navoket::Form& form = window.form();
        QVERIFY(form.typeText("smt", "127.0.0.1"));
        QVERIFY(form.typeText(cp("账号"), navoket::test::account));
        QVERIFY(form.typeText(cp("密码"), navoket::test::password));
        QVERIFY(form.typeText("rec", navoket::test::recipient));
        // The port box gets the peer's own port as a decimal string, so the test reaches that
        // server and not port 25.
        QVERIFY(form.typeText("port", std::to_string(server.port())));
        QVERIFY(form.typeText("security", navoket::fromQString(security)));
        // This lambda does not close the window; the click is expected to close it, as isOpen()
        // shows after loadModal() returns.
        QVERIFY(form.click(cp("按钮2")));
    });
    window.loadModal();
    navoket::connectMailServer("", 25, "", "");
    QVERIFY(!window.form().isOpen());
    QCOMPARE(fixture.boxes().size(), std::size_t{2});
    QCOMPARE(shown(fixture.boxes()[0].text), status);
    // One mail arrives with "不加密", and none arrives when STARTTLS is refused.
    QCOMPARE(navoket::test::serverMessages(server).size(), std::size_t(mails));
}

// A port that is no number from 1 to 65535 is said in a box; nothing is
// tried and the window stays open to put it right.
void SettingsWindowTest::testConnectionWithABadPortSaysSoAndStaysOpen() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("Vessel");
    SettingsWindow window;
    QTimer::singleShot(0, [&] {
        // "70000" is above 65535, "0" is below 1 and "smtp" is not a number. Each gives its own
        // box, so three boxes are shown in all.
        for (const char* port : {"70000", "0", "smtp"}) {
            QVERIFY(window.form().typeText("smt", "127.0.0.1"));
            QVERIFY(window.form().typeText("port", port));
            QVERIFY(window.form().click(cp("按钮2")));
            QVERIFY(window.form().isOpen());
        }
        window.form().close();
    });
    window.loadModal();
    QCOMPARE(fixture.boxes().size(), std::size_t{3});
    for (const auto& box : fixture.boxes()) {
        QVERIFY(shown(box.text).startsWith(QString::fromUtf8("无法测试邮箱：端口无效")));
        // Every bad-port box uses the same flags as the failed save.
        QCOMPARE(box.flags, 0x2030U);
    }
}

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindow_qtest.moc"
