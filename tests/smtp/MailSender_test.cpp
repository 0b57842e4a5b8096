/*
 * Runs connectMailServer and sendMail against a scripted SMTP peer in a separate process, then
 * checks what that peer logged. Each test starts a PeerProcess with switches that shape the
 * server's behaviour and connects to its port on the loopback address. It then compares the peer's
 * log to the expected dialogue. Each logged line carries the number of the connection it arrived
 * on, such as 1: or 2:. The sender keeps one connection across calls, so every test ends by
 * connecting to an empty server name to close it. The parameterised suites cover greetings and
 * logins, failures that must stay within a time bound, and stopping a stalled wait.
 */
#include "smtp/MailSender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/StopToken.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"

namespace navoket {
namespace {

using test::PeerProcess;
using Clock = std::chrono::steady_clock;

using test::account;
using test::password;

// Matches a whole log entry exactly, including its connection prefix, so a line that merely
// contains the text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class MailSenderTest : public ::testing::Test {
protected:
    // The sender's one connection outlives a test; end it so the next test
    // starts without one.
    void TearDown() override { connectMailServer("", 25, "", "", 300); }

    // The options go to the script unchanged; callers pass only the switches that alter the peer's
    // behaviour, and an empty list gives the default peer.
    static std::vector<std::string> peerArguments(std::vector<std::string> options) {
        return PeerProcess::pythonScript("smtp_peer.py", options);
    }
};

// One row of the greeting table: the peer's switches, the credentials given to connectMailServer,
// its expected result and the lines the peer must log.
struct GreetingCase {
    const char* name;
    std::vector<std::string> peerOptions;
    Text user;
    Text password;
    // The value connectMailServer must return for this row.
    bool connected;
    std::vector<std::string> lines;  // what the peer received, in order
};

class MailSenderGreetingTest : public MailSenderTest,
                               public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(MailSenderGreetingTest, GreetsAndLogsInAsTheServerOffers) {
    const GreetingCase& row = GetParam();
    PeerProcess peer(peerArguments(row.peerOptions));
    ASSERT_TRUE(peer.ready());
    // No wait argument is given, so the default wait applies.
    EXPECT_EQ(connectMailServer("127.0.0.1", peer.port(), row.user, row.password), row.connected);
    std::vector<std::string> expected;
    for (const std::string& line : row.lines) {
        // A line ending in a space is a greeting whose argument is the local host name, and every
        // line gets the 1: prefix because each row makes one connection. For example, "EHLO "
        // becomes "1:EHLO " plus the host name, while "AUTH LOGIN" becomes "1:AUTH LOGIN".
        expected.push_back("1:" + (line.back() == ' ' ? line + test::localHostName() : line));
    }
    // Comparing the whole vector checks the order too, and proves nothing else was sent, such as
    // MAIL or an extra QUIT.
    EXPECT_EQ(test::peerLines(peer), expected);
}

// The rows show several rules. With both mechanisms offered, LOGIN is chosen. An empty user or an
// empty password greets with HELO and skips the login entirely. A refused login is followed by
// QUIT and a false result. A refused EHLO is retried as HELO.
INSTANTIATE_TEST_SUITE_P(
    Servers, MailSenderGreetingTest,
    ::testing::Values(
        GreetingCase{"onlyLogin",
                     {"--auth", "login"},
                     account,
                     password,
                     true,
                     {"EHLO ", "AUTH LOGIN", test::accountBase64, test::passwordBase64}},
        GreetingCase{"onlyPlain",
                     {"--auth", "plain"},
                     account,
                     password,
                     true,
                     {"EHLO ", "AUTH PLAIN", "AG5hdm9rZXRAZXhhbXBsZS50ZXN0AHNlY3JldA=="}},
        GreetingCase{"bothTakesLogin",
                     {"--auth", "both"},
                     account,
                     password,
                     true,
                     {"EHLO ", "AUTH LOGIN", test::accountBase64, test::passwordBase64}},
        GreetingCase{"noMechanismNoLogin", {"--auth", "none"}, account, password, true, {"EHLO "}},
        GreetingCase{"loginRefused",
                     {"--auth", "login"},
                     account,
                     "wrong",
                     false,
                     {"EHLO ", "AUTH LOGIN", test::accountBase64, "d3Jvbmc=", "QUIT"}},
        GreetingCase{"plainRefused",
                     {"--auth", "plain"},
                     account,
                     "wrong",
                     false,
                     {"EHLO ", "AUTH PLAIN", "AG5hdm9rZXRAZXhhbXBsZS50ZXN0AHdyb25n", "QUIT"}},
        GreetingCase{"ehloRefusedFallsBackToHelo",
                     {"--ehlo", "refuse"},
                     account,
                     password,
                     true,
                     {"EHLO ", "HELO "}},
        GreetingCase{"emptyPasswordHelo", {}, account, "", true, {"HELO "}},
        GreetingCase{"emptyUserHelo", {}, "", password, true, {"HELO "}},
        GreetingCase{"byteByByteReplies",
                     {"--bytewise", "--auth", "plain"},
                     account,
                     password,
                     true,
                     {"EHLO ", "AUTH PLAIN", "AG5hdm9rZXRAZXhhbXBsZS50ZXN0AHNlY3JldA=="}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::vector<std::string> peerOptions;
    // Passed as connectMailServer's fifth argument, the bound in milliseconds on waiting for the
    // server.
    int waitMs;
    bool waitsTheBound;  // a silent server: the call takes the whole wait
};

class MailSenderFailureTest : public MailSenderTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MailSenderFailureTest, GivesFalseWithinTheBound) {
    const FailureCase& row = GetParam();
    PeerProcess peer(peerArguments(row.peerOptions));
    ASSERT_TRUE(peer.ready());
    // Timing starts just before the call, so only the connect attempt is measured.
    const auto start = Clock::now();
    EXPECT_FALSE(connectMailServer("127.0.0.1", peer.port(), account, password, row.waitMs));
    const long long elapsed = test::millisecondsSince(start);
    // The 1500 ms slack allows for process and scheduling delay, so with a wait of 300 the call
    // must return in under 1800 ms.
    EXPECT_LT(elapsed, row.waitMs + 1500);
    if (row.waitsTheBound) {
        // A silent server makes the call use the whole wait; 50 ms below it is accepted, so a 300
        // ms wait must take at least 250 ms.
        EXPECT_GE(elapsed, row.waitMs - 50);
    }
    // After a failed connect, sendMail must give a non-empty status, and the peer must have
    // received no message.
    EXPECT_FALSE(sendMail("s", "b", account, account).empty());
    EXPECT_TRUE(test::peerMessages(peer).empty());
}

// Dropped or refused greetings and refused logins fail at once. A peer that goes silent at the
// greeting, after EHLO or during AUTH holds the call for the whole 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Servers, MailSenderFailureTest,
    ::testing::Values(
        FailureCase{"droppedAfterGreeting", {"--greeting", "drop"}, 300, false},
        FailureCase{"greetingRefused", {"--greeting", "refuse"}, 300, false},
        FailureCase{"neverGreets", {"--greeting", "silent"}, 300, true},
        FailureCase{"silentAfterEhlo", {"--silent-after", "EHLO"}, 300, true},
        FailureCase{"silentDuringLogin", {"--silent-after", "AUTH"}, 300, true},
        // The server would take the mail without a login; the
        // sender must not, once the login was refused.
        FailureCase{"loginRefused", {"--auth", "login", "--password", "other"}, 300, false},
        FailureCase{"plainRefused", {"--auth", "plain", "--password", "other"}, 300, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Called without a fifth argument, the default wait of two seconds applies, so the call must end
// between 1950 and 3500 ms.
TEST_F(MailSenderTest, WaitsTwoSecondsOfSilenceByDefault) {
    PeerProcess peer(peerArguments({"--greeting", "silent"}));
    ASSERT_TRUE(peer.ready());
    const auto start = Clock::now();
    EXPECT_FALSE(connectMailServer("127.0.0.1", peer.port(), account, password));
    const long long elapsed = test::millisecondsSince(start);
    EXPECT_GE(elapsed, 1950);
    EXPECT_LT(elapsed, 3500);
}

// A server that stalls after the greeting holds the sender only until the
// stop token of its thread is asked to stop, not for the whole wait limit.
TEST_F(MailSenderTest, AStoppedThreadEndsTheWaitForAStalledServer) {
    PeerProcess peer(peerArguments({"--silent-after", "EHLO"}));
    ASSERT_TRUE(peer.ready());
    // The source stays with the main thread, so the main thread can end the sender's wait from
    // outside.
    std::stop_source source;
    std::atomic<bool> finished{false};
    bool connected = true;
    std::jthread sender([&] {
        // The source's token is installed for the sender thread while this object lives. With a
        // 60000 ms wait, only the stop request can end the call within the test's limits.
        const ScopedStopToken installed(source.get_token());
        connected = connectMailServer("127.0.0.1", peer.port(), account, password, 60000);
        finished = true;
    });
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // Polls the log every 10 ms, for at most 10 s, until the EHLO has arrived. The stop is
    // therefore requested while the sender is waiting for the reply that never comes.
    while (!contains(test::peerLines(peer), "1:EHLO " + test::localHostName()) &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The thread must still be running: the stall holds it, not some earlier failure.
    EXPECT_FALSE(finished);
    const Clock::time_point stopped = Clock::now();
    source.request_stop();
    sender.join();
    // Less than a second may pass from the stop request to the end of join, far below the 60 s
    // wait.
    EXPECT_LT(test::millisecondsSince(stopped), 1000);
    EXPECT_FALSE(connected);
}

// Three cases must all fail within the bound: port 1 with nothing listening, port 0, and a host
// name that carries CR LF and extra text.
TEST_F(MailSenderTest, NothingListeningGivesFalse) {
    EXPECT_FALSE(connectMailServer("127.0.0.1", 1, account, password, 300));
    EXPECT_FALSE(connectMailServer("127.0.0.1", 0, account, password, 300));
    EXPECT_FALSE(connectMailServer("127.0.0.1\r\nQUIT", 25, account, password, 300));
}

TEST_F(MailSenderTest, ConnectsByHostName) {
    // With no mechanism offered, the login is skipped, so only resolving the name "localhost" is
    // under test.
    PeerProcess peer(peerArguments({"--auth", "none"}));
    ASSERT_TRUE(peer.ready());
    EXPECT_TRUE(connectMailServer("localhost", peer.port(), account, password));
}

// A second connect must close the first connection before it opens the next one.
TEST_F(MailSenderTest, ANewConnectEndsTheOldOneWithQuit) {
    PeerProcess peer(peerArguments({}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    const std::vector<std::string> lines = test::peerLines(peer);
    const auto quit = std::find(lines.begin(), lines.end(), "1:QUIT");
    ASSERT_NE(quit, lines.end());
    // QUIT on the first connection must be the log entry just before the second connection's EHLO,
    // so the old session ends before the new one begins.
    EXPECT_EQ(quit + 1, std::find(lines.begin(), lines.end(), "2:EHLO " + test::localHostName()));
}

// An empty server name closes the open connection, which TearDown relies on. It returns false
// quickly instead of waiting the default two seconds.
TEST_F(MailSenderTest, EmptyServerClosesAndSendsNothing) {
    PeerProcess peer(peerArguments({}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    const auto start = Clock::now();
    EXPECT_FALSE(connectMailServer("", 25, account, password));
    EXPECT_LT(test::millisecondsSince(start), 1000);
    EXPECT_FALSE(sendMail("s", "b", account, account).empty());
    const std::vector<std::string> lines = test::peerLines(peer);
    // QUIT is the last thing the first connection received, and no envelope was ever started on
    // it.
    EXPECT_EQ(lines.back(), "1:QUIT");
    EXPECT_FALSE(contains(lines, "1:MAIL FROM:<" + account + ">"));
}

// When RCPT is refused with 550, the status must name both the command and the code. The sender
// must then send RSET instead of going on to DATA.
TEST_F(MailSenderTest, RefusedRecipientNamesTheFailureAndResets) {
    PeerProcess peer(peerArguments({"--rcpt", "refuse"}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    const Text status = sendMail("s", "b", "nobody@example.test", account);
    EXPECT_NE(status.find("RCPT"), Text::npos) << status;
    EXPECT_NE(status.find("550"), Text::npos) << status;
    const std::vector<std::string> lines = test::peerLines(peer);
    EXPECT_TRUE(contains(lines, "1:RSET"));
    EXPECT_FALSE(contains(lines, "1:DATA"));
}

TEST_F(MailSenderTest, ControlCharactersNeverReachAnEnvelopeCommand) {
    PeerProcess peer(peerArguments({}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    const Text good = "to@example.test";
    // Each row hides CR, LF or NUL in one of the addresses or leaves the recipient empty. The
    // length 16 keeps the embedded NUL in the string, which a plain C string would cut off.
    const std::vector<std::pair<Text, Text>> rows = {
        {"to@example.test\r\nRCPT TO:<evil@example.test>", account},
        {"to@example.test\nDATA", account},
        {good, account + "\r\nRSET"},
        {good, Text("a\0b@example.test", 16)},
        {"", account},
    };
    for (const auto& [recipient, sender] : rows) {
        SCOPED_TRACE(recipient + " / " + sender);
        EXPECT_FALSE(sendMail("s", "b", recipient, sender).empty());
    }
    // No logged line may contain MAIL, which proves every row was rejected before MAIL FROM was
    // sent.
    for (const std::string& line : test::peerLines(peer)) {
        EXPECT_EQ(line.find("MAIL"), std::string::npos) << line;
    }
}

TEST_F(MailSenderTest, ByteByByteServerTakesTheMail) {
    // The peer sends its replies one byte at a time, so each reply must be assembled from many
    // reads.
    PeerProcess peer(peerArguments({"--bytewise"}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    // An empty status means the message was accepted.
    EXPECT_EQ(sendMail("Report", "Hello", "to@example.test", account), "");
    const std::vector<std::string> messages = test::peerMessages(peer);
    ASSERT_EQ(messages.size(), 1u);
    // The subject header must reach the peer ending in CRLF.
    EXPECT_NE(messages[0].find("Subject: Report\r\n"), std::string::npos);
}

}  // namespace
}  // namespace navoket
