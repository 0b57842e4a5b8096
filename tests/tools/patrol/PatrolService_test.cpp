/*
 * Runs the navoket-patrol program end to end. A schedule site and a mail server on this machine
 * are shared by the whole suite, and each test gets a fresh drive folder. Each test writes
 * settings and starts the program pointed at that folder. It then reads the program's
 * tab-separated check lines (time, vessel, outcome, then digest or reason) and inspects the exit
 * status, standard error, mails received and history file. The tests cover --once statuses, ending
 * on a signal, one mail per new digest, settings reread at every check, failure alerts and
 * recovery, --stop-on-change, and refusing a second instance.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryStore.h"
#include "platform/DriveC.h"
#include "platform/UniqueFd.h"
#include "settings/Settings.h"
#include "tests/support/ScheduleSite.h"
#include "tests/support/SmtpPeers.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/patrol/PatrolProcess.h"
#include "watch/HistoryLocation.h"
#include "watch/VesselDigest.h"

namespace navoket::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string vessel = "PATROL LARK";
const std::string firstRows = "NINGBO,12-18 06:00,12-20 09:00";
// laterRows moves the Ningbo times and adds a second port, so its digest differs from that of
// firstRows.
const std::string laterRows = "NINGBO,12-19 06:00,12-21 09:00;SINGAPORE,12-26 20:00,12-27 18:00";

// A port that takes connections (the kernel completes them) and never
// answers: a schedule site that stalls.
class SilentPort {
public:
    // SOCK_CLOEXEC closes this socket across exec, so the spawned program does not inherit it.
    SilentPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        // The zero-filled address asks for port 0, so the kernel picks a free one and getsockname
        // reads it back into the same struct. If any step fails, m_port stays 0.
        if (::bind(m_socket.get(), generic, size) == 0 && ::listen(m_socket.get(), 8) == 0 &&
            ::getsockname(m_socket.get(), generic, &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // True once a connection waits to be accepted.
    bool connected(milliseconds bound) const {
        pollfd waiting{m_socket.get(), POLLIN, 0};
        // The listening socket becomes readable once a finished connection is queued. Nothing ever
        // accepts it, so the program's request gets no answer.
        return ::poll(&waiting, 1, static_cast<int>(bound.count())) == 1;
    }

private:
    UniqueFd m_socket;
    int m_port = 0;
};

class PatrolServiceTest : public ::testing::Test {
protected:
    // The site and mail server start once for all tests; SetUp checks that both are ready before
    // each test.
    static void SetUpTestSuite() {
        s_site = std::make_unique<ScheduleSite>();
        s_mail = std::make_unique<PeerProcess>(PeerProcess::pythonScript("smtp_server.py"));
    }
    static void TearDownTestSuite() {
        s_mail.reset();
        s_site.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_site->ready() && s_mail->ready());
        // Emptying the mail server makes mails() count only this test's messages.
        askPeer(*s_mail, R"({"cmd":"clear"})");
        s_site->setSchedule(vessel, firstRows);
        writeSettings();
    }

    // The first-run settings, with the site, the mail server and the vessel.
    void writeSettings() {
        firstRunSetup();
        writeSetting(SettingKey::scheduleHost, s_site->host());
        writeSetting(SettingKey::mailServer, "127.0.0.1");
        writeSetting(SettingKey::mailPort, std::to_string(s_mail->port()));
        writeSetting(SettingKey::mailSecurity, "none");
        writeSetting(SettingKey::mailAccount, "navoket@example.test");
        writeSetting(SettingKey::mailPassword, "secret");
        writeSetting(SettingKey::mailRecipient, "watch@example.test");
        writeSetting(SettingKey::vesselName, vessel);
    }

    static Text currentDigest() {
        // This fetches the digest the same way the program does. Writing it as the baseline makes
        // the next check report "same".
        return fetchVesselDigest("http://" + s_site->host() + "/guestbook/cbxx.php", vessel).digest;
    }

    std::unique_ptr<PatrolProcess> patrol(std::vector<std::string> arguments) {
        // --drive-root goes first so every run uses this test's own folder.
        arguments.insert(arguments.begin(), {"--drive-root", m_drive.path().string()});
        auto process = std::make_unique<PatrolProcess>(arguments);
        EXPECT_TRUE(process->started());
        return process;
    }

    // The fields of the first line (of at most 50) that `wanted` accepts.
    static std::vector<std::string> lineWhere(
        PatrolProcess& process,
        const std::function<bool(const std::vector<std::string>&)>& wanted) {
        // Each read waits at most 30 s, and at most 50 lines are read, so a program that never
        // writes a matching line ends the search instead of hanging.
        for (int line = 0; line < 50; ++line) {
            const std::optional<std::string> text = process.readLine();
            if (!text) {
                break;
            }
            const std::vector<std::string> fields = lineFields(*text);
            // A line without four fields counts as a failure, but the search goes on.
            EXPECT_EQ(fields.size(), 4u) << *text;
            if (fields.size() == 4 && wanted(fields)) {
                return fields;
            }
        }
        ADD_FAILURE() << "no such line";
        return {};
    }

    static std::size_t mails() { return serverMessages(*s_mail).size(); }

    static std::vector<HistoryEvent> history(HistoryKind kind) {
        // The store is opened anew on each call so it sees what the program has written since.
        HistoryStore store(historyFilePath());
        store.open();
        std::vector<HistoryEvent> events;
        for (const HistoryEvent& event : store.events().events) {
            if (event.kind == kind) {
                events.push_back(event);
            }
        }
        return events;
    }

    static inline std::unique_ptr<ScheduleSite> s_site;
    static inline std::unique_ptr<PeerProcess> s_mail;
    TempFolder m_drive;
};

TEST_F(PatrolServiceTest, OnceEndsWithTheStatusOfItsCheck) {
    // The rows run in order against one history, so a row can depend on what the rows before it
    // recorded.
    const struct {
        const char* name;
        std::function<void()> arrange;
        int status;
        const char* outcome;  // of the line; none for status 3
        const char* error;    // on standard error
        std::size_t mails;
    } rows[] = {
        {"same", [] { writeSetting(SettingKey::baseline, currentDigest()); }, 0, "same", "", 0},
        {"changed, mail server down", [] { writeSetting(SettingKey::mailPort, "1"); }, 1, "changed",
         "the change notice was not sent", 0},
        {"changed", [] {}, 1, "changed", "the change notice was sent", 1},
        // The history tells the next run that this change has been mailed.
        {"still changed", [] {}, 1, "changed", "", 0},
        {"failed", [] { s_site->remove(vessel); }, 2, "failed", "", 0},
        {"settings missing", [] { std::filesystem::remove(hostPath(settingsFilePath)); }, 3,
         nullptr, "is missing", 0},
        {"no vessel", [] { writeSetting(SettingKey::vesselName, "0"); }, 3, nullptr,
         "no vessel to check", 0},
        {"empty vessel", [] { writeSetting(SettingKey::vesselName, ""); }, 3, nullptr,
         "no vessel to check", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the first-run settings, firstRows and an empty mailbox. Without a
        // matching baseline written in arrange, the check finds a change.
        s_site->setSchedule(vessel, firstRows);
        writeSettings();
        askPeer(*s_mail, R"({"cmd":"clear"})");
        row.arrange();
        const auto process = patrol({"--once"});
        // For status 3 rows the program writes nothing, and readLine returns nothing once output
        // ends.
        const std::optional<std::string> line = process->readLine();
        EXPECT_EQ(process->waitForExit(), row.status);
        // An empty error text is found in any output, so those rows check nothing on standard
        // error.
        EXPECT_NE(process->standardError().find(row.error), std::string::npos)
            << process->standardError();
        EXPECT_EQ(mails(), row.mails);
        if (row.outcome == nullptr) {
            EXPECT_FALSE(line);
            continue;
        }
        ASSERT_TRUE(line);
        const std::vector<std::string> fields = lineFields(*line);
        ASSERT_EQ(fields.size(), 4u) << *line;
        EXPECT_EQ(fields[1], vessel);
        EXPECT_EQ(fields[2], row.outcome);
        // The fourth field is the 8-character short digest, except on failed rows (status 2),
        // where it holds the reason.
        EXPECT_EQ(fields[3].size() == 8, row.status != 2) << fields[3];
        // Events come newest first, so front() is this row's own patrol event.
        EXPECT_EQ(history(HistoryKind::patrol).front().outcome, *historyOutcomeNamed(row.outcome));
    }
}

TEST_F(PatrolServiceTest, ASignalEndsAStalledCheckWithinASecondAndRecordsNothing) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        // A new SilentPort each round gives a fresh stalled connection.
        const SilentPort stalled;
        writeSetting(SettingKey::scheduleHost, stalled.host());
        const auto process = patrol({});
        // The test waits until the program has connected, so the signal arrives while the check is
        // stalled.
        ASSERT_TRUE(stalled.connected(milliseconds(20000)));
        const Clock::time_point sent = Clock::now();
        ASSERT_TRUE(process->signal(signalNumber));
        EXPECT_EQ(process->waitForExit(milliseconds(5000)), 0);
        EXPECT_LT(Clock::now() - sent, milliseconds(1000));
        // The stalled check never wrote a line, so output simply ends.
        EXPECT_FALSE(process->readLine());
        EXPECT_TRUE(history(HistoryKind::patrol).empty());
    }
}

TEST_F(PatrolServiceTest, MailsOnceForEachNewDistinctDigest) {
    // A 50 ms period makes ticks come quickly.
    const auto process = patrol({"--period", "50"});
    const Text first = currentDigest();
    // The first-run baseline does not match, so every tick reports the same changed digest, yet
    // only the first one mails.
    for (int tick = 0; tick < 3; ++tick) {
        const auto fields = lineWhere(*process, [](const auto&) { return true; });
        ASSERT_EQ(fields[2], "changed");
        EXPECT_EQ(fields[3], first.substr(0, 8));
    }
    EXPECT_EQ(mails(), 1u);
    s_site->setSchedule(vessel, laterRows);
    // Lines are skipped until the new digest shows. Reading one more line means the tick that
    // found it has ended before mails are counted.
    lineWhere(*process, [&](const auto& fields) { return fields[3] != first.substr(0, 8); });
    lineWhere(*process, [](const auto&) { return true; });
    EXPECT_EQ(mails(), 2u);
    ASSERT_TRUE(process->signal(SIGTERM));
    EXPECT_EQ(process->waitForExit(), 0);
    // There is one notice per distinct digest. There are at least 3 + 1 + 1 = 5 patrol events.
    EXPECT_EQ(history(HistoryKind::notice).size(), 2u);
    EXPECT_GE(history(HistoryKind::patrol).size(), 5u);
}

TEST_F(PatrolServiceTest, ReadsTheSettingsAnewAtEveryCheck) {
    const std::string other = "PATROL HERON";
    s_site->setSchedule(other, firstRows);
    writeSetting(SettingKey::baseline, currentDigest());
    const auto process = patrol({"--period", "50"});
    // The baseline was written before start, so the first check is "same".
    EXPECT_EQ(lineWhere(*process, [](const auto&) { return true; })[2], "same");
    writeSetting(SettingKey::vesselName, other);
    // A later check names the other vessel without a restart.
    lineWhere(*process, [&](const auto& fields) { return fields[1] == other; });
    // The settings folder goes away while it runs, and comes back.
    std::filesystem::remove_all(hostPath(settingsFolderPath));
    const auto failed =
        lineWhere(*process, [](const auto& fields) { return fields[2] == "failed"; });
    // With the settings folder gone, the reason field says the settings are missing.
    EXPECT_NE(failed[3].find("is missing"), std::string::npos) << failed[3];
    writeSettings();
    // writeSettings runs first-run setup again, so the matching baseline must be written anew.
    writeSetting(SettingKey::baseline, currentDigest());
    lineWhere(*process, [&](const auto& fields) { return fields[2] == "same"; });
    ASSERT_TRUE(process->signal(SIGTERM));
    EXPECT_EQ(process->waitForExit(), 0);
    // Recorded in the history file of the folder as it came back.
    EXPECT_FALSE(history(HistoryKind::patrol).empty());
}

TEST_F(PatrolServiceTest, FailedChecksInARowMailAnAlertAndTheNextSuccessARecovery) {
    writeSetting(SettingKey::baseline, currentDigest());
    // With alertAfter 2, the second failure in a row mails one alert, and the third mails nothing
    // more.
    writeSetting(SettingKey::alertAfter, "2");
    s_site->remove(vessel);
    const auto process = patrol({"--period", "50"});
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(lineWhere(*process, [](const auto&) { return true; })[2], "failed");
    }
    EXPECT_EQ(mails(), 1u);
    s_site->setSchedule(vessel, firstRows);
    lineWhere(*process, [](const auto& fields) { return fields[2] == "same"; });
    // The first success after the failures mails a recovery; the alert and the recovery are both
    // stored as alert events.
    EXPECT_EQ(mails(), 2u);
    EXPECT_EQ(history(HistoryKind::alert).size(), 2u);
    ASSERT_TRUE(process->signal(SIGTERM));
    EXPECT_EQ(process->waitForExit(), 0);
}

TEST_F(PatrolServiceTest, StopOnChangeEndsAfterTheFirstChange) {
    writeSetting(SettingKey::baseline, currentDigest());
    const auto process = patrol({"--period", "50", "--stop-on-change"});
    EXPECT_EQ(lineWhere(*process, [](const auto&) { return true; })[2], "same");
    s_site->setSchedule(vessel, laterRows);
    lineWhere(*process, [](const auto& fields) { return fields[2] == "changed"; });
    // After the first change the program ends with status 1, the same status --once gives for a
    // change.
    EXPECT_EQ(process->waitForExit(), 1);
    EXPECT_EQ(mails(), 1u);
}

TEST_F(PatrolServiceTest, ASecondInstanceOnTheSameSettingsEndsWithThree) {
    // A one-day period keeps the first instance waiting after its first line, while it still holds
    // the shared settings.
    const auto first = patrol({"--period", "86400000"});
    ASSERT_TRUE(first->readLine());
    const auto second = patrol({"--once"});
    EXPECT_EQ(second->waitForExit(), 3);
    EXPECT_NE(second->standardError().find("another navoket-patrol"), std::string::npos)
        << second->standardError();
    ASSERT_TRUE(first->signal(SIGTERM));
    // The first instance still answers SIGTERM during its long wait.
    EXPECT_EQ(first->waitForExit(milliseconds(5000)), 0);
}

}  // namespace
}  // namespace navoket::test
