// Reading a settings file: any content, any section and key, any buffer size.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ProfileFile.h"
#include "fuzz/ProfileNames.h"
#include "platform/profile/PrivateProfile.h"

namespace {

using namespace navoket;
using namespace navoket::fuzz;

// A value as a buffer of bufferSize bytes receives it: a prefix of the whole
// value that ends on a character, at most bufferSize - 1 bytes long, and at
// most one character (or, for a quoted value that just fills the buffer, two)
// shorter than what fits.
void checkFitsBuffer(const Text& got, std::string_view whole, std::size_t bufferSize) {
    if (bufferSize == 0) {
        FUZZ_CHECK(got.empty());
        return;
    }
    const std::size_t fits = std::min(whole.size(), bufferSize - 1);
    FUZZ_CHECK(got.size() <= fits);
    FUZZ_CHECK(got.size() + 4 >= fits);
    FUZZ_CHECK(whole.substr(0, got.size()) == got);
    FUZZ_CHECK(endsOnCharacter(whole, got.size()));
    if (whole.size() + 1 < bufferSize) {
        FUZZ_CHECK(got == whole);
    }
}

std::size_t bufferSizeFrom(std::uint8_t choice) {
    return choice < 200 ? choice : profileBufferSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t bufferSize = bufferSizeFrom(input.byte());
    const Text section = input.text();
    const Text key = input.text();
    const Text defaultValue = input.text();
    const Bytes content = input.rest();

    const ProfileFile& file = ProfileFile::instance();
    file.write(content);
    const Text got =
        getPrivateProfileString(section, key, defaultValue, bufferSize, ProfileFile::windowsName);
    const std::optional<Text> stored = profileValue(file.path(), section, key);

    if (stored) {
        // A value lies within one line.
        FUZZ_CHECK(stored->find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
        checkFitsBuffer(got, *stored, bufferSize);
        // Names match without regard to ASCII case and the blanks around them.
        const std::optional<Text> shouted =
            profileValue(file.path(), shoutedName(cString(section)), shoutedName(cString(key)));
        FUZZ_CHECK(shouted == stored);
    } else {
        // The default loses its trailing blanks (not the leading ones) and
        // its enclosing quotes.
        std::string_view fallback = cString(defaultValue);
        while (!fallback.empty() && isProfileBlank(fallback.back())) {
            fallback.remove_suffix(1);
        }
        checkFitsBuffer(got, unquoted(fallback), bufferSize);
    }
    // Reading changes nothing.
    FUZZ_CHECK(file.read() == content);
    return 0;
}
