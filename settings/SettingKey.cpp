/*
 * Maps each SettingKey to its section and key name through a table indexed by the enumerator's
 * value. The static_assert ties the table's length to the last enumerator, so a key added without
 * a place fails to compile.
 */
#include "settings/SettingKey.h"

#include <array>
#include <cstddef>

namespace navoket {
namespace {

constexpr std::string_view email = "Email";
constexpr std::string_view ship = "Ship";
constexpr std::string_view patrol = "Patrol";
constexpr std::string_view endpoints = "Endpoints";

// In the order of SettingKey.
constexpr std::array<SettingPlace, 19> places{{
    {email, "smtp"},        {email, "account"},      {email, "password"},    {email, "receive"},
    {email, "port"},        {email, "security"},     {ship, "Name"},         {ship, "Data"},
    {patrol, "alertAfter"}, {endpoints, "schedule"}, {endpoints, "update"},  {endpoints, "lookup0"},
    {endpoints, "lookup1"}, {endpoints, "lookup2"},  {endpoints, "lookup3"}, {endpoints, "lookup4"},
    {endpoints, "lookup5"}, {endpoints, "lookup6"},  {endpoints, "lookup7"},
}};

static_assert(static_cast<std::size_t>(SettingKey::addressHost7) + 1 == places.size());

}  // namespace

SettingPlace settingPlace(SettingKey key) {
    // The key must be one of the enumerators, since its value indexes the table directly.
    return places[static_cast<std::size_t>(key)];
}

SettingKey addressHostKey(int service) {
    // Service 3 gives addressHost3, while 0, negatives and 8 or more give addressHost0.
    const int offset = service >= 1 && service <= 7 ? service : 0;
    return static_cast<SettingKey>(static_cast<int>(SettingKey::addressHost0) + offset);
}

}  // namespace navoket
