/*
 * Exercises the program's mail calls through a DriverSession against real SMTP server processes
 * that record each accepted message, read back with serverMessages and emptied with a clear
 * command. The fixture's members are built in declaration order: the temp folder, then the
 * authority whose CA file goes into the environment, then a STARTTLS and an implicit-TLS server
 * with certificates from that authority, and last the driver, which therefore starts already
 * trusting those servers. Every call goes out as JSON with the next numeric id, and each test
 * checks the reply together with what the server received.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestAuthority.h"
#include "tests/tools/driver/DriverSession.h"
#include "tests/tools/driver/DriverTexts.h"

namespace navoket::test {
namespace {

using Json = nlohmann::json;

// Code-page-936 bytes of the control names and texts the tests use.
const std::string settingsButton = "\xb0\xb4\xc5\xa5\x32";  // 按钮2, main window
const std::string saveButton = "\xb0\xb4\xc5\xa5\x31";      // 按钮1, settings window
const std::string statusTrue =                              // 信息状态为真
    "\xd0\xc5\xcf\xa2\xd7\xb4\xcc\xac\xce\xaa\xd5\xe6";
const std::string statusFalse =  // 信息状态为假
    "\xd0\xc5\xcf\xa2\xd7\xb4\xcc\xac\xce\xaa\xbc\xd9";
const std::string automatic = "\xd7\xd4\xb6\xaf";  // 自动

const std::string account = "navoket@example.test";
const std::string password = "secret";
const std::string recipient = "watch@example.test";
const std::string second = "second@example.test";

// Makes the authority and sets the driver's test trust to it before the
// driver starts; takes the trust away at the end.
struct AuthorityAndTrust {
    // Overwrites any value already set; this runs before DriverSession is built only because the
    // fixture declares trust ahead of driver.
    AuthorityAndTrust() { ::setenv("NAVOKET_DRIVER_CA_FILE", authority.caFile().c_str(), 1); }
    // Removed on destruction so a later test in the same process does not start its driver with
    // this test's authority.
    ~AuthorityAndTrust() { ::unsetenv("NAVOKET_DRIVER_CA_FILE"); }
    AuthorityAndTrust(const AuthorityAndTrust&) = delete;
    AuthorityAndTrust& operator=(const AuthorityAndTrust&) = delete;

    TestAuthority authority;
};

// A real SMTP server with TLS ("starttls" or "implicit", or "none") that
// takes mail only after a login, on host and port (0: any).
std::vector<std::string> serverArguments(const TestAuthority& authority, const std::string& tls,
                                         const std::string& host = "127.0.0.1",
                                         const std::string& port = "0") {
    // Every server demands a login with the shared account and password; port "0" lets the server
    // pick, and the tests read the port in use back through port().
    std::vector<std::string> options{"--host",          host,    "--port",     port,
                                     "--user",          account, "--password", password,
                                     "--auth-required", "--tls", tls};
    if (tls != "none") {
        const TestAuthority::Issued issued =
            authority.issue({"driver-" + tls, {"DNS:localhost", "IP:127.0.0.1"}});
        options.insert(options.end(),
                       {"--cert", issued.certificate.string(), "--key", issued.key.string()});
    }
    return PeerProcess::pythonScript("smtp_server.py", options);
}

class MailDriverTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, so no test runs against a server or driver that
    // did not come up.
    void SetUp() override {
        ASSERT_TRUE(trust.authority.ready());
        ASSERT_TRUE(startTls.ready());
        ASSERT_TRUE(implicitTls.ready());
        ASSERT_TRUE(driver.started());
    }

    // Ids start at 1 and grow by one per call within a test; args default to an empty JSON object.
    Json call(const std::string& name, Json args = Json::object()) {
        return driver.call({{"id", ++lastId}, {"call", name}, {"args", std::move(args)}});
    }
    void setting(const std::string& section, const std::string& key, const std::string& value) {
        call("writeSetting",
             {{"root", root()}, {"section", section}, {"key", key}, {"value", value}});
    }
    std::string root() const { return folder.path().string(); }

    TempFolder folder;
    // Must precede startTls, implicitTls and driver: the servers take their certificates from
    // trust.authority, and the driver starts only after the CA variable is set.
    AuthorityAndTrust trust;
    PeerProcess startTls{serverArguments(trust.authority, "starttls")};
    PeerProcess implicitTls{serverArguments(trust.authority, "implicit")};
    DriverSession driver;
    int lastId = 0;
};

// connectMailServer takes security; sendMail several recipients. This server
// offers STARTTLS and takes the login only over TLS.
TEST_F(MailDriverTest, ConnectTakesTheSecurityAndSendMailSeveralRecipients) {
    // Each row gives the security value sent (nullopt leaves the key out), whether
    // connectMailServer should report true, and whether sendMail should then deliver.
    const struct {
        std::optional<std::string> security;
        bool connected;
        bool delivered;
    } rows[] = {{std::nullopt, true, true},
                {"auto", true, true},
                {"starttls", true, true},
                // No upgrade, so no login is offered: connected, and refused.
                {"none", true, false},
                {"ssl", false, false}};
    // Rows share one server and one driver; each row connects afresh, and the server's record is
    // cleared at the row's end.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.security.value_or("left out"));
        Json args{{"server", "127.0.0.1"},
                  {"port", startTls.port()},
                  {"user", account},
                  {"password", password}};
        if (row.security) {
            args["security"] = *row.security;
        }
        EXPECT_EQ(call("connectMailServer", args)["result"], row.connected);
        // Two addresses joined by "; " in one recipient string; delivery is checked below as two
        // separate envelope recipients.
        const Json status = call("sendMail", {{"subject", "s"},
                                              {"body", "b"},
                                              {"recipient", recipient + "; " + second},
                                              {"sender", account}})["result"];
        // An empty status string means sent; otherwise the status is printed to explain the
        // failure.
        EXPECT_EQ(status == "", row.delivered) << status;
        const Json mails = serverMessages(startTls);
        ASSERT_EQ(mails.size(), row.delivered ? 1U : 0U);
        if (row.delivered) {
            // The recorded tls flag shows the message came in after the STARTTLS upgrade, not in
            // plain text.
            EXPECT_EQ(mails[0]["tls"], true);
            EXPECT_EQ(mails[0]["rcpt_tos"], (Json{recipient, second}));
        }
        askPeer(startTls, R"({"cmd":"clear"})");
    }
    // "tls" is not accepted as a security value: the reply carries an error member instead of a
    // false result, unlike "ssl" above.
    const Json refused = call("connectMailServer", {{"server", "127.0.0.1"},
                                                    {"port", startTls.port()},
                                                    {"user", account},
                                                    {"password", password},
                                                    {"security", "tls"}});
    EXPECT_TRUE(refused.contains("error"));
}

TEST_F(MailDriverTest, VerificationMailTakesPortAndSecurity) {
    const struct {
        std::string security;
        std::string status;
        std::size_t mails;
    } rows[] = {{"ssl", statusTrue, 1}, {"starttls", statusFalse, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.security);
        // An empty boxes array is passed in; the boxes the call showed come back under out.boxes,
        // the first holding the status text.
        const Json reply = call("sendVerificationMail", {{"server", "127.0.0.1"},
                                                         {"user", account},
                                                         {"password", password},
                                                         {"recipient", recipient},
                                                         {"port", implicitTls.port()},
                                                         {"security", row.security},
                                                         {"boxes", Json::array()}});
        const Json& shown = reply["out"]["boxes"];
        ASSERT_EQ(shown.size(), 2U);
        EXPECT_EQ(bytesOf(shown[0]["text"]), row.status);
        const Json mails = serverMessages(implicitTls);
        ASSERT_EQ(mails.size(), row.mails);
        if (row.mails == 1) {
            EXPECT_EQ(mails[0]["tls"], true);
        }
        askPeer(implicitTls, R"({"cmd":"clear"})");
    }
}

// Port left out means 25; the server listens there on its own address.
TEST_F(MailDriverTest, VerificationMailWithoutAPortGoesToPort25) {
    // A fixed address of its own keeps this port-25 server apart from the fixture's servers, which
    // listen on 127.0.0.1.
    PeerProcess plain(serverArguments(trust.authority, "none", "127.0.25.71", "25"));
    ASSERT_TRUE(plain.ready());
    // No port and no security key are sent, so reaching this server shows the default port is 25.
    const Json reply = call("sendVerificationMail", {{"server", "127.0.25.71"},
                                                     {"user", account},
                                                     {"password", password},
                                                     {"recipient", recipient},
                                                     {"boxes", Json::array()}});
    EXPECT_EQ(bytesOf(reply["out"]["boxes"][0]["text"]), statusTrue);
    EXPECT_EQ(serverMessages(plain).size(), 1U);
}

TEST_F(MailDriverTest, ChangeNoticeUsesTheStoredPortAndSecurity) {
    call("firstRunSetup", {{"root", root()}});
    // A comma between the two receivers yields two envelope recipients, as the check below
    // expects.
    const std::map<std::string, std::string> email{
        {"smtp", "127.0.0.1"},  {"port", std::to_string(implicitTls.port())},
        {"security", "ssl"},    {"account", account},
        {"password", password}, {"receive", recipient + "," + second}};
    for (const auto& [key, value] : email) {
        setting("Email", key, value);
    }
    setting("Ship", "Name", "ORIENT LARK");
    EXPECT_TRUE(call("sendChangeNotice", {{"root", root()}}).contains("result"));
    const Json mails = serverMessages(implicitTls);
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0]["tls"], true);
    EXPECT_EQ(mails[0]["rcpt_tos"], (Json{recipient, second}));
    EXPECT_EQ(mails[0]["subject"], "Navoket 你所关注的ORIENT LARK有最新变动");
}

// The settings window's port box and encryption choice: ui.set chooses by a
// choice's text, and "写入配置" stores the keyword.
TEST_F(MailDriverTest, SettingsWindowSetsPortAndSecurity) {
    call("firstRunSetup", {{"root", root()}});
    // The main window's address lookup points at a refusing loopback port.
    setting("Endpoints", "lookup0", "127.0.0.1:1");
    ASSERT_EQ(call("ui.start", {{"root", root()}})["result"], true);
    // Opens the settings window as a modal from the main window; the click's own reply comes only
    // once that window closes.
    ASSERT_TRUE(driver.clickOpeningModal("main", chars(settingsButton)));
    const auto get = [&](const std::string& control) {
        return call("ui.get", {{"window", "settings"}, {"control", control}, {"prop", "text"}});
    };
    const auto set = [&](const std::string& control, const std::string& text) {
        return call("ui.set",
                    {{"window", "settings"}, {"control", control}, {"text", chars(text)}});
    };
    EXPECT_EQ(bytesOf(get("security")["result"]), automatic);
    EXPECT_TRUE(set("port", "587").contains("result"));
    EXPECT_TRUE(set("security", "SSL").contains("result"));
    // "TLS" is no choice's text, so ui.set reports an error and the earlier SSL choice stays, as
    // the next line checks.
    EXPECT_TRUE(set("security", "TLS").contains("error"));
    EXPECT_EQ(get("security")["result"], "SSL");
    EXPECT_EQ(get("port")["result"], "587");
    EXPECT_EQ(call("ui.click", {{"window", "settings"}, {"control", chars(saveButton)}})["result"],
              true);
    // The reply to the click that opened the window arrives here under "open", after the window
    // closes.
    auto replies = driver.closeModalWindow("settings");
    EXPECT_EQ(replies["open"], true);
    const auto stored = [&](const std::string& key) {
        return call("readSetting",
                    {{"root", root()}, {"section", "Email"}, {"key", key}})["result"];
    };
    EXPECT_EQ(stored("port"), "587");
    // The choice shown as "SSL" is stored as the lower-case keyword.
    EXPECT_EQ(stored("security"), "ssl");
}

}  // namespace
}  // namespace navoket::test
