/*
 * Runs the driver executable as a child process, wired through pipes to its standard input and
 * output. Requests go out as single lines. Reply lines are read with a time bound through
 * m_buffer, which keeps any bytes read past a newline for the next read. The destructor closes
 * input first, so the child sees end of input and can exit on its own, and only then waits and
 * kills. waitForExit sets m_pid to -1 once the child is reaped, so later waits and the destructor
 * leave it alone.
 */
#include "tests/tools/driver/DriverSession.h"

#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "tests/support/ChildPipes.h"

namespace navoket::test {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

DriverSession::DriverSession() {
    const ChildPipes child = spawnWithPipes({NAVOKET_DRIVER_PATH}, false);
    m_pid = child.pid;
    m_stdin = child.input;
    m_stdout = child.output;
}

DriverSession::~DriverSession() {
    closeInput();
    // An optional holding exit code 0 still counts as true, so only a timeout or a waitpid error
    // leads to the kill.
    if (m_pid > 0 && !waitForExit(std::chrono::seconds(10))) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    closeFd(m_stdout);
}

bool DriverSession::send(const std::string& line) {
    // Requests are separated by newlines, so an empty string sends a bare newline. The caller's
    // line must itself contain no newline.
    return writeAll(m_stdin, line + "\n");
}

std::optional<std::string> DriverSession::readLine(std::chrono::milliseconds bound) {
    return readLineFrom(m_stdout, m_buffer, bound);
}

nlohmann::json DriverSession::readReply(std::chrono::milliseconds bound) {
    const auto line = readLine(bound);
    if (!line) {
        return nlohmann::json::value_t::discarded;
    }
    // When exceptions are off, a malformed line parses to a discarded value rather than throwing,
    // the same value returned when no line comes.
    return nlohmann::json::parse(*line, nullptr, false);
}

nlohmann::json DriverSession::call(const nlohmann::json& request) {
    if (!send(request)) {
        return nlohmann::json::value_t::discarded;
    }
    return readReply();
}

bool DriverSession::clickOpeningModal(const std::string& window, const nlohmann::json& control) {
    return send(nlohmann::json{{"id", "open"},
                               {"call", "ui.click"},
                               {"args", {{"window", window}, {"control", control}}}});
}

std::map<std::string, nlohmann::json> DriverSession::closeModalWindow(const std::string& window) {
    std::map<std::string, nlohmann::json> replies;
    if (!send(nlohmann::json{
            {"id", "close"}, {"call", "ui.close"}, {"args", {{"window", window}}}})) {
        return replies;
    }
    // Two replies are expected: the close's own reply and the held click reply. They are keyed by
    // id so that their order does not matter, and a reply without an id is stored under an empty
    // key.
    for (int i = 0; i < 2; ++i) {
        const nlohmann::json reply = readReply();
        if (reply.is_discarded()) {
            break;
        }
        replies[reply.value("id", "")] = reply.value("result", nlohmann::json());
    }
    return replies;
}

void DriverSession::closeInput() {
    closeFd(m_stdin);
}

std::optional<int> DriverSession::waitForExit(std::chrono::milliseconds bound) {
    if (m_pid <= 0) {
        return std::nullopt;
    }
    const Clock::time_point deadline = Clock::now() + bound;
    while (true) {
        int status = 0;
        const pid_t waited = ::waitpid(m_pid, &status, WNOHANG);
        if (waited == m_pid) {
            m_pid = -1;
            // A child ended by a signal reports 128 plus the signal number, so SIGKILL (9) gives
            // 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // waitpid fails, for example, when the child has already been reaped elsewhere, and in
        // that case waiting longer could not succeed.
        if (waited < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace navoket::test
