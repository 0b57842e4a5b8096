// What the tests and their peers make on disk goes again: when they end,
// when they fail, when a peer is killed, and when ctest's time-out kills the
// test's whole process tree.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/ChildPipes.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchRoot.h"
#include "tests/support/TempFolder.h"

namespace navoket::test {
namespace {

using namespace std::chrono_literals;

// The system's temporary folder, moved to an empty folder of the test's own
// (TMPDIR) while the object lives; whatever a peer leaves in it shows.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder() {
        scratchRoot();  // this process's own folders stay where they were
        std::string pattern =
            (std::filesystem::temp_directory_path() / "navoket-tmpdir-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
        if (const char* old = std::getenv("TMPDIR")) {
            m_old = old;
        }
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~PrivateTemporaryFolder() {
        m_old ? ::setenv("TMPDIR", m_old->c_str(), 1) : ::unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    bool empty() const {
        std::error_code error;
        return std::filesystem::is_empty(m_path, error) && !error;
    }
    // Waits (within a bound) until nothing is left in the folder.
    bool emptiedWithin(std::chrono::milliseconds bound) const {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return empty();
    }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_old;
};

std::vector<std::string> tlsPeer() {
    return PeerProcess::pythonScript("recording_http_server.py", {"--tls"});
}

TEST(TestLeftovers, PeersLeaveNoFolderBehind) {
    const PrivateTemporaryFolder temporary;
    std::filesystem::path peerFolder;
    {
        PeerProcess peer(tlsPeer());
        ASSERT_TRUE(peer.ready());
        peerFolder = peer.folder();
        EXPECT_FALSE(peerFolder.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(peerFolder));
    EXPECT_TRUE(temporary.empty());
}

TEST(TestLeftovers, KilledPeerLeavesNoFolderBehind) {
    const PrivateTemporaryFolder temporary;
    std::filesystem::path peerFolder;
    {
        PeerProcess peer(tlsPeer());
        ASSERT_TRUE(peer.ready());
        peerFolder = peer.folder();
        ::kill(-peer.pid(), SIGKILL);
    }
    EXPECT_FALSE(std::filesystem::exists(peerFolder));
    EXPECT_TRUE(temporary.empty());
}

constexpr const char* readyMark = "navoket-ready ";

// Run by KilledTestLeavesNothingBehind in a process of its own: holds a drive
// folder and a TLS peer until it is killed.
TEST(TestLeftovers, DISABLED_HoldsFoldersUntilKilled) {
    const TempFolder drive;
    PeerProcess peer(tlsPeer());
    ASSERT_TRUE(peer.ready());
    std::printf("%s%d\n", readyMark, static_cast<int>(peer.pid()));
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

TEST(TestLeftovers, KilledTestLeavesNothingBehind) {
    const PrivateTemporaryFolder temporary;
    ChildPipes child =
        spawnWithPipes({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                        "--gtest_filter=TestLeftovers.DISABLED_HoldsFoldersUntilKilled"},
                       true, {"TMPDIR=" + temporary.path().string()});
    ASSERT_GT(child.pid, 0);
    std::string buffer;
    std::optional<std::string> line;
    do {
        line = readLineFrom(child.output, buffer, 20s);
    } while (line && !line->starts_with(readyMark));
    ASSERT_TRUE(line) << "the child did not get ready";
    EXPECT_FALSE(temporary.empty());
    // As ctest's time-out does: SIGKILL for the test and every process below it.
    const pid_t peer = std::atoi(line->c_str() + std::string_view(readyMark).size());
    ::kill(-child.pid, SIGKILL);
    ::kill(-peer, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
    closeFd(child.input);
    closeFd(child.output);
    EXPECT_TRUE(temporary.emptiedWithin(10s));
}

}  // namespace
}  // namespace navoket::test
