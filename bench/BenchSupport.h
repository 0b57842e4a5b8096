#pragma once

#include <sys/types.h>

#include <filesystem>

namespace navoket::bench {

// The schedule-site stand-in of the source tree as a child process; its
// first output line is its port (0 when it did not start).
class ScheduleSiteProcess {
public:
    ScheduleSiteProcess();
    ~ScheduleSiteProcess();
    ScheduleSiteProcess(const ScheduleSiteProcess&) = delete;
    ScheduleSiteProcess& operator=(const ScheduleSiteProcess&) = delete;

    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// A drive C: of its own after a first run, made the drive root; removed
// with everything in it afterwards.
class BenchDrive {
public:
    BenchDrive();
    ~BenchDrive();
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;

    bool ready() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
};

// Points the settings at the stand-in's page for the vessel "ORIENT LARK"
// and makes its digest the baseline; false when the stand-in gives no block.
bool refreshFromStandIn(const ScheduleSiteProcess& site);

// One manual check as the user waits for it: fetch, verdict, box (the
// window's work records the event after the box is shown). True when it found
// the stored baseline.
bool checkUntilVerdict();

}  // namespace navoket::bench
