/*
 * Checks that each blocking step of opening a mail connection or sending a mail ends on a bound:
 * the call bound in MailWaits, the stop token set for the calling thread, or the lookup wait
 * against a name server that never answers. Each test starts a scripted SMTP peer process, calls
 * openMailConnection or deliverMail against it, and times the call with steady_clock. Stop tests
 * run the call on a second thread, wait until the peer or name server shows the call is blocked,
 * then request the stop and require the thread to return within 500 ms. deliverMail takes no
 * connection argument, so it works on the connection an earlier openMailConnection left open.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/NameResolver.h"
#include "platform/StopToken.h"
#include "smtp/MailSender.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/TlsPeers.h"

namespace navoket {
namespace {

using test::PeerProcess;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using test::account;
using test::password;
using test::recipient;

// Waits, with a bound, until the condition holds.
bool eventually(const std::function<bool()>& condition) {
    // Ten seconds is the upper limit; the condition is polled every 10 ms, so a true result is
    // seen at most about 10 ms late, and once the time is up false comes back without a last
    // check.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// The same server certificate options go after the test's own options for every peer, so the
// implicit TLS and STARTTLS cases can complete a handshake when the peer allows it.
std::vector<std::string> peerArguments(std::vector<std::string> options) {
    const std::vector<std::string> tls =
        test::certificateOptions(test::serverCertificate("bounds-peer"));
    options.insert(options.end(), tls.begin(), tls.end());
    return PeerProcess::pythonScript("smtp_peer.py", options);
}

// Each peer line has a prefix before its first colon, and only the text after that colon is
// matched. For the line "1:STARTTLS" and start "STARTTLS", the text after ':' begins with start,
// so rfind(start, 0) is 0 and the line counts.
bool peerReceived(PeerProcess& peer, const std::string& start) {
    for (const std::string& line : test::peerLines(peer)) {
        if (line.find(':') != std::string::npos &&
            line.substr(line.find(':') + 1).rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

class MailBoundsTest : public ::testing::Test {
protected:
    // Connecting to an empty host drops whatever connection the test left, so a later test never
    // sends through it.
    void TearDown() override { connectMailServer("", 25, "", "", 300); }

    // Lives as long as the fixture, so what it sets up holds through every call of the test.
    test::TrustTestAuthority m_trust;
};

// A server that sends valid replies one byte at a time, each byte well
// within the wait for silence: the call's total bound ends it.
TEST_F(MailBoundsTest, ConnectEndsAtTheCallBound) {
    // With 150 ms between bytes, the 1000 ms wait for silence never runs out, so only the 1200 ms
    // call bound can end the call. The checks allow 1150 to 2000 ms.
    PeerProcess peer(peerArguments({"--bytewise", "--byte-delay", "150"}));
    ASSERT_TRUE(peer.ready());
    const auto start = Clock::now();
    const MailResult result = openMailConnection("127.0.0.1", peer.port(), account, password,
                                                 MailSecurity::automatic, MailWaits{1000, 1200});
    const long long elapsed = test::millisecondsSince(start);
    EXPECT_EQ(result.failure, MailFailure::callBoundReached);
    EXPECT_GE(elapsed, 1150);
    EXPECT_LT(elapsed, 2000);
}

TEST_F(MailBoundsTest, SendMailEndsAtTheCallBound) {
    // The peer trickles only from the MAIL command on, because the connect that follows must
    // succeed under the same 1200 ms bound.
    PeerProcess peer(peerArguments({"--bytewise", "--byte-delay", "150", "--slow-from", "MAIL"}));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(openMailConnection("127.0.0.1", peer.port(), account, password,
                                   MailSecurity::automatic, MailWaits{1000, 1200})
                    .ok());
    const auto start = Clock::now();
    // Uses the connection opened above and is still held to the MailWaits given there, which is
    // why it ends at about 1200 ms.
    const MailResult result = deliverMail("s", "b", recipient, account);
    const long long elapsed = test::millisecondsSince(start);
    EXPECT_EQ(result.failure, MailFailure::callBoundReached);
    EXPECT_GE(elapsed, 1150);
    EXPECT_LT(elapsed, 2000);
    // A call ended by its bound must leave no message at the peer.
    EXPECT_TRUE(test::peerMessages(peer).empty());
}

// The bound holds for a TLS handshake as well: one that trickles each
// silence just under the wait never ends by itself.
TEST_F(MailBoundsTest, ImplicitTlsEndsAtTheCallBound) {
    PeerProcess peer(peerArguments({"--implicit-tls", "--bytewise", "--byte-delay", "150"}));
    ASSERT_TRUE(peer.ready());
    const auto start = Clock::now();
    const MailResult result = openMailConnection("127.0.0.1", peer.port(), account, password,
                                                 MailSecurity::implicitTls, MailWaits{1000, 1200});
    EXPECT_EQ(result.failure, MailFailure::callBoundReached);
    EXPECT_LT(test::millisecondsSince(start), 2000);
}

// A call waiting on the server ends within a fraction of a second once its
// thread's stop token is stopped.
struct StopCase {
    // Becomes the test name's suffix through the name generator passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::vector<std::string> peerOptions;
    MailSecurity security;
    bool connectFirst;       // stop a sendMail instead of the connection
    const char* waitsAfter;  // the line after which the server falls silent
};

// Derives from MailBoundsTest so every row gets the same trust setup and the same TearDown.
class MailStopTest : public MailBoundsTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MailStopTest, EndsSoonAfterTheStop) {
    const StopCase& row = GetParam();
    PeerProcess peer(peerArguments(row.peerOptions));
    ASSERT_TRUE(peer.ready());
    // For rows with connectFirst set, the connection opens first with long waits, so the stop
    // lands on deliverMail and not on the connect.
    if (row.connectFirst) {
        ASSERT_TRUE(openMailConnection("127.0.0.1", peer.port(), account, password, row.security,
                                       MailWaits{30000, 60000})
                        .ok());
    }
    std::stop_source stop;
    // Stays empty if the thread never assigns it, which the has_value check below catches.
    std::optional<MailResult> result;
    std::thread call([&] {
        const ScopedStopToken scope(stop.get_token());
        result = row.connectFirst ? deliverMail("s", "b", recipient, account)
                                  : openMailConnection("127.0.0.1", peer.port(), account, password,
                                                       row.security, MailWaits{30000, 60000});
    });
    // An empty waitsAfter means the call blocks before any command, so one accepted connection is
    // enough. Otherwise the peer must have logged that command, for example "AUTH" for loginReply,
    // before the stop is sent.
    const bool waiting = eventually([&] {
        return *row.waitsAfter == '\0' ? test::peerConnections(peer) > 0
                                       : peerReceived(peer, row.waitsAfter);
    });
    // The time is taken before request_stop, so the 500 ms limit covers both the stop and the
    // join.
    const auto stopped = Clock::now();
    stop.request_stop();
    // Joins before any ASSERT. An ASSERT that returned early would leave the thread joinable, and
    // its destructor would then call std::terminate.
    call.join();
    ASSERT_TRUE(waiting);
    EXPECT_LT(test::millisecondsSince(stopped), 500);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, MailFailure::stopped);
}

// Each row gives the point at which the peer falls silent: the greeting, the STARTTLS handshake,
// the implicit TLS handshake, the login reply and the MAIL reply.
INSTANTIATE_TEST_SUITE_P(
    Waits, MailStopTest,
    ::testing::Values(
        StopCase{"greeting", {"--greeting", "silent"}, MailSecurity::automatic, false, ""},
        StopCase{"handshake", {"--starttls", "stall"}, MailSecurity::automatic, false, "STARTTLS"},
        StopCase{"implicitHandshake",
                 {"--implicit-tls", "--greeting", "silent"},
                 MailSecurity::implicitTls,
                 false,
                 ""},
        StopCase{"loginReply", {"--silent-after", "AUTH"}, MailSecurity::none, false, "AUTH"},
        StopCase{"mailReply", {"--silent-after", "MAIL"}, MailSecurity::none, true, "MAIL"}),
    [](const auto& info) { return std::string(info.param.name); });

// A token stopped before the call must end the call at once, even with the default waits and a
// peer that never greets.
TEST_F(MailBoundsTest, AStopRequestedBeforeTheCallEndsItAtOnce) {
    PeerProcess peer(peerArguments({"--greeting", "silent"}));
    ASSERT_TRUE(peer.ready());
    std::stop_source stop;
    stop.request_stop();
    const ScopedStopToken scope(stop.get_token());
    const auto start = Clock::now();
    EXPECT_EQ(
        openMailConnection("127.0.0.1", peer.port(), account, password, MailSecurity::automatic)
            .failure,
        MailFailure::stopped);
    EXPECT_LT(test::millisecondsSince(start), 500);
}

// A name server on loopback that takes questions and never answers.
class SilentNameServer {
public:
    // Binding loopback to port 0 lets the kernel pick a free port, which getsockname reads back.
    // If either call fails, m_port stays 0.
    SilentNameServer() : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    // Once the socket is closed nothing listens on its port, which
    // ARefusingNameServerFailsTheLookup relies on.
    ~SilentNameServer() { ::close(m_socket); }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Drops the questions that came so far.
    void forget() const {
        // With MSG_DONTWAIT, recv returns -1 as soon as the queue is empty, which ends the loop
        // without blocking.
        char buffer[512];
        while (recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }
    // True once a question came, within the bound.
    bool asked() const {
        // poll returns 1 once a datagram is queued, 0 after 10 s and -1 on error; only 1 counts as
        // asked.
        pollfd entry{m_socket, POLLIN, 0};
        return poll(&entry, 1, 10000) == 1;
    }

private:
    int m_socket;
    int m_port = 0;
};

TEST_F(MailBoundsTest, ANameLookupEndsAtTheWaitOrAtTheStop) {
    SilentNameServer nameServer;
    // Points name lookups at the silent server for as long as this object is in scope.
    const ScopedNameServersForTesting servers(nameServer.address());
    const auto start = Clock::now();
    // The 300 ms wait, not the 60000 ms call bound, must end the lookup as timedOut, well under
    // the 1000 ms limit.
    EXPECT_EQ(openMailConnection("mail.example.test", 25, account, password,
                                 MailSecurity::automatic, MailWaits{300, 60000})
                  .failure,
              MailFailure::timedOut);
    EXPECT_LT(test::millisecondsSince(start), 1000);

    // Left over questions from the first lookup would make asked() true at once, before the second
    // call had sent its own.
    nameServer.forget();
    std::stop_source stop;
    std::optional<MailResult> result;
    std::thread call([&] {
        const ScopedStopToken scope(stop.get_token());
        result = openMailConnection("mail.example.test", 25, account, password,
                                    MailSecurity::automatic, MailWaits{30000, 60000});
    });
    // Blocks up to 10 s until the second call's question arrives, so the stop lands while the
    // lookup is waiting.
    const bool asked = nameServer.asked();
    const auto stopped = Clock::now();
    stop.request_stop();
    call.join();
    ASSERT_TRUE(asked);
    EXPECT_LT(test::millisecondsSince(stopped), 500);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, MailFailure::stopped);
}

// A name server that refuses (nothing listens on its port) gives a failed
// lookup at once, not a wait.
TEST_F(MailBoundsTest, ARefusingNameServerFailsTheLookup) {
    // The server is bound and destroyed in the inner scope and only its address is kept, so its
    // port is closed when the lookup starts.
    std::string refusing;
    {
        const SilentNameServer closed;
        refusing = closed.address();
    }
    const ScopedNameServersForTesting servers(refusing);
    const auto start = Clock::now();
    EXPECT_EQ(openMailConnection("mail.example.test", 25, account, password,
                                 MailSecurity::automatic, MailWaits{5000, 60000})
                  .failure,
              MailFailure::lookupFailed);
    // 2500 ms is half the 5000 ms wait, so a result this fast shows the lookup did not wait the
    // time out.
    EXPECT_LT(test::millisecondsSince(start), 2500);
}

TEST_F(MailBoundsTest, PortsOutsideTheRangeAreRefusedAtOnce) {
    // 0 and -1 lie below the range and 65536 and 70000 above it; each must fail as badPort.
    for (const int port : {0, -1, 65536, 70000}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(openMailConnection("127.0.0.1", port, account, password, MailSecurity::automatic)
                      .failure,
                  MailFailure::badPort);
    }
}

}  // namespace
}  // namespace navoket
