#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tests/support/RecordingHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/driver/DriverSession.h"
#include "tests/tools/driver/DriverTexts.h"

namespace navoket::test {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Code-page-936 bytes of the control names the tests use.
const std::string checkButton = "\xb0\xb4\xc5\xa5\x34";      // 按钮4 "确认"
const std::string refreshButton = "\xb0\xb4\xc5\xa5\x35";    // 按钮5 "刷新缓存"
const std::string clockLabel = "\xb1\xea\xc7\xa9\x33";       // 标签3
const std::string nameBox = "\xb1\xe0\xbc\xad\xbf\xf2\x31";  // 编辑框1
const char* const mainButtons[] = {"\xb0\xb4\xc5\xa5\x34", "\xb0\xb4\xc5\xa5\x33",
                                   "\xb0\xb4\xc5\xa5\x32", "\xb0\xb4\xc5\xa5\x31",
                                   "\xb0\xb4\xc5\xa5\x36", "\xb0\xb4\xc5\xa5\x35"};

// The program through its driver, its schedule site a recording server that
// takes a request and never answers.
class WorkDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.ready());
        ASSERT_TRUE(site.script({{{"silent", true}}}));
        ASSERT_TRUE(driver.started());
        call("firstRunSetup", {{"root", root()}});
        setting("Endpoints", "schedule", "127.0.0.1:" + std::to_string(site.port()));
        setting("Endpoints", "lookup0", "127.0.0.1:1");
        ASSERT_EQ(call("ui.start", {{"root", root()}})["result"], true);
    }

    Json call(const std::string& name, Json args = Json::object()) {
        return driver.call({{"id", ++lastId}, {"call", name}, {"args", std::move(args)}});
    }
    void setting(const std::string& section, const std::string& key, const std::string& value) {
        call("writeSetting",
             {{"root", root()}, {"section", section}, {"key", key}, {"value", value}});
    }
    Json getMain(const std::string& control, const std::string& prop) {
        const Json reply =
            call("ui.get", {{"window", "main"}, {"control", chars(control)}, {"prop", prop}});
        EXPECT_EQ(reply["id"], lastId) << "a reply came out of turn";
        return reply["result"];
    }
    // Sends a click whose reply is read later, by id "click".
    bool sendClick(const std::string& control) {
        return driver.send(Json{{"id", "click"},
                                {"call", "ui.click"},
                                {"args", {{"window", "main"}, {"control", chars(control)}}}});
    }
    bool waitForRequestAtSite() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (site.requests().empty()) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string root() const { return folder.path().string(); }

    TempFolder folder;
    RecordingHttpServer site;
    DriverSession driver;
    int lastId = 0;
};

// While "确认" waits on a silent site, requests are answered at once: the
// clock label changes from one ui.get to the next, every button of the busy
// window refuses a click, and closing the window ends the wait, after which
// the click's own reply comes. Nothing ran twice and no box was shown.
TEST_F(WorkDriverTest, RequestsAreAnsweredWhileACheckWaitsOnASilentSite) {
    call("ui.set", {{"window", "main"}, {"control", chars(nameBox)}, {"text", "ORIENT LARK"}});
    ASSERT_TRUE(sendClick(checkButton));
    ASSERT_TRUE(waitForRequestAtSite());

    const std::string before = bytesOf(getMain(clockLabel, "caption"));
    for (const char* button : mainButtons) {
        SCOPED_TRACE(button);
        EXPECT_EQ(getMain(button, "enabled"), false);
        EXPECT_EQ(call("ui.click", {{"window", "main"}, {"control", chars(button)}})["result"],
                  false);
    }
    EXPECT_EQ(call("ui.wait", {{"ms", 1100}})["result"], true);
    EXPECT_NE(bytesOf(getMain(clockLabel, "caption")), before);
    EXPECT_EQ(call("ui.boxes")["result"], Json::array());

    const Clock::time_point closing = Clock::now();
    ASSERT_TRUE(
        driver.send(Json{{"id", "close"}, {"call", "ui.close"}, {"args", {{"window", "main"}}}}));
    std::map<std::string, Json> replies;
    for (int i = 0; i < 2; ++i) {
        const Json reply = driver.readReply();
        replies[reply.value("id", "")] = reply.value("result", Json());
    }
    EXPECT_LT(Clock::now() - closing, std::chrono::seconds(1));
    EXPECT_EQ(replies["close"], true);
    EXPECT_EQ(replies["click"], true);
    EXPECT_EQ(call("ui.boxes")["result"], Json::array());
    EXPECT_EQ(site.requests().size(), 1u);
}

// ui.click answers when the work it started has ended: the verdict's box is
// there with the reply, as when the check waited on the window thread.
TEST_F(WorkDriverTest, ClickAnswersWhenItsWorkHasEnded) {
    const std::string page = "<div style=\"width:1200px;margin:0 auto\">NINGBO<br> <br>";
    ASSERT_TRUE(site.clear());
    ASSERT_TRUE(site.script({{{"body", page}}, {{"body", page}}}));
    EXPECT_EQ(call("ui.click", {{"window", "main"}, {"control", chars(refreshButton)}})["result"],
              true);
    EXPECT_EQ(call("ui.boxes")["result"], Json::array());
    EXPECT_EQ(call("ui.click", {{"window", "main"}, {"control", chars(checkButton)}})["result"],
              true);
    const Json boxes = call("ui.boxes")["result"];
    ASSERT_EQ(boxes.size(), 1u);
    // "这次请求发现结果相同。"
    EXPECT_EQ(bytesOf(boxes[0]["text"]),
              "\xd5\xe2\xb4\xce\xc7\xeb\xc7\xf3\xb7\xa2\xcf\xd6\xbd\xe1\xb9\xfb\xcf\xe0\xcd\xac"
              "\xa1\xa3");
    EXPECT_EQ(getMain(checkButton, "enabled"), true);
    EXPECT_EQ(site.requests().size(), 2u);
}

}  // namespace
}  // namespace navoket::test
