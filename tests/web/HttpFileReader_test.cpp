/*
 * Tests readHttpFile and httpFileBytes against two local recording servers. One serves TLS with a
 * certificate written at start, trusted only while setExtraCaFileForTesting points at that file.
 * The other speaks plain HTTP and serves only as the target of a downgrade redirect. Each test
 * scripts the replies, runs a read, then checks the result's failure kind, status and body along
 * with the requests the server recorded. The tests cover body passthrough for any status, failures
 * that leave no bytes, redirects, certificate and time-out failures, cancellation by stop token or
 * callback, and streaming through sink and progress callbacks.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "net/TestTrust.h"
#include "platform/StopToken.h"
#include "tests/support/RecordingHttpServer.h"
#include "tests/support/StopTiming.h"
#include "tests/support/TempFolder.h"
#include "web/HttpFileReader.h"

namespace navoket {
namespace {

using nlohmann::json;
using test::RecordingHttpServer;

// A loopback port nobody listens on: connecting is refused at once.
int closedPort() {
    // Binds to port 0 so the system picks a free loopback port, reads that port back with
    // getsockname, then closes the socket. Since listen is never called and the socket is gone, a
    // connect to the port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// One HTTPS server with a certificate made at start, trusted through the test
// trust file, and one plain HTTP server, shared by the whole suite.
class HttpFileReaderTest : public ::testing::Test {
protected:
    // The folder is made first because the TLS server writes its certificate into it when it
    // starts.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<test::TempFolder>();
        s_certificate = s_folder->path() / "server.pem";
        s_https = std::make_unique<RecordingHttpServer>(
            RecordingHttpServer::Options{.tls = true, .certificateOut = s_certificate});
        s_http = std::make_unique<RecordingHttpServer>();
    }
    // Released in reverse order: the servers go before the folder that holds the certificate file.
    static void TearDownTestSuite() {
        s_http.reset();
        s_https.reset();
        s_folder.reset();
    }
    // clear() drops earlier scripts and recorded requests, so request counts start at zero. Trust
    // is installed again for each test because TearDown and UntrustedCertificateFails both remove
    // it.
    void SetUp() override {
        ASSERT_TRUE(s_https->ready() && s_http->ready());
        ASSERT_TRUE(s_https->clear() && s_http->clear());
        setExtraCaFileForTesting(s_certificate);
    }
    void TearDown() override { setExtraCaFileForTesting({}); }

    static inline std::unique_ptr<test::TempFolder> s_folder;
    static inline std::filesystem::path s_certificate;
    static inline std::unique_ptr<RecordingHttpServer> s_https;
    static inline std::unique_ptr<RecordingHttpServer> s_http;
};

TEST_F(HttpFileReaderTest, SendsOnePlainGet) {
    const HttpReadResult result = readHttpFile(s_https->url("/navoket/v.txt"));
    EXPECT_TRUE(result.succeeded());
    const auto requests = s_https->requests();
    ASSERT_EQ(requests.size(), 1U);
    // The exact request bytes: a GET with only Host, which carries the server's port, and Accept.
    EXPECT_EQ(requests[0], "GET /navoket/v.txt HTTP/1.1\r\nHost: 127.0.0.1:" +
                               std::to_string(s_https->port()) + "\r\nAccept: */*\r\n\r\n");
}

// The body comes back as sent, whatever the status, zero bytes included.
TEST_F(HttpFileReaderTest, ReturnsTheBodyWhateverTheStatus) {
    // Each reply is JSON for the recording server. "length": "none" sends no Content-Length, so
    // the body ends when the connection closes.
    const struct {
        const char* name;
        json reply;
        long status;
        Bytes body;
    } cases[] = {
        {"version", {{"body", "0.2"}}, 200, "0.2"},
        {"line break", {{"body", "0.2\r\n"}}, 200, "0.2\r\n"},
        {"empty", {{"body", ""}}, 200, ""},
        {"zero byte", {{"body", std::string("0.2\0xyz", 7)}}, 200, std::string("0.2\0xyz", 7)},
        {"binary", {{"body", "\xff\xfe\x80\x01"}}, 200, "\xff\xfe\x80\x01"},
        {"not found", {{"status", "HTTP/1.1 404 Not Found"}, {"body", "missing"}}, 404, "missing"},
        {"no length", {{"body", "0.3"}, {"length", "none"}}, 200, "0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_https->script({c.reply}));
        const HttpReadResult result = readHttpFile(s_https->url("/v.txt"));
        // replied() also holds for the 404 row, so it tells that a reply arrived, not that the
        // status was a success.
        EXPECT_TRUE(result.replied());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.body);
        // Scripted again so the same reply reaches the second read, made through httpFileBytes.
        ASSERT_TRUE(s_https->script({c.reply}));
        EXPECT_EQ(httpFileBytes(s_https->url("/v.txt")), c.body);
    }
}

TEST_F(HttpFileReaderTest, FailuresGiveNoBytes) {
    // The Location points at the plain HTTP server, so following it would leave encryption.
    const std::string plainRedirect = "Location: " + s_http->url("/navoket/navoket.exe");
    const struct {
        const char* name;
        json reply;
        HttpReadFailure failure;
    } cases[] = {
        {"cut off mid-way",
         {{"bodySize", 1000}, {"cutAfter", 400}},
         HttpReadFailure::transferFailed},
        {"closed without reply", {{"close", true}}, HttpReadFailure::transferFailed},
        {"announced too large", {{"bodySize", 10 * 1024 * 1024}}, HttpReadFailure::tooLarge},
        {"streamed too large",
         {{"bodySize", 10 * 1024 * 1024}, {"length", "none"}},
         HttpReadFailure::tooLarge},
        {"redirect to plain http",
         {{"status", "HTTP/1.1 302 Found"}, {"headers", {plainRedirect}}},
         HttpReadFailure::protocolRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_https->script({c.reply}));
        const HttpReadResult result = readHttpFile(s_https->url("/v.txt"));
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(result.replied());
        EXPECT_TRUE(result.body.empty());
    }
    // No request on the plain server shows that the redirect was refused before any connection to
    // it.
    EXPECT_TRUE(s_http->requests().empty()) << "the plain-text address was never asked";
}

TEST_F(HttpFileReaderTest, FollowsRedirectsThatStayEncrypted) {
    ASSERT_TRUE(s_https->script(
        {{{"status", "HTTP/1.1 302 Found"}, {"headers", {"Location: " + s_https->url("/moved")}}},
         {{"body", "0.3"}}}));
    const HttpReadResult result = readHttpFile(s_https->url("/v.txt"));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.body, "0.3");
    // Two requests: the one answered with 302 and the one made to /moved.
    EXPECT_EQ(s_https->requests().size(), 2U);
}

TEST_F(HttpFileReaderTest, UnreachableServerGivesNoBytes) {
    const Text url = "https://127.0.0.1:" + std::to_string(closedPort()) + "/v.txt";
    const HttpReadResult result = readHttpFile(url);
    EXPECT_EQ(result.failure, HttpReadFailure::unreachable);
    // No reply arrived, so the status stays 0.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(httpFileBytes(url).empty());
}

// Without the test trust the made-up certificate is unknown: verification
// fails and nothing of the body is seen.
TEST_F(HttpFileReaderTest, UntrustedCertificateFails) {
    // Removes the trust that SetUp installed. TearDown resets it too, so later tests are not
    // affected.
    setExtraCaFileForTesting({});
    ASSERT_TRUE(s_https->script({{{"body", "0.2"}}}));
    const HttpReadResult result = readHttpFile(s_https->url("/v.txt"));
    EXPECT_EQ(result.failure, HttpReadFailure::tlsFailure);
    EXPECT_TRUE(result.body.empty());
    // The handshake fails before any request line is sent, so the server records nothing.
    EXPECT_TRUE(s_https->requests().empty());
}

TEST_F(HttpFileReaderTest, StalledServerTimesOut) {
    ASSERT_TRUE(s_https->script({{{"silent", true}}}));
    HttpReadOptions options;
    // Only the total bound is shortened. The 5 s check is loose so that a slow machine still
    // passes while a hang does not.
    options.totalTimeout = std::chrono::milliseconds(400);
    const auto start = std::chrono::steady_clock::now();
    const HttpReadResult result = readHttpFile(s_https->url("/v.txt"), options);
    EXPECT_EQ(result.failure, HttpReadFailure::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A read that waits on a silent server ends as cancelled soon after the stop
// token of its thread is asked to stop, long before its time-outs.
TEST_F(HttpFileReaderTest, StoppedThreadEndsTheRead) {
    ASSERT_TRUE(s_https->script({{{"silent", true}}}));
    std::stop_source source;
    std::atomic<bool> finished{false};
    HttpReadResult result;
    std::jthread reader([&] {
        // Installs the token for this thread for the scope of the lambda, which is how
        // readHttpFile sees the stop.
        const ScopedStopToken installed(source.get_token());
        result = readHttpFile(s_https->url("/v.txt"));
        finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the request is recorded so the stop lands while the read is waiting, not before
    // it sends.
    while (s_https->requests().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(s_https->requests().size(), 1u);
    const auto stopped = std::chrono::steady_clock::now();
    source.request_stop();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result.failure, HttpReadFailure::cancelled);
    EXPECT_TRUE(result.body.empty());

    // Asked to stop before it starts, it sends nothing.
    ASSERT_TRUE(s_https->clear());
    // The source was stopped above, so this read starts on a thread that is already asked to stop.
    const ScopedStopToken installed(source.get_token());
    EXPECT_EQ(readHttpFile(s_https->url("/v.txt")).failure, HttpReadFailure::cancelled);
    EXPECT_TRUE(s_https->requests().empty());
}

TEST_F(HttpFileReaderTest, ErrorStatusRefusedWhenSuccessIsRequired) {
    for (const char* status : {"HTTP/1.1 404 Not Found", "HTTP/1.1 500 Internal Server Error"}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(s_https->script({{{"status", status}, {"body", "error page"}}}));
        Bytes sunk;
        HttpReadOptions options;
        // With requireSuccessStatus set, a 404 or 500 must end as errorStatus before any body byte
        // reaches the sink.
        options.requireSuccessStatus = true;
        options.sink = [&](std::string_view bytes) {
            sunk += bytes;
            return true;
        };
        const HttpReadResult result = readHttpFile(s_https->url("/navoket.exe"), options);
        EXPECT_EQ(result.failure, HttpReadFailure::errorStatus);
        EXPECT_TRUE(sunk.empty());
    }
}

TEST_F(HttpFileReaderTest, SinkAndProgressSeeTheWholeBody) {
    // maxBytes is exactly the body size, and the read is expected to succeed, so a body as large
    // as the limit is allowed.
    constexpr int size = 3 * 1024 * 1024;
    ASSERT_TRUE(s_https->script({{{"bodySize", size}}}));
    std::uint64_t sunk = 0;
    std::uint64_t lastReceived = 0;
    std::uint64_t expected = 0;
    HttpReadOptions options;
    options.maxBytes = size;
    options.requireSuccessStatus = true;
    options.sink = [&](std::string_view bytes) {
        sunk += bytes.size();
        // Returning false for any byte other than 'x' would end the read with sinkFailed, so
        // success also shows that the body arrived unaltered.
        return bytes.find_first_not_of('x') == std::string_view::npos;
    };
    options.progress = [&](std::uint64_t received, std::uint64_t total) {
        lastReceived = received;
        expected = total;
        return true;
    };
    const HttpReadResult result = readHttpFile(s_https->url("/navoket.exe"), options);
    EXPECT_TRUE(result.succeeded());
    // Bytes given to the sink are not also kept in result.body.
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(sunk, std::uint64_t{size});
    EXPECT_EQ(result.received, std::uint64_t{size});
    EXPECT_EQ(lastReceived, std::uint64_t{size});
    EXPECT_EQ(expected, std::uint64_t{size});
}

TEST_F(HttpFileReaderTest, CallbacksStopTheRead) {
    const struct {
        const char* name;
        bool sinkAccepts;
        bool progressGoesOn;
        HttpReadFailure failure;
    } cases[] = {
        {"sink refuses", false, true, HttpReadFailure::sinkFailed},
        {"progress cancels", true, false, HttpReadFailure::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 1 MiB body under a 2 MiB limit, so only the callbacks can end the read.
        ASSERT_TRUE(s_https->script({{{"bodySize", 1024 * 1024}}}));
        HttpReadOptions options;
        options.maxBytes = 2 * 1024 * 1024;
        options.sink = [&](std::string_view) { return c.sinkAccepts; };
        options.progress = [&](std::uint64_t, std::uint64_t) { return c.progressGoesOn; };
        EXPECT_EQ(readHttpFile(s_https->url("/navoket.exe"), options).failure, c.failure);
    }
}

// The update window's reads watch the stop token of their thread: closing
// the window ends a read that waits on a silent server at once, long before
// its 30 s bounds.
TEST_F(HttpFileReaderTest, AStopEndsAWaitingReadAtOnce) {
    // Runs once over plain HTTP and once over TLS, since either may wait on a silent server.
    for (RecordingHttpServer* server : {s_http.get(), s_https.get()}) {
        SCOPED_TRACE(server->url());
        ASSERT_TRUE(server->clear());
        ASSERT_TRUE(server->script({{{"silent", true}}}));
        HttpReadResult result;
        // The second function tells when the read is waiting: once its single request has been
        // recorded.
        const auto stopped = test::timeToStop([&] { result = readHttpFile(server->url("/v.txt")); },
                                              [&] { return server->requests().size() == 1; });
        ASSERT_TRUE(stopped) << "the read did not wait";
        EXPECT_LT(*stopped, std::chrono::milliseconds(500));
        EXPECT_EQ(result.failure, HttpReadFailure::cancelled);
        EXPECT_TRUE(result.body.empty());
    }
}

}  // namespace
}  // namespace navoket
