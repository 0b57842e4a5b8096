#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramTexts.h"
#include "tests/mail/BoxRecorder.h"
#include "tests/watch/WatchFixture.h"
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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    void SetUp() override {
        WatchFixture::SetUp();
        writeSetting("Endpoints", "schedule", site().host());
        writeSetting("Endpoints", "lookup0", "127.0.0.1:1");
        site().setSchedule("STORED", "NINGBO,12-18 06:00,12-19 14:00");
        site().setSchedule("TYPED", "BUSAN,12-23 07:00,12-23 22:00");
        writeSetting("Ship", "Name", "STORED");
        m_boxes = std::make_unique<test::BoxRecorder>();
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
    bool click(const char* control) { return form().click(ansiText(control)); }
    const std::vector<test::ShownBox>& boxes() { return m_boxes->boxes(); }

    std::unique_ptr<test::BoxRecorder> m_boxes;
    std::unique_ptr<MainWindow> m_window;
};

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
