#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/Bytes.h"
#include "settings/Settings.h"
#include "tests/support/ScheduleSite.h"
#include "tests/support/TempFolder.h"
#include "watch/HistoryRecorder.h"

namespace navoket::test {

// One stand-in for the whole program, a fresh drive C: per test with the
// first-run settings, and the schedule page on the stand-in.
class WatchFixture : public ::testing::Test {
public:
    static void pointScheduleAt(const std::string& host) {
        s_schedulePage = "http://" + host + "/guestbook/cbxx.php";
    }
    static const Text& schedulePage() { return s_schedulePage; }

protected:
    static void SetUpTestSuite() {
        if (!s_site) {
            s_site = std::make_unique<ScheduleSite>();
        }
    }

    void SetUp() override {
        ASSERT_TRUE(s_site->ready()) << "the schedule-site stand-in did not start";
        m_drive.emplace();
        firstRunSetup();
        pointScheduleAt(s_site->host());
    }

    // The history recorded into goes with the drive.
    void TearDown() override {
        closeHistoryRecorder();
        m_drive.reset();
    }

    static ScheduleSite& site() { return *s_site; }

private:
    static inline std::unique_ptr<ScheduleSite> s_site;
    static inline Text s_schedulePage;
    std::optional<TempFolder> m_drive;
};

}  // namespace navoket::test
