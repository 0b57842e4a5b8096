#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navoket::test {

// navoket-patrol run as a child process with the arguments, its standard
// output read line by line, its standard error kept in a file. Every wait is
// bounded; the destructor kills a child still running and reaps it.
class PatrolProcess {
public:
    explicit PatrolProcess(const std::vector<std::string>& arguments);
    ~PatrolProcess();
    PatrolProcess(const PatrolProcess&) = delete;
    PatrolProcess& operator=(const PatrolProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // The next line of standard output without its line end, or nothing at
    // the bound or the end of output.
    std::optional<std::string> readLine(std::chrono::milliseconds bound = std::chrono::seconds(30));
    bool signal(int number) const;
    // The exit status (128 + the signal for a child killed by one) once the
    // child has ended, or nothing at the bound.
    std::optional<int> waitForExit(std::chrono::milliseconds bound = std::chrono::seconds(30));
    // What it wrote to standard error so far.
    std::string standardError() const;

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffer;
    std::optional<int> m_status;
};

// Splits a check line at its tabs.
std::vector<std::string> lineFields(const std::string& line);

}  // namespace navoket::test
