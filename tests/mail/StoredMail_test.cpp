/*
 * Integration tests that send change notices, failure alerts and recoveries using only what
 * readStoredMailSettings reads back, against a real SMTP server process. The fixture starts the
 * server with the requested TLS mode and certificate, runs first-run setup, and writes the Email
 * and Ship settings that point at it. Each test then overrides one setting with store before
 * delivering. Checks read what the server received as JSON, and the BoxRecorder confirms that no
 * message box was shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/AlertMail.h"
#include "mail/ChangeNotice.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "smtp/MailSender.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TlsPeers.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

using test::PeerProcess;

using test::account;
using test::password;
using test::recipient;

// "海鸥号" in code page 936.
const Text seagull = "\xba\xa3\xc5\xb8\xba\xc5";

// Notices and alerts sent with the stored settings, port and security
// included, to a real server; nothing is ever shown.
class StoredMailTest : public ::testing::Test {
protected:
    // After each test, the mail sender is pointed back at an empty host on port 25, whatever the
    // test stored.
    void TearDown() override { connectMailServer("", 25, "", "", 300); }

    // A server at host:port (0: any) with the given TLS mode, and settings
    // that point at it.
    bool start(const std::string& tls, const std::string& host = "127.0.0.1", int port = 0,
               const std::vector<std::string>& certificateNames = {}) {
        std::vector<std::string> options{"--host", host, "--port", std::to_string(port)};
        // With "none" the server runs without --tls and without a certificate. Otherwise a
        // certificate named after the mode, carrying the given subject names, is issued and passed
        // to it.
        if (tls != "none") {
            const std::vector<std::string> certificate = test::certificateOptions(
                test::serverCertificate("stored-" + tls, certificateNames));
            options.insert(options.end(), {"--tls", tls});
            options.insert(options.end(), certificate.begin(), certificate.end());
        }
        m_server = std::make_unique<PeerProcess>(test::accountServer(options));
        // If the server never becomes ready, no setting is written and the caller's ASSERT fails.
        if (!m_server->ready()) {
            return false;
        }
        firstRunSetup();
        store("smtp", host);
        // With port 0 the server picked a free port, which must be stored. A fixed port leaves the
        // setting empty, so the sender's default for the security mode is what gets used.
        store("port", port == 0 ? std::to_string(m_server->port()) : "");
        store("account", account);
        store("password", password);
        store("receive", recipient);
        // The vessel name is stored as code page 936 bytes, so it must come back through settings
        // unchanged.
        writeSetting("Ship", "Name", seagull);
        return true;
    }
    void store(const std::string& key, const std::string& value) {
        writeSetting("Email", key, value);
    }
    nlohmann::json mails() { return test::serverMessages(*m_server); }

    test::TempFolder m_drive;
    test::TrustTestAuthority m_trust;
    test::BoxRecorder m_boxes;
    std::unique_ptr<PeerProcess> m_server;
};

struct TransportCase {
    const char* name;
    std::string serverTls;
    std::string host;
    int port;  // 0: any, stored; otherwise the default the empty setting means
    std::vector<std::string> certificateNames;
    Text security;
    // Whether the server must report the session as encrypted.
    bool overTls;
};

class StoredMailTransportTest : public StoredMailTest,
                                public ::testing::WithParamInterface<TransportCase> {};

TEST_P(StoredMailTransportTest, TheChangeNoticeGoesThePortAndSecurityStored) {
    const TransportCase& row = GetParam();
    ASSERT_TRUE(start(row.serverTls, row.host, row.port, row.certificateNames));
    store("security", row.security);
    // Two addresses separated by "; " must both reach the server as recipients, in this order.
    store("receive", recipient + "; second@example.test");
    const MailOutcome outcome =
        deliverChangeNotice(readStoredMailSettings(), readSetting(SettingKey::vesselName));
    EXPECT_TRUE(outcome.sent()) << ansiToUtf8(outcome.reason);
    const nlohmann::json all = mails();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["tls"], row.overTls);
    EXPECT_EQ(all[0]["login"], account);
    EXPECT_EQ(all[0]["rcpt_tos"], nlohmann::json::array({recipient, "second@example.test"}));
    EXPECT_EQ(all[0]["subject"], "Navoket 你所关注的海鸥号有最新变动");
    EXPECT_TRUE(m_boxes.boxes().empty());
}

// Security values cover empty (upgrading when the server offers STARTTLS), upper-case "STARTTLS",
// "auto" against a server without TLS, and "none". overTls is what the server observed.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredMailTransportTest,
    ::testing::Values(
        TransportCase{"autoUpgrades", "starttls", "127.0.0.1", 0, {}, "", true},
        TransportCase{"startTls", "starttls", "127.0.0.1", 0, {}, "starttls", true},
        TransportCase{"sslOnItsPort", "implicit", "127.0.0.1", 0, {}, "ssl", true},
        // An empty port means 465 with ssl, 25 otherwise; each row listens
        // there on a loopback address of its own.
        TransportCase{
            "sslOnPort465", "implicit", "127.0.46.5", 465, {"IP:127.0.46.5"}, "ssl", true},
        TransportCase{"startTlsOnPort25",
                      "starttls",
                      "127.0.25.41",
                      25,
                      {"IP:127.0.25.41"},
                      "STARTTLS",
                      true},
        TransportCase{"plainOnPort25", "none", "127.0.25.42", 25, {}, "auto", false},
        TransportCase{"noneOnItsPort", "none", "127.0.0.1", 0, {}, "none", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadSettingCase {
    const char* name;
    std::string key;
    std::string value;
    MailFailure failure;
    const char* reasonStart;  // UTF-8
};

class StoredMailBadSettingTest : public StoredMailTest,
                                 public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(StoredMailBadSettingTest, SendsNothingAndSaysWhy) {
    const BadSettingCase& row = GetParam();
    // Every row starts a STARTTLS server and breaks one stored setting. The outcome must name the
    // failure kind and begin with the expected reason, and the server must receive nothing.
    ASSERT_TRUE(start("starttls"));
    store(row.key, row.value);
    const MailOutcome outcome =
        deliverChangeNotice(readStoredMailSettings(), readSetting(SettingKey::vesselName));
    EXPECT_EQ(outcome.failure, row.failure);
    // The row's reason is UTF-8 while the outcome's reason is code page text, so the prefix is
    // converted with ansiText before comparing.
    const Text start = ansiText(row.reasonStart);
    EXPECT_EQ(outcome.reason.substr(0, start.size()), start) << ansiToUtf8(outcome.reason);
    EXPECT_TRUE(mails().empty());
    EXPECT_TRUE(m_boxes.boxes().empty());
}

// Port 0, 70000 and letters all give badPort. ";;" leaves no address after splitting. "ssl"
// against a STARTTLS server fails the handshake rather than the connection.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredMailBadSettingTest,
    ::testing::Values(
        BadSettingCase{"portZero", "port", "0", MailFailure::badPort, "端口无效"},
        BadSettingCase{"portTooLarge", "port", "70000", MailFailure::badPort, "端口无效"},
        BadSettingCase{"portLetters", "port", "smtp", MailFailure::badPort, "端口无效"},
        BadSettingCase{"unknownSecurity", "security", "tls", MailFailure::badSecurity,
                       "加密方式无效"},
        BadSettingCase{"onlySeparators", "receive", ";;", MailFailure::noRecipient,
                       "没有填写收信地址"},
        BadSettingCase{"wrongPassword", "password", "wrong", MailFailure::loginRefused,
                       "邮箱登录被拒绝"},
        BadSettingCase{"sslAgainstAStarttlsServer", "security", "ssl", MailFailure::tlsFailed,
                       "与邮件服务器建立加密连接失败"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredMailTest, ACertificateForAnotherHostIsRefusedWithItsReason) {
    ASSERT_TRUE(start("starttls", "127.0.0.1", 0, {}));
    // A server whose certificate names another host only.
    const test::TestAuthority::Issued elsewhere =
        test::testAuthority().issue({"stored-elsewhere", {"DNS:mail.elsewhere.test"}});
    std::vector<std::string> options{"--tls", "starttls"};
    const std::vector<std::string> certificate = test::certificateOptions(elsewhere);
    options.insert(options.end(), certificate.begin(), certificate.end());
    PeerProcess other(test::accountServer(options));
    ASSERT_TRUE(other.ready());
    store("port", std::to_string(other.port()));
    const MailOutcome outcome =
        deliverChangeNotice(readStoredMailSettings(), readSetting(SettingKey::vesselName));
    EXPECT_EQ(outcome.failure, MailFailure::certificateRejected);
    EXPECT_NE(outcome.reason.find("mismatch"), Text::npos) << ansiToUtf8(outcome.reason);
    // The refusal happens before any mail reaches the second server.
    EXPECT_TRUE(test::serverMessages(other).empty());
}

TEST_F(StoredMailTest, AlertAndRecoveryGoTheSamePath) {
    ASSERT_TRUE(start("starttls"));
    const AlertFacts facts{3, ansiText("网站没有回应"), LocalTime{2026, 3, 9, 8, 5, 0}};
    EXPECT_TRUE(deliverFailureAlert(readStoredMailSettings(), seagull, facts).sent());
    EXPECT_TRUE(deliverRecoveryMail(readStoredMailSettings(), seagull, facts).sent());
    const nlohmann::json all = mails();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["subject"], "Navoket 无法检测海鸥号的船期");
    EXPECT_EQ(all[1]["subject"], "Navoket 已恢复检测海鸥号的船期");
    // Bodies must match the builders byte for byte, so the stored path adds nothing to the text.
    EXPECT_EQ(test::fromHex(all[0]["body_hex"]), failureAlertBody(seagull, facts));
    EXPECT_EQ(test::fromHex(all[1]["body_hex"]), recoveryMailBody(seagull, facts));
    for (const auto& mail : all) {
        EXPECT_EQ(mail["tls"], true);
        EXPECT_EQ(mail["charset"], "gb2312");
    }
    // A bad port is refused before any connection, so the server still holds only the two earlier
    // mails.
    store("port", "abc");
    const MailOutcome refused = deliverFailureAlert(readStoredMailSettings(), seagull, facts);
    EXPECT_EQ(refused.failure, MailFailure::badPort);
    EXPECT_EQ(mails().size(), 2u);
}

}  // namespace
}  // namespace navoket
