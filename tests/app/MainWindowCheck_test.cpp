#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/ui/WindowWork.h"
#include "settings/ProgramTexts.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/RecordingHttpServer.h"
#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// The main window's "确认" and "刷新缓存" against the schedule-site stand-in,
// on the offscreen platform, with recorded message boxes.
class MainWindowCheckTest : public test::WatchFixture {
protected:
    static void SetUpTestSuite() {
        WatchFixture::SetUpTestSuite();
        test::startOffscreenApplication();
    }

    void SetUp() override {
        WatchFixture::SetUp();
        writeSetting("Endpoints", "lookup0", "127.0.0.1:1");
        site().setSchedule("STORED", "NINGBO,12-18 06:00,12-19 14:00");
        site().setSchedule("TYPED", "BUSAN,12-23 07:00,12-23 22:00");
        writeSetting("Ship", "Name", "STORED");
        m_boxes = std::make_unique<test::BoxRecorder>();
        openWindow(site().host());
    }

    // A new main window whose schedule site is at host.
    void openWindow(const std::string& host) {
        m_window.reset();
        writeSetting("Endpoints", "schedule", host);
        m_window = std::make_unique<MainWindow>();
        m_window->open();
        m_window->waitForLocation();
    }

    void TearDown() override {
        m_window.reset();
        m_boxes.reset();
        programTexts() = ProgramTexts();
        WatchFixture::TearDown();
    }

    Form& form() { return m_window->form(); }
    // A click, and unless told otherwise the wait for the work it started.
    bool click(const char* control, bool waitForItsWork = true) {
        return form().click(ansiText(control)) && (!waitForItsWork || waitForWork());
    }
    static bool waitForWork() {
        return QTest::qWaitFor([] { return windowWorkOut() == 0; }, 20000);
    }
    const std::vector<test::ShownBox>& boxes() { return m_boxes->boxes(); }

    // Every button of the main window by its name.
    static constexpr const char* buttons[] = {"按钮4", "按钮3", "按钮2", "按钮1", "按钮6", "按钮5"};

    std::unique_ptr<test::BoxRecorder> m_boxes;
    std::unique_ptr<MainWindow> m_window;
};

// A site that takes the request and never answers: the click returns at once,
// the window shows that it is busy and takes no second operation, its clock
// keeps running, and closing it ends the wait within a second, showing nothing.
TEST_F(MainWindowCheckTest, AWaitOnASilentSiteLeavesTheWindowResponsive) {
    for (const char* clicked : {"按钮4", "按钮5"}) {
        SCOPED_TRACE(clicked);
        test::RecordingHttpServer silent;
        ASSERT_TRUE(silent.ready());
        ASSERT_TRUE(silent.script({{{"silent", true}}}));
        int second = 0;
        setLocalTimeSource([&second] { return LocalTime{2026, 12, 9, 18, 5, ++second % 60}; });
        openWindow("127.0.0.1:" + std::to_string(silent.port()));

        QElapsedTimer clicking;
        clicking.start();
        ASSERT_TRUE(click(clicked, false));
        EXPECT_LT(clicking.elapsed(), 500);
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requests().size() == 1; }, 10000));
        EXPECT_EQ(windowWorkOut(), 1);
        EXPECT_EQ(form().window()->cursor().shape(), Qt::BusyCursor);
        // A click on every button starts nothing: each is disabled.
        for (const char* button : buttons) {
            SCOPED_TRACE(button);
            EXPECT_FALSE(form().controlEnabled(ansiText(button)));
            EXPECT_FALSE(form().click(ansiText(button)));
        }
        EXPECT_TRUE(form().typeText(ansiText("编辑框1"), "TYPED WHILE WAITING"));
        // The clock ticks on while the request waits.
        const Text before = form().controlCaption(ansiText("标签3"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form().controlCaption(ansiText("标签3")) != before; }, 5000));

        QElapsedTimer closing;
        closing.start();
        form().close();
        EXPECT_LT(closing.elapsed(), 1000);
        EXPECT_EQ(windowWorkOut(), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(silent.requests().size(), 1u);
        EXPECT_EQ(readSetting("Ship", "Data"), "0");
        setLocalTimeSource({});
    }
}

// When the wait ends the buttons come back and the verdict follows as before.
TEST_F(MainWindowCheckTest, TheButtonsComeBackWhenTheWaitEnds) {
    form().setControlEnabled(ansiText("按钮6"), false);
    form().typeText(ansiText("编辑框1"), "STORED");
    ASSERT_TRUE(click("按钮4", false));
    EXPECT_FALSE(form().controlEnabled(ansiText("按钮4")));
    ASSERT_TRUE(waitForWork());
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        // A button disabled before the work stays disabled after it.
        EXPECT_EQ(form().controlEnabled(ansiText(button)), std::string(button) != "按钮6");
    }
    EXPECT_EQ(form().window()->cursor().shape(), Qt::ArrowCursor);
    ASSERT_EQ(boxes().size(), 1u);
}

// The check keeps post text, block and digest of the name as typed; the
// refresh keeps block and digest of the stored name.
TEST_F(MainWindowCheckTest, CheckAndRefreshKeepTheirProgramTexts) {
    ASSERT_TRUE(click("按钮5"));
    const ProgramTexts& texts = programTexts();
    EXPECT_EQ(texts.lastVesselDigest, fetchVesselDigest(schedulePage(), "STORED").digest);
    EXPECT_EQ(readSetting("Ship", "Data"), texts.lastVesselDigest);
    EXPECT_NE(texts.lastVesselBlock.find("NINGBO"), std::string::npos);
    EXPECT_TRUE(boxes().empty());

    form().typeText(ansiText("编辑框1"), "TYPED");
    ASSERT_TRUE(click("按钮4"));
    EXPECT_EQ(texts.checkPostText, "vessel=TYPED");
    EXPECT_EQ(texts.checkDigest, fetchVesselDigest(schedulePage(), "TYPED").digest);
    EXPECT_NE(texts.checkBlock.find("BUSAN"), std::string::npos);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, ansiText("这次请求发现数据有变动。请手动打开浏览器检查。"));

    // A failed check keeps the empty digest of no block.
    form().typeText(ansiText("编辑框1"), "NOBODY");
    ASSERT_TRUE(click("按钮4"));
    EXPECT_EQ(texts.checkPostText, "vessel=NOBODY");
    EXPECT_TRUE(texts.checkDigest.empty());
    EXPECT_EQ(texts.lastVesselDigest, readSetting("Ship", "Data"));
}

}  // namespace
}  // namespace navoket
