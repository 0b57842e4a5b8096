/*
 * Checks lookupPublicAddress and the main window's location label through the driver, against two
 * RecordingHttpServer instances, one plain and one TLS, created once per suite and cleared before
 * each test. standInFor picks the server for a service number and writes its port into the root's
 * Endpoints, so the driver's request reaches a scripted reply. Services given no reply of their
 * own use framedReplies, a page with an iframe followed by the page it points to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/RecordingHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/driver/DriverSession.h"
#include "tests/tools/driver/DriverTexts.h"

namespace navoket::test {
namespace {

using Json = nlohmann::json;

const std::string label4 = "\xb1\xea\xc7\xa9\x34";            // 标签4
const std::string beijing = "\xb1\xb1\xbe\xa9";               // 北京
const std::string operationOn = "\xb2\xd9\xd7\xf7\xd4\xda ";  // "操作在 "
const std::string safelyDone =                                // " 上被安全执行。"
    " \xc9\xcf\xb1\xbb\xb0\xb2\xc8\xab\xd6\xb4\xd0\xd0\xa1\xa3";

// A driver with its root prepared as after a first run, and the stand-ins of
// the address services: plain HTTP for services 0 and 1, HTTPS for 2 to 7.
class LookupDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The servers are created on the first suite setup only and are kept for the rest of the
        // run, so every test shares their ports.
        if (!s_plain) {
            s_plain = std::make_unique<RecordingHttpServer>();
            RecordingHttpServer::Options tlsOptions;
            tlsOptions.tls = true;
            s_tls = std::make_unique<RecordingHttpServer>(tlsOptions);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(s_plain->ready() && s_tls->ready());
        // Clearing drops earlier scripts and recorded requests, so counts like the two requests in
        // StartAnswers belong to one test.
        ASSERT_TRUE(s_plain->clear() && s_tls->clear());
        ASSERT_TRUE(driver.started());
        call("firstRunSetup", {{"root", root()}});
    }

    Json call(const std::string& name, Json args = Json::object()) {
        return driver.call({{"id", ++lastId}, {"call", name}, {"args", std::move(args)}});
    }
    std::string root() const { return folder.path().string(); }

    // The stand-in of service, named in the root's Endpoints.
    RecordingHttpServer& standInFor(int service) {
        // Services 2 to 7 go to the TLS server; any other number, including 0, goes to the plain
        // one.
        const bool tls = service >= 2 && service <= 7;
        RecordingHttpServer& server = tls ? *s_tls : *s_plain;
        pointLookupAt(service, "127.0.0.1:" + std::to_string(server.port()));
        return server;
    }
    void pointLookupAt(int service, const std::string& host) {
        // A service outside 1 to 7 writes the lookup0 key, which is also the one used when the
        // call names no service.
        const int row = service >= 1 && service <= 7 ? service : 0;
        call("writeSetting", {{"root", root()},
                              {"section", "Endpoints"},
                              {"key", "lookup" + std::to_string(row)},
                              {"value", host}});
    }
    static std::vector<Json> framedReplies(const RecordingHttpServer& server) {
        // The iframe points back at /ic.asp on the same server, so the framed service makes two
        // requests: the frame page, then the address page.
        return {{{"body", "<iframe src=\"" + server.url("/ic.asp") + "\"></iframe>"}},
                {{"body", "<title>您的IP地址是：203.0.113.7</title><p>来自：北京\n</p>"}}};
    }

    TempFolder folder;
    DriverSession driver;
    int lastId = 0;

private:
    static inline std::unique_ptr<RecordingHttpServer> s_plain;
    static inline std::unique_ptr<RecordingHttpServer> s_tls;
};

struct DriverRow {
    std::optional<int> service;  // left out: the default service
    std::vector<Json> replies;
    // Expected place bytes; empty where the service's reply carries no place.
    std::string place;  // code page 936
};

// Every service through the driver: the address as result, the place in out
// when placeText is named.
TEST_F(LookupDriverTest, LooksUpEveryService) {
    // Services 0 and the left-out row use the framed pages. Services 2 and 3 give the place as a
    // JSON escape and as raw text, 4 joins region and city with a space, and 5 to 7 give only the
    // address.
    const std::vector<DriverRow> rows = {
        {std::nullopt, {}, beijing},
        {0, {}, beijing},
        {1,
         {{{"body", "var returnCitySN = {\"cip\": \"203.0.113.7\", \"cid\": \"1\", \"cname\": \"" +
                        beijing + "\"};"}}},
         beijing},
        {2, {{{"body", "{\"ip\":\"203.0.113.7\",\"address\":\"\\u5317\\u4eac\"}"}}}, beijing},
        {3, {{{"body", "{\"ip\":\"203.0.113.7\",\"address\":\"北京\"}"}}}, beijing},
        {4,
         {{{"body", "{\"ip\":\"203.0.113.7\",\"region\":\"北京\",\"city\":\"北京\"}"}}},
         beijing + " " + beijing},
        {5, {{{"body", "IP:203.0.113.7"}}}, ""},
        {6, {{{"body", "203.0.113.7\n"}}}, ""},
        {7, {{{"body", "{\"ip\": \"203.0.113.7\"}"}}}, ""},
    };
    for (const DriverRow& row : rows) {
        SCOPED_TRACE(row.service ? std::to_string(*row.service) : "left out");
        // A left-out service is served through lookup0, the same as service 0.
        RecordingHttpServer& server = standInFor(row.service.value_or(0));
        ASSERT_TRUE(server.script(row.replies.empty() ? framedReplies(server) : row.replies));
        // placeText starts as "old", so an empty expected place shows that the call overwrites it.
        Json args = {{"root", root()}, {"placeText", "old"}};
        if (row.service) {
            args["service"] = *row.service;
        }
        const Json reply = call("lookupPublicAddress", args);
        EXPECT_EQ(reply["result"], "203.0.113.7") << reply.dump();
        EXPECT_EQ(bytesOf(reply["out"]["placeText"]), row.place) << reply.dump();
    }
    // Without placeText nothing goes out.
    ASSERT_TRUE(standInFor(6).script({{{"body", "203.0.113.7\n"}}}));
    const Json reply = call("lookupPublicAddress", {{"root", root()}, {"service", 6}});
    EXPECT_EQ(reply["result"], "203.0.113.7");
    EXPECT_EQ(reply["out"], Json::object());
}

// ui.start answers when the lookup has ended, so "标签4" reads its final text.
TEST_F(LookupDriverTest, StartAnswersWithTheLocationLabelFilled) {
    RecordingHttpServer& server = standInFor(0);
    ASSERT_TRUE(server.script(framedReplies(server)));
    // ui.start answers only after the lookup has ended, so the label is read with its final
    // caption.
    ASSERT_EQ(call("ui.start", {{"root", root()}})["result"], true);
    const Json label =
        call("ui.get", {{"window", "main"}, {"control", chars(label4)}, {"prop", "caption"}});
    EXPECT_EQ(bytesOf(label["result"]), operationOn + "203.0.113.7" + safelyDone);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(LookupDriverTest, StartWithTheServiceRefusingShowsTwoSpaces) {
    // Nothing answers on this port, so no address is found.
    pointLookupAt(0, "127.0.0.1:1");
    ASSERT_EQ(call("ui.start", {{"root", root()}})["result"], true);
    const Json label =
        call("ui.get", {{"window", "main"}, {"control", chars(label4)}, {"prop", "caption"}});
    // With no address, the caption is prefix and suffix alone; each carries its own space, giving
    // the two spaces.
    EXPECT_EQ(bytesOf(label["result"]), operationOn + safelyDone);
}

}  // namespace
}  // namespace navoket::test
