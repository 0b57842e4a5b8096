/*
 * Keeps 32-bit numbers for the current-user root in one INI file, through the profile store: a
 * write stores the number as decimal text, and a read parses that text back. Calls for any other
 * root code fail without touching a file.
 */
#include "platform/profile/Registry.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "platform/DriveC.h"
#include "platform/Files.h"
#include "platform/profile/PrivateProfile.h"

namespace navoket {
namespace {

std::filesystem::path registryFolder() {
    return driveRoot() / ".registry";
}

std::filesystem::path currentUserHive() {
    return registryFolder() / "HKEY_CURRENT_USER.ini";
}

}  // namespace

bool registrySetDword(int rootCode, const Text& keyPath, const Text& valueName,
                      std::uint32_t value) {
    // The store does not create a missing folder, so each write makes sure the folder exists
    // first.
    if (rootCode != registryCurrentUser || !createHostFolder(registryFolder())) {
        return false;
    }
    // Stored as plain decimal text, e.g. 4294967295 becomes "4294967295".
    return storeProfileValue(currentUserHive(), keyPath, valueName, std::to_string(value));
}

std::optional<std::uint32_t> registryGetDword(int rootCode, const Text& keyPath,
                                              const Text& valueName) {
    if (rootCode != registryCurrentUser) {
        return std::nullopt;
    }
    const std::optional<Text> stored = profileValue(currentUserHive(), keyPath, valueName);
    if (!stored || stored->empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const char* end = stored->data() + stored->size();
    const auto [stop, error] = std::from_chars(stored->data(), end, value);
    // The whole text must parse: "12x" stops early, "-1" is rejected, and "4294967296" reports an
    // out-of-range error. Each of these gives nothing.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace navoket
