/*
 * Checks that endpointHost gives the host stored under a typed settings key, trimmed of blanks
 * around it, and gives the built-in host when there is no settings file, no key, an empty value,
 * or anything beyond a bare host and optional port.
 */
#include <gtest/gtest.h>

#include "settings/Endpoints.h"
#include "settings/Settings.h"
#include "tests/support/TempFolder.h"

namespace navoket {
namespace {

TEST(EndpointHost, ConfiguredHostOrTheBuiltInOne) {
    test::TempFolder drive;
    EXPECT_EQ(endpointHost(SettingKey::scheduleHost, "built.in"), "built.in");  // no file at all
    // From here the settings file exists with its first-run keys, none of them under Endpoints.
    firstRunSetup();
    const struct {
        const char* why;
        Text stored;
        Text expected;
    } cases[] = {
        {"host", "127.0.0.1", "127.0.0.1"},
        {"host and port", "127.0.0.2:8080", "127.0.0.2:8080"},
        {"blanks around", "  localhost:81  ", "localhost:81"},
        {"empty", "", "built.in"},
        {"scheme and path", "http://evil/x", "built.in"},
        {"query", "host?x=1", "built.in"},
        {"user information", "user@host", "built.in"},
        {"inner blank", "two words", "built.in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Written by section and key name, but read through SettingKey::scheduleHost, so this also
        // checks that the typed key reaches Endpoints/schedule.
        ASSERT_TRUE(writeSetting("Endpoints", "schedule", c.stored));
        EXPECT_EQ(endpointHost(SettingKey::scheduleHost, "built.in"), c.expected);
    }
    EXPECT_EQ(endpointHost(SettingKey::updateHost, "built.in"), "built.in");  // missing key
}

}  // namespace
}  // namespace navoket
