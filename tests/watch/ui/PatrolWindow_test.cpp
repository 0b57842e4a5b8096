#include "watch/ui/PatrolWindow.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/DesktopNotice.h"
#include "platform/ui/Form.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/WindowWork.h"
#include "settings/Settings.h"
#include "smtp/MailSender.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/RecordingHttpServer.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/HistoryRecorder.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

using test::PeerProcess;
using test::ShownBox;

const Text account = "navoket@example.test";
const Text password = "secret";
const Text recipient = "watch@example.test";
const unsigned red = 0x0000FF;
const unsigned blue = 0xC06000;
const unsigned black = 0;
const unsigned orange = 0x0080FF;
const unsigned informationBox = 0x2040;

// The patrol window on the offscreen platform, with the schedule-site
// stand-in, a fixed clock, recorded message boxes and, where a test mails,
// a real SMTP server on port 25 of the test's own loopback address.
class PatrolWindowTest : public test::WatchFixture {
protected:
    static void SetUpTestSuite() {
        WatchFixture::SetUpTestSuite();
        test::startOffscreenApplication();
    }

    void SetUp() override {
        WatchFixture::SetUp();
        setLocalTimeSource([] { return LocalTime{2026, 12, 9, 18, 5, 7}; });
        m_boxes = std::make_unique<test::BoxRecorder>();
        m_notices = std::make_unique<ScopedDesktopNoticeSink>(
            [this](const Text& summary, const Text&) { m_noticed.push_back(summary); });
        writeSetting("Ship", "Name", vessel);
        site().setSchedule(vesselUtf8, "NINGBO,12-18 06:00,12-19 14:00");
        writeSetting("Email", "smtp", "127.0.25.99");  // nobody listens there
        writeSetting("Email", "account", account);
        writeSetting("Email", "password", password);
        writeSetting("Email", "receive", recipient);
        openWindow(schedulePage());
    }

    // A new patrol window (the earlier one closed) asking the page at pageUrl.
    void openWindow(const Text& pageUrl) {
        m_window.reset();
        m_window = std::make_unique<PatrolWindow>(pageUrl);
        m_window->form().open();
    }
    // Starts the patrol with a period that leaves every tick to the test.
    void startWithoutTicks() {
        setPeriod("60000");
        ASSERT_TRUE(click("按钮2"));
    }

    void TearDown() override {
        m_window.reset();
        m_boxes.reset();
        m_notices.reset();
        closeHistoryRecorder();
        setLocalTimeSource({});
        connectMailServer("", 25, "", "");
        WatchFixture::TearDown();
    }

    bool startMailServer(const Text& address) {
        m_mail = std::make_unique<PeerProcess>(PeerProcess::pythonScript(
            "smtp_server.py", {"--host", address, "--port", "25", "--user", account, "--password",
                               password, "--auth-required"}));
        writeSetting("Email", "smtp", address);
        return m_mail->ready();
    }
    nlohmann::json mails() { return test::serverMessages(*m_mail); }

    Form& form() { return m_window->form(); }
    Text caption(const char* control) { return form().controlCaption(ansiText(control)); }
    Text text(const char* control) { return form().controlText(ansiText(control)); }
    unsigned statusColour() { return form().controlColour(ansiText("标签5")); }
    int period() { return form().timerPeriod(ansiText("时钟1")); }
    // A click, and the wait for any work it started off the window thread.
    bool click(const char* control) { return form().click(ansiText(control)) && waitForWork(); }
    // One tick, to its end.
    void tick() {
        m_window->patrolTick();
        EXPECT_TRUE(waitForWork());
    }
    static bool waitForWork() {
        return waitFor([] { return windowWorkOut() == 0; }, 20000);
    }
    void setPeriod(const Text& period) { form().typeText(ansiText("编辑框1"), period); }
    const std::vector<ShownBox>& boxes() { return m_boxes->boxes(); }

    // The state table's columns for a window that is not patrolling.
    void expectIdle() {
        EXPECT_EQ(period(), 0);
        EXPECT_FALSE(form().controlEnabled("stop"));
        EXPECT_TRUE(form().controlEnabled(ansiText("按钮2")));
    }
    void expectRunning(int expectedPeriod) {
        EXPECT_EQ(period(), expectedPeriod);
        EXPECT_TRUE(form().controlEnabled("stop"));
        EXPECT_FALSE(form().controlEnabled(ansiText("按钮2")));
    }

    // Lets the event loop run, timers included, until the condition holds.
    static bool waitFor(const std::function<bool()>& condition, int boundMs = 10000) {
        return QTest::qWaitFor(condition, boundMs);
    }

    const Text vessel = ansiText("海鸥号");
    const std::string vesselUtf8 = "海鸥号";
    const Text changeSubjectUtf8 = "Navoket 你所关注的海鸥号有最新变动";
    const Text timeText = ansiText("2026年12月9日18时5分7秒");

    std::unique_ptr<test::BoxRecorder> m_boxes;
    std::unique_ptr<ScopedDesktopNoticeSink> m_notices;
    std::vector<Text> m_noticed;  // summaries of the desktop notifications
    std::unique_ptr<PeerProcess> m_mail;
    std::unique_ptr<PatrolWindow> m_window;
};

TEST_F(PatrolWindowTest, ControlsAtTheirPlacesWithTheirTexts) {
    QWidget* window = form().window();
    EXPECT_EQ(form().caption(), ansiText("自动巡查"));
    EXPECT_EQ(window->size(), QSize(380, 249));
    struct Row {
        const char* name;
        QRect geometry;
        const char* text;
        bool editBox;
    };
    const Row rows[] = {
        {"标签1", {118, 9, 137, 24}, "创建自动巡查任务", false},
        {"标签2", {32, 40, 88, 24}, "巡逻周期（毫秒）", false},
        {"编辑框1", {136, 41, 208, 21}, "600000", true},
        {"标签3", {13, 67, 112, 24}, "将变动的消息发送至", false},
        {"编辑框2", {136, 68, 208, 21}, "watch@example.test", true},
        {"标签4", {60, 96, 66, 24}, "欲检测船名", false},
        {"编辑框3", {137, 97, 208, 21}, "海鸥号", true},
        {"按钮1", {15, 129, 104, 32}, "测试邮箱是否工作", false},
        {"stop", {135, 129, 104, 32}, "停止自动巡查", false},
        {"按钮2", {254, 129, 104, 32}, "开始自动巡查", false},
        {"按钮3", {16, 168, 104, 32}, "刷新存储缓存", false},
        {"标签5", {144, 176, 216, 40}, "状态：等待开始。", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* control = form().controlWidget(ansiText(row.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), row.geometry);
        EXPECT_EQ(row.editBox ? text(row.name) : caption(row.name), ansiText(row.text));
    }
    EXPECT_EQ(form().controlKind(ansiText("时钟1")), ControlKind::timer);
    expectIdle();
}

TEST_F(PatrolWindowTest, StartShowsThePeriodAsTypedAndRunsTheTimer) {
    struct Row {
        const char* name;
        Text typed;
        int period;
    };
    const Row rows[] = {
        {"default", "600000", 600000},
        {"full-width digits", ansiText("６０００"), 6000},
        {"leading blanks and a sign", "  +7000ms", 7000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setPeriod(row.typed);
        const std::size_t shown = boxes().size();
        ASSERT_TRUE(click("按钮2"));
        EXPECT_EQ(caption("标签5"),
                  ansiText("最新的检测任务将会在 ") + row.typed + ansiText(" ms 后开始。"));
        expectRunning(row.period);
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back(),
                  (ShownBox{ansiText("创建自动巡查成功"), "Navoket", informationBox}));
        // A running patrol cannot be started again.
        EXPECT_FALSE(click("按钮2"));

        ASSERT_TRUE(click("stop"));
        EXPECT_EQ(caption("标签5"), ansiText("停止自动巡查成功。"));
        EXPECT_EQ(statusColour(), black);
        expectIdle();
        EXPECT_EQ(boxes().size(), shown + 1);
        EXPECT_FALSE(click("stop"));
    }
}

TEST_F(PatrolWindowTest, APeriodThatIsNoPositiveNumberStartsNothing) {
    for (const Text& typed : {Text("abc"), Text("0"), Text("-5"), Text(""), ansiText("　"),
                              Text("-0"), ansiText("－６")}) {
        SCOPED_TRACE(ansiToUtf8(typed));
        setPeriod(typed);
        const std::size_t shown = boxes().size();
        ASSERT_TRUE(click("按钮2"));
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().flags, informationBox);
        EXPECT_EQ(boxes().back().title, "Navoket");
        EXPECT_NE(boxes().back().text.find(ansiText("巡逻周期")), Text::npos);
        EXPECT_EQ(caption("标签5"), ansiText("状态：等待开始。"));
        expectIdle();
    }
}

TEST_F(PatrolWindowTest, AnUnchangedScheduleKeepsThePatrolRunning) {
    ASSERT_TRUE(click("按钮3"));  // "刷新存储缓存": the baseline now matches
    EXPECT_EQ(readSetting("Ship", "Data"), fetchVesselDigest(schedulePage(), vessel).digest);
    EXPECT_TRUE(boxes().empty());

    setPeriod("200");
    ASSERT_TRUE(click("按钮2"));
    const Text unchanged = ansiText("上一在 ") + timeText + ansiText(" 没有发现新变动。");
    ASSERT_TRUE(waitFor([&] { return caption("标签5") == unchanged; }));
    EXPECT_EQ(statusColour(), blue);
    expectRunning(200);
    // A second tick comes as well, and still nothing but the label changes.
    setLocalTimeSource([] { return LocalTime{2026, 12, 9, 18, 6, 0}; });
    ASSERT_TRUE(waitFor([&] {
        return caption("标签5") == ansiText("上一在 2026年12月9日18时6分 没有发现新变动。");
    }));
    expectRunning(200);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(PatrolWindowTest, AChangeMailsOnceStopsAndSaysSo) {
    ASSERT_TRUE(startMailServer("127.0.25.31"));
    // The typed name is checked; the notice names the stored vessel.
    site().setSchedule("OTHER", "BUSAN,12-23 07:00,12-23 22:00");
    form().typeText(ansiText("编辑框3"), "OTHER");
    form().typeText(ansiText("编辑框2"), "elsewhere@example.test");
    writeSetting("Ship", "Data", fetchVesselDigest(schedulePage(), vessel).digest);

    setPeriod("200");
    ASSERT_TRUE(click("按钮2"));
    ASSERT_TRUE(waitFor([&] { return boxes().size() == 2; }));
    EXPECT_EQ(caption("标签5"), ansiText("最新的变动在 ") + timeText + ansiText(" 被发现。"));
    EXPECT_EQ(statusColour(), red);
    expectIdle();
    EXPECT_EQ(boxes().back(), (ShownBox{ansiText("由于在 ") + timeText +
                                            ansiText(" 发现新变动。因此任务自动停止了。"),
                                        "Navoket", informationBox}));
    nlohmann::json sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], changeSubjectUtf8);
    EXPECT_EQ(sent[0]["rcpt_tos"], nlohmann::json::array({recipient}));
    // The tick never writes the baseline.
    EXPECT_EQ(readSetting("Ship", "Data"), fetchVesselDigest(schedulePage(), vessel).digest);

    // Starting again without a refresh finds the same change and mails again;
    // start leaves the colour alone.
    ASSERT_TRUE(click("按钮2"));
    EXPECT_EQ(statusColour(), red);
    ASSERT_TRUE(waitFor([&] { return boxes().size() == 4; }));
    EXPECT_EQ(mails().size(), 2u);
    expectIdle();
}

TEST_F(PatrolWindowTest, AFailedFetchIsNotedAndThePatrolGoesOn) {
    ASSERT_TRUE(startMailServer("127.0.25.32"));
    writeSetting("Ship", "Data", fetchVesselDigest(schedulePage(), vessel).digest);
    struct Row {
        const char* name;
        std::function<void()> breakIt;
    };
    const Row rows[] = {
        {"unknown vessel", [&] { site().remove(vesselUtf8); }},
        {"error page with the markers",
         [&] {
             site().setPage(vesselUtf8, "<div style=\"width:1200px;margin:0 auto\">down<br> <br>",
                            503);
         }},
        {"site unreachable",
         [&] {
             openWindow("http://127.0.25.98:9/guestbook/cbxx.php");
             startWithoutTicks();
         }},
    };
    startWithoutTicks();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.breakIt();
        const std::size_t shown = boxes().size();
        tick();
        const Text status = caption("标签5");
        EXPECT_EQ(status.rfind(ansiText("在 ") + timeText + ansiText(" 的检测失败："), 0), 0u)
            << ansiToUtf8(status);
        EXPECT_EQ(statusColour(), orange);
        expectRunning(60000);
        EXPECT_EQ(boxes().size(), shown);
        EXPECT_TRUE(mails().empty());
    }
    // Once the site answers again a real change still mails once and stops.
    openWindow(schedulePage());
    startWithoutTicks();
    site().setSchedule(vesselUtf8, "NINGBO,12-18 06:00,12-19 20:00");
    tick();
    EXPECT_EQ(statusColour(), red);
    expectIdle();
    EXPECT_EQ(mails().size(), 1u);
}

// A tick that waits on a silent site: the window says it checks, takes no
// other operation, skips the ticks that come due meanwhile, and "stop" ends
// the wait at once.
TEST_F(PatrolWindowTest, ATickOnASilentSiteIsAloneAndStopEndsIt) {
    test::RecordingHttpServer silent;
    ASSERT_TRUE(silent.ready());
    ASSERT_TRUE(silent.script({{{"silent", true}}}));
    openWindow(silent.url("/guestbook/cbxx.php"));
    setPeriod("100");
    ASSERT_TRUE(click("按钮2"));
    ASSERT_TRUE(waitFor([&] { return silent.requests().size() == 1; }));
    EXPECT_EQ(caption("标签5"), ansiText("正在检测……"));
    EXPECT_EQ(windowWorkOut(), 1);
    for (const char* button : {"按钮1", "按钮2", "按钮3"}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(form().click(ansiText(button)));
    }
    EXPECT_TRUE(form().controlEnabled("stop"));
    // Ticks come due every 100 ms; none of them asks the site again.
    EXPECT_FALSE(waitFor([&] { return silent.requests().size() > 1; }, 500));

    QElapsedTimer stopping;
    stopping.start();
    ASSERT_TRUE(form().click("stop"));
    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_EQ(windowWorkOut(), 0);
    EXPECT_EQ(caption("标签5"), ansiText("停止自动巡查成功。"));
    EXPECT_EQ(statusColour(), black);
    expectIdle();
    EXPECT_TRUE(form().controlEnabled(ansiText("按钮1")));
    EXPECT_TRUE(form().controlEnabled(ansiText("按钮3")));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(silent.requests().size(), 1u);
}

// The label turns red when the change is found, before the notice goes out;
// a mail server that stalls after the greeting holds the tick, and closing
// the window ends it at once, without the closing box.
TEST_F(PatrolWindowTest, AChangeShowsFirstAndClosingEndsAStalledNotice) {
    PeerProcess stalling(PeerProcess::pythonScript(
        "smtp_peer.py", {"--host", "127.0.25.34", "--port", "25", "--silent-after", "EHLO"}));
    ASSERT_TRUE(stalling.ready());
    writeSetting("Email", "smtp", "127.0.25.34");
    writeSetting("Ship", "Data", "0");
    setPeriod("60000");
    ASSERT_TRUE(click("按钮2"));
    m_window->patrolTick();
    ASSERT_TRUE(waitFor([&] { return statusColour() == red; }));
    EXPECT_EQ(caption("标签5"), ansiText("最新的变动在 ") + timeText + ansiText(" 被发现。"));
    ASSERT_TRUE(waitFor([&] {
        const auto lines = test::peerLines(stalling);
        return !lines.empty() && lines.back().rfind("1:EHLO", 0) == 0;
    }));
    EXPECT_EQ(windowWorkOut(), 1);
    expectRunning(60000);

    QElapsedTimer closing;
    closing.start();
    form().close();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(windowWorkOut(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes().size(), 1u);
}

// A change offers "查看变动" with the rows that changed since the baseline
// (its block from the history) and tells the desktop.
TEST_F(PatrolWindowTest, AChangeOffersItsRowsAndTellsTheDesktop) {
    ASSERT_TRUE(startMailServer("127.0.25.35"));
    const VesselFetch before = fetchVesselDigest(schedulePage(), vessel);
    writeSetting("Ship", "Data", before.digest);
    recordHistoryEvent(
        {vessel, HistoryKind::refresh, HistoryOutcome::stored, before.digest, {}, before.block});
    site().setSchedule(vesselUtf8, "NINGBO,12-18 06:00,12-20 09:00");
    EXPECT_FALSE(form().controlVisible("diff"));
    startWithoutTicks();
    tick();
    expectIdle();
    EXPECT_EQ(statusColour(), red);
    EXPECT_TRUE(form().controlVisible("diff"));
    EXPECT_EQ(m_noticed, std::vector<Text>{ansiText("Navoket 你所关注的海鸥号有最新变动")});
    EXPECT_EQ(mails().size(), 1u);

    Text shownRows;
    QTimer::singleShot(0, [&] {
        if (Form* changes = findOpenForm("changes")) {
            shownRows = changes->controlText("diff");
            changes->close();
        }
    });
    EXPECT_TRUE(form().click("diff"));
    EXPECT_EQ(shownRows,
              ansiText("~ 海鸥号 | NINGBO | 12-18 06:00 | 12-19 14:00 → 海鸥号 | NINGBO | "
                       "12-18 06:00 | 12-20 09:00\r\n"));
}

// A notice the server does not take is said in orange with the wait before
// the next try; the window tries again while it is open, and says when it
// went out. (The test shortens the wait through the retry timer.)
TEST_F(PatrolWindowTest, AnUnsentNoticeIsSaidInOrangeAndTriedAgain) {
    writeSetting("Ship", "Data", "0");
    startWithoutTicks();
    tick();
    const Text status = caption("标签5");
    EXPECT_EQ(status.rfind(ansiText("变动通知未能发出：无法连接到邮件服务器"), 0), 0u)
        << ansiToUtf8(status);
    EXPECT_TRUE(status.ends_with(ansiText("。将在 30 秒后重试。"))) << ansiToUtf8(status);
    EXPECT_EQ(statusColour(), orange);
    EXPECT_EQ(form().timerPeriod("retry"), 30000);
    expectIdle();
    EXPECT_TRUE(form().controlVisible("diff"));
    ASSERT_EQ(boxes().size(), 2u);

    form().setTimerPeriod("retry", 20);
    ASSERT_TRUE(
        waitFor([&] { return caption("标签5").ends_with(ansiText("。将在 60 秒后重试。")); }));
    EXPECT_EQ(form().timerPeriod("retry"), 60000);

    ASSERT_TRUE(startMailServer("127.0.25.36"));
    form().setTimerPeriod("retry", 20);
    ASSERT_TRUE(waitFor([&] { return form().timerPeriod("retry") == 0; }));
    EXPECT_EQ(caption("标签5"), ansiText("变动通知已在 ") + timeText + ansiText(" 补发成功。"));
    EXPECT_EQ(statusColour(), red);
    EXPECT_EQ(mails().size(), 1u);
    EXPECT_EQ(boxes().size(), 2u);
}

// With no notification service to be reached, a desktop notice is skipped
// at once and says nothing.
TEST_F(PatrolWindowTest, ADesktopNoticeWithoutItsServiceIsSkippedAtOnce) {
    m_notices.reset();
    const QByteArray earlier = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const char* address : {"", "unix:path=/nonexistent/navoket-test-bus"}) {
        SCOPED_TRACE(address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QElapsedTimer showing;
        showing.start();
        showDesktopNotice(ansiText("变动"), ansiText("测试"));
        EXPECT_LT(showing.elapsed(), 1000);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", earlier);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PatrolWindowTest, TestMailUsesTheStoredSettings) {
    ASSERT_TRUE(startMailServer("127.0.25.33"));
    form().typeText(ansiText("编辑框2"), "elsewhere@example.test");
    ASSERT_TRUE(click("按钮1"));
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, ansiText("信息状态为真"));
    const nlohmann::json sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], "Navoket 验证");
    EXPECT_EQ(sent[0]["rcpt_tos"], nlohmann::json::array({recipient}));
    expectIdle();
}

// The test mail takes the stored port and security too: the server listens
// on a port of its own and offers no STARTTLS.
TEST_F(PatrolWindowTest, TestMailUsesTheStoredPortAndSecurity) {
    PeerProcess server(PeerProcess::pythonScript(
        "smtp_server.py", {"--user", account, "--password", password, "--auth-required"}));
    ASSERT_TRUE(server.ready());
    writeSetting("Email", "smtp", "127.0.0.1");
    struct Row {
        std::string port;
        Text security;
        std::vector<Text> shown;  // the beginnings of the boxes
        std::size_t mails;
    };
    const Row rows[] = {
        {std::to_string(server.port()),
         "none",
         {ansiText("信息状态为真"), ansiText("如果信息状态正确")},
         1},
        {std::to_string(server.port()),
         "starttls",
         {ansiText("信息状态为假"), ansiText("如果信息状态正确")},
         0},
        {"abc", "none", {ansiText("无法测试邮箱：端口无效")}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port + " " + row.security);
        writeSetting("Email", "port", row.port);
        writeSetting("Email", "security", row.security);
        const std::size_t before = boxes().size();
        ASSERT_TRUE(click("按钮1"));
        ASSERT_EQ(boxes().size() - before, row.shown.size());
        for (std::size_t i = 0; i < row.shown.size(); ++i) {
            EXPECT_EQ(boxes()[before + i].text.rfind(row.shown[i], 0), 0u);
        }
        EXPECT_EQ(test::serverMessages(server).size(), row.mails);
        test::askPeer(server, R"({"cmd":"clear"})");
    }
    expectIdle();
}

}  // namespace
}  // namespace navoket
