/*
 * Runs the TLS side of the mail sender, openMailConnection and connectMailServer with a
 * MailSecurity mode, against the scripted peer given a certificate from a test authority. The peer
 * logs its lines in clear and over TLS separately, so tests can see which commands and credentials
 * went out before and after encryption. MailTlsTest holds a TrustTestAuthority for each test's
 * lifetime and reuses one peer certificate. MailTlsCertificateTest holds none; it issues a
 * certificate per row and adds the authority's CA file only when a row asks. Failure rows check
 * the MailFailure value, a bounded duration, that no AUTH or encoded password reached the peer,
 * and that sendMail then refuses.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "smtp/MailSender.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/TlsPeers.h"

namespace navoket {
namespace {

using test::PeerProcess;
using Clock = std::chrono::steady_clock;

using test::account;
using test::password;
using test::recipient;

// "EHLO " stands for EHLO with this machine's name, as the peer logs it.
std::vector<std::string> expectedLines(const std::vector<std::string>& lines) {
    // Only exact "EHLO " and "HELO " get the host name; every other line is taken as written. Each
    // line gets the 1: prefix of the single connection.
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
        expected.push_back(
            "1:" + (line == "EHLO " || line == "HELO " ? line + test::localHostName() : line));
    }
    return expected;
}

// Clear lines come first in the full log, so dropping as many leading entries as the clear log
// holds leaves the lines received over TLS. For example, a log of EHLO, STARTTLS, EHLO, AUTH LOGIN
// with two clear lines yields EHLO, AUTH LOGIN.
std::vector<std::string> tlsLines(PeerProcess& peer) {
    std::vector<std::string> all = test::peerLines(peer);
    const std::vector<std::string> clear = test::peerClearLines(peer);
    // The cast gives the signed type that iterator arithmetic takes.
    all.erase(all.begin(), all.begin() + static_cast<long>(clear.size()));
    return all;
}

class MailTlsTest : public ::testing::Test {
protected:
    // Closes the sender's shared connection so the next test starts without one.
    void TearDown() override { connectMailServer("", 25, "", "", 300); }

    // The certificate options are appended after the row's switches, so every peer here can serve
    // TLS even when it does not offer it.
    static std::vector<std::string> peerArguments(std::vector<std::string> options) {
        const std::vector<std::string> tls = test::certificateOptions(certificate());
        options.insert(options.end(), tls.begin(), tls.end());
        return PeerProcess::pythonScript("smtp_peer.py", options);
    }
    // A function-local static issues the peer certificate once; every later test reuses the same
    // one.
    static const test::TestAuthority::Issued& certificate() {
        static const test::TestAuthority::Issued issued = test::serverCertificate("peer");
        return issued;
    }

    // Held for the whole test, so the shared peer certificate can verify.
    test::TrustTestAuthority m_trust;
};

// What crosses the network in clear and what over TLS, for each security:
// the password goes out in clear only with none, or automatic when the
// server offers no STARTTLS.
struct ExchangeCase {
    const char* name;
    std::vector<std::string> peerOptions;
    MailSecurity security;
    // An empty password means no login, which shows whether the upgrade still happens without one.
    Text password;
    // Lines the peer received before any TLS, in the shorthand of expectedLines.
    std::vector<std::string> clear;
    // Lines the peer received over TLS, in the same shorthand.
    std::vector<std::string> encrypted;
};

class MailTlsExchangeTest : public MailTlsTest,
                            public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(MailTlsExchangeTest, LoginGoesOverTlsWheneverItCan) {
    const ExchangeCase& row = GetParam();
    PeerProcess peer(peerArguments(row.peerOptions));
    ASSERT_TRUE(peer.ready());
    // Default waits apply. On failure the message prints the failure as a number, followed by the
    // detail.
    const MailResult result =
        openMailConnection("127.0.0.1", peer.port(), account, row.password, row.security);
    EXPECT_TRUE(result.ok()) << static_cast<int>(result.failure) << " " << result.detail;
    EXPECT_EQ(test::peerClearLines(peer), expectedLines(row.clear));
    EXPECT_EQ(tlsLines(peer), expectedLines(row.encrypted));
}

// The exchange once LOGIN is used: the greeting, AUTH LOGIN, then the account and password as the
// peer logs them in base64.
const std::vector<std::string> login = {"EHLO ", "AUTH LOGIN", test::accountBase64,
                                        test::passwordBase64};

// After STARTTLS the sender greets again inside TLS, so those rows begin their encrypted list with
// EHLO. With no password, startTls still upgrades and sends only EHLO inside, while automatic
// greets with HELO and never asks for STARTTLS.
INSTANTIATE_TEST_SUITE_P(Servers, MailTlsExchangeTest,
                         ::testing::Values(ExchangeCase{"autoUpgrades",
                                                        {"--starttls", "offer"},
                                                        MailSecurity::automatic,
                                                        password,
                                                        {"EHLO ", "STARTTLS"},
                                                        login},
                                           ExchangeCase{"startTlsUpgrades",
                                                        {"--starttls", "offer"},
                                                        MailSecurity::startTls,
                                                        password,
                                                        {"EHLO ", "STARTTLS"},
                                                        login},
                                           ExchangeCase{"startTlsWithoutLogin",
                                                        {"--starttls", "offer"},
                                                        MailSecurity::startTls,
                                                        "",
                                                        {"EHLO ", "STARTTLS"},
                                                        {"EHLO "}},
                                           ExchangeCase{"implicitFromTheFirstByte",
                                                        {"--implicit-tls"},
                                                        MailSecurity::implicitTls,
                                                        password,
                                                        {},
                                                        login},
                                           ExchangeCase{"noneKeepsThePlainExchange",
                                                        {"--starttls", "offer"},
                                                        MailSecurity::none,
                                                        password,
                                                        login,
                                                        {}},
                                           ExchangeCase{"autoWithoutOfferKeepsThePlainExchange",
                                                        {},
                                                        MailSecurity::automatic,
                                                        password,
                                                        login,
                                                        {}},
                                           ExchangeCase{"autoWithoutLoginGreetsWithHelo",
                                                        {"--starttls", "offer"},
                                                        MailSecurity::automatic,
                                                        "",
                                                        {"HELO "},
                                                        {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Upgrades that fail: a bounded failure, the connection closed, and no login
// ever sent, neither in clear nor otherwise.
struct BrokenCase {
    const char* name;
    std::vector<std::string> peerOptions;
    MailSecurity security;
    // The MailFailure value the result must carry.
    MailFailure failure;
    bool waitsTheBound;  // a silent server: the call takes the whole wait
};

class MailTlsBrokenTest : public MailTlsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(MailTlsBrokenTest, EndsWithinTheBoundWithoutTheLogin) {
    const BrokenCase& row = GetParam();
    // This is the first MailWaits value. The second is set far out of reach, so only this bound
    // can end a silent exchange within the test's limit.
    constexpr int waitMs = 300;
    PeerProcess peer(peerArguments(row.peerOptions));
    ASSERT_TRUE(peer.ready());
    const auto start = Clock::now();
    const MailResult result = openMailConnection("127.0.0.1", peer.port(), account, password,
                                                 row.security, MailWaits{waitMs, 60000});
    const long long elapsed = test::millisecondsSince(start);
    EXPECT_EQ(result.failure, row.failure) << result.detail;
    // The same 1500 ms slack as the plain failure tests, so the call must end in under 1800 ms.
    EXPECT_LT(elapsed, waitMs + 1500);
    if (row.waitsTheBound) {
        EXPECT_GE(elapsed, waitMs - 50);
    }
    // Checks every line, clear and encrypted, for AUTH and for the encoded password.
    for (const std::string& line : test::peerLines(peer)) {
        EXPECT_EQ(line.find("AUTH"), std::string::npos) << line;
        EXPECT_EQ(line.find(test::passwordBase64), std::string::npos) << line;
    }
    // The failure must leave no usable connection: sendMail gives a non-empty status and nothing
    // is delivered.
    EXPECT_NE(sendMail("s", "b", recipient, account), "");
    EXPECT_TRUE(test::peerMessages(peer).empty());
}

// A refused, garbled, stalled, dropped or injected upgrade under automatic stops before the login.
// startTls fails as tlsNotOffered when the offer is missing or EHLO is refused. implicitTls fails
// against a plain server, or times out against a silent one.
INSTANTIATE_TEST_SUITE_P(Servers, MailTlsBrokenTest,
                         ::testing::Values(BrokenCase{"upgradeRefused",
                                                      {"--starttls", "refuse"},
                                                      MailSecurity::automatic,
                                                      MailFailure::tlsRefused,
                                                      false},
                                           BrokenCase{"garbageHandshake",
                                                      {"--starttls", "garbage"},
                                                      MailSecurity::automatic,
                                                      MailFailure::tlsFailed,
                                                      false},
                                           BrokenCase{"stallAfterStarttls",
                                                      {"--starttls", "stall"},
                                                      MailSecurity::automatic,
                                                      MailFailure::timedOut,
                                                      true},
                                           BrokenCase{"dropInsideTls",
                                                      {"--starttls", "drop"},
                                                      MailSecurity::automatic,
                                                      MailFailure::connectionLost,
                                                      false},
                                           // RFC 3207 section 4.2: plain bytes after
                                           // the 220 are no part of the protected
                                           // dialogue.
                                           BrokenCase{"plainBytesAfterTheReady",
                                                      {"--starttls", "inject"},
                                                      MailSecurity::automatic,
                                                      MailFailure::tlsFailed,
                                                      false},
                                           BrokenCase{"requiredButNotOffered",
                                                      {},
                                                      MailSecurity::startTls,
                                                      MailFailure::tlsNotOffered,
                                                      false},
                                           BrokenCase{"requiredButEhloRefused",
                                                      {"--ehlo", "refuse"},
                                                      MailSecurity::startTls,
                                                      MailFailure::tlsNotOffered,
                                                      false},
                                           BrokenCase{"implicitAgainstAPlainServer",
                                                      {},
                                                      MailSecurity::implicitTls,
                                                      MailFailure::tlsFailed,
                                                      false},
                                           BrokenCase{"implicitAgainstASilentServer",
                                                      {"--greeting", "silent"},
                                                      MailSecurity::implicitTls,
                                                      MailFailure::timedOut,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers both ways a required upgrade ends: the server refuses STARTTLS, or never offers it. The
// peer then sees only the greeting, STARTTLS if it was sent, and QUIT.
TEST_F(MailTlsTest, AStarttlsServerThatIsRefusedGetsQuitAndNothingElse) {
    for (const auto& [options, lines] :
         {std::pair{std::vector<std::string>{"--starttls", "refuse"},
                    std::vector<std::string>{"EHLO ", "STARTTLS", "QUIT"}},
          std::pair{std::vector<std::string>{}, std::vector<std::string>{"EHLO ", "QUIT"}}}) {
        PeerProcess peer(peerArguments(options));
        ASSERT_TRUE(peer.ready());
        // Empty options give a peer without STARTTLS, so startTls is the mode that must fail; with
        // refuse, automatic is used.
        const MailSecurity security =
            options.empty() ? MailSecurity::startTls : MailSecurity::automatic;
        // This overload gives only a bool, so the logged lines carry the check.
        EXPECT_FALSE(connectMailServer("127.0.0.1", peer.port(), account, password, security));
        EXPECT_EQ(test::peerLines(peer), expectedLines(lines));
    }
}

// Certificates that do not verify end the attempt before any login, with
// OpenSSL's reason.
struct CertificateCase {
    const char* name;
    // The certificate to issue for this row, signed by the test authority unless the row marks it
    // self-signed.
    test::TestAuthority::Request request;
    // Whether the test authority's CA file is added before connecting.
    bool trustTheAuthority;
    // Text that must appear somewhere in the failure detail.
    const char* reason;
};

// Built on TestWithParam instead of MailTlsTest, so nothing trusts the test authority unless the
// row installs its CA file.
class MailTlsCertificateTest : public ::testing::TestWithParam<CertificateCase> {
protected:
    void TearDown() override {
        connectMailServer("", 25, "", "", 300);
        // Passes an empty value to undo any CA file this row added, so the next test does not
        // inherit that trust.
        setExtraCaFileForTesting({});
    }
};

TEST_P(MailTlsCertificateTest, IsRefusedBeforeTheLogin) {
    const CertificateCase& row = GetParam();
    // Each row gets a fresh certificate; an empty one would make the test meaningless, so the test
    // stops there.
    const test::TestAuthority::Issued issued = test::testAuthority().issue(row.request);
    ASSERT_FALSE(issued.certificate.empty());
    if (row.trustTheAuthority) {
        setExtraCaFileForTesting(test::testAuthority().caFile());
    }
    // Each certificate is tried twice: with STARTTLS under automatic, and with TLS from the first
    // byte. Both must reject it the same way.
    for (const auto& [mode, security] :
         {std::pair{std::vector<std::string>{"--starttls", "offer"}, MailSecurity::automatic},
          std::pair{std::vector<std::string>{"--implicit-tls"}, MailSecurity::implicitTls}}) {
        // The row's certificate options come first, then the switches for the mode.
        std::vector<std::string> options = test::certificateOptions(issued);
        options.insert(options.end(), mode.begin(), mode.end());
        PeerProcess peer(PeerProcess::pythonScript("smtp_peer.py", options));
        ASSERT_TRUE(peer.ready());
        const MailResult result =
            openMailConnection("127.0.0.1", peer.port(), account, password, security);
        // Verification must fail as certificateRejected, not as a generic TLS failure, and the
        // detail must carry the reason.
        EXPECT_EQ(result.failure, MailFailure::certificateRejected) << result.detail;
        EXPECT_NE(result.detail.find(row.reason), Text::npos) << result.detail;
        // No AUTH line may reach the peer, clear or encrypted, when the certificate is refused.
        for (const std::string& line : test::peerLines(peer)) {
            EXPECT_EQ(line.find("AUTH"), std::string::npos) << line;
        }
    }
}

// The two numbers in a request read as offsets in seconds, so "expired" was valid from two days
// before until one day before. wrongHost names only elsewhere.test, which does not match
// 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Certificates, MailTlsCertificateTest,
    ::testing::Values(
        CertificateCase{"expired",
                        {"expired", {"DNS:localhost", "IP:127.0.0.1"}, -2 * 86400, -86400},
                        true,
                        "expired"},
        CertificateCase{"notYetValid",
                        {"future", {"DNS:localhost", "IP:127.0.0.1"}, 86400, 2 * 86400},
                        true,
                        "not yet valid"},
        CertificateCase{"wrongHost", {"elsewhere", {"DNS:elsewhere.test"}}, true, "mismatch"},
        CertificateCase{"selfSigned",
                        {"self", {"DNS:localhost", "IP:127.0.0.1"}, -3600, 86400, true},
                        true,
                        "self-signed"},
        // Without the test trust the system's store decides, which does not
        // know the test authority.
        CertificateCase{"unknownAuthority",
                        {"unknown", {"DNS:localhost", "IP:127.0.0.1"}},
                        false,
                        "local issuer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailTlsTest, TheNameIsCheckedAsWrittenWhenConnectingByName) {
    // Uses the shared peer certificate, which the fixture's trust covers.
    PeerProcess peer(peerArguments({"--starttls", "offer"}));
    ASSERT_TRUE(peer.ready());
    // The name "localhost", as given to the call, must match the peer certificate for the startTls
    // upgrade to succeed.
    EXPECT_TRUE(
        openMailConnection("localhost", peer.port(), account, password, MailSecurity::startTls)
            .ok());
}

}  // namespace
}  // namespace navoket
