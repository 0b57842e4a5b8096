/*
 * Checks that setFixedProgramTexts builds the data page address from the built-in schedule host
 * and keeps version "0.2", and that the host stored under Endpoints/schedule is used only once
 * setFixedProgramTexts is called again.
 */
#include "settings/ProgramTexts.h"

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

TEST(ProgramTexts, FixedTextsUseTheScheduleEndpoint) {
    test::TempFolder drive;
    setFixedProgramTexts();
    const Text builtIn = programTexts().dataPageUrl;
    EXPECT_TRUE(builtIn.starts_with("http://")) << builtIn;
    EXPECT_TRUE(builtIn.ends_with("/guestbook/cbxx.php")) << builtIn;
    EXPECT_EQ(programTexts().programVersion, "0.2");

    firstRunSetup();
    ASSERT_TRUE(writeSetting("Endpoints", "schedule", "127.0.0.1:8080"));
    // programTexts keeps the texts of the last setFixedProgramTexts call, so the new host shows
    // only after this second call.
    setFixedProgramTexts();
    EXPECT_EQ(programTexts().dataPageUrl, "http://127.0.0.1:8080/guestbook/cbxx.php");
}

}  // namespace
}  // namespace navoket
