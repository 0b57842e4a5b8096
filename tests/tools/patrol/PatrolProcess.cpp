/*
 * Runs navoket-patrol as a child through a shell that sends its standard error to a file in a
 * scratch folder. The object keeps pipes to the child's input and output, plus a pidfd so that
 * waiting for exit can be bounded by poll. readLine reads through m_buffer, which holds partial
 * data between calls. Once waitForExit reaps the child it stores the status, and from then on
 * signal and the destructor leave the pid alone.
 */
#include "tests/tools/patrol/PatrolProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "tests/support/ChildPipes.h"
#include "tests/support/ScratchRoot.h"

namespace navoket::test {

PatrolProcess::PatrolProcess(const std::vector<std::string>& arguments)
    : m_folder(makeScratchFolder("patrol-")) {
    // The shell only sends standard error to a file and becomes the program.
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$PATROL_ERR\"",
                                        NAVOKET_PATROL_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ChildPipes child =
        spawnWithPipes(command, true, {"PATROL_ERR=" + (m_folder / "stderr").string()});
    m_pid = child.pid;
    m_input = child.input;
    m_output = child.output;
    if (m_pid > 0) {
        // The pidfd becomes readable when the child ends. If spawning failed, it stays -1 and
        // waitForExit returns nothing.
        m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    }
}

PatrolProcess::~PatrolProcess() {
    // Only a child not yet reaped is killed, because once it is reaped its pid may belong to
    // another process.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        int ignored = 0;
        ::waitpid(m_pid, &ignored, 0);
    }
    closeFd(m_pidFd);
    closeFd(m_input);
    closeFd(m_output);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::optional<std::string> PatrolProcess::readLine(std::chrono::milliseconds bound) {
    return readLineFrom(m_output, m_buffer, bound);
}

bool PatrolProcess::signal(int number) const {
    return m_pid > 0 && !m_status && ::kill(m_pid, number) == 0;
}

std::optional<int> PatrolProcess::waitForExit(std::chrono::milliseconds bound) {
    // With no pidfd and no stored status, this returns nothing at once instead of waiting.
    if (m_status || m_pidFd < 0) {
        return m_status;
    }
    pollfd ended{m_pidFd, POLLIN, 0};
    // poll returns 0 on timeout and -1 on error; both give nothing and leave the child unreaped.
    if (::poll(&ended, 1, static_cast<int>(bound.count())) != 1) {
        return std::nullopt;
    }
    int status = 0;
    if (::waitpid(m_pid, &status, 0) == m_pid) {
        // A child killed by SIGTERM (15) gives 128 + 15 = 143.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return m_status;
}

std::string PatrolProcess::standardError() const {
    std::ifstream file(m_folder / "stderr", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lineFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    // getline splits at each tab: "a\t\tb" gives three fields with an empty middle one, while a
    // trailing tab adds no empty last field.
    while (std::getline(stream, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace navoket::test
