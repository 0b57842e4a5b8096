// Writing one key into any settings file: what is written reads back, the
// file stays readable, no other key changes, and a refused write changes
// nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ProfileFile.h"
#include "fuzz/ProfileNames.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/Utf16LeFile.h"

namespace {

using namespace navoket;
using namespace navoket::fuzz;

struct NamePair {
    Text section;
    Text key;
};

constexpr std::size_t mostPairs = 64;

// The section and key names that the file's lines spell, as a plain reading
// of the format sees them; each is asked for through the real reader.
std::vector<NamePair> spelledNames(std::string_view content) {
    std::vector<NamePair> pairs;
    Text section;
    bool inSection = false;
    while (!content.empty() && pairs.size() < mostPairs) {
        const std::size_t end = std::min(content.find_first_of("\r\n"), content.size());
        const std::string_view line = trimProfileBlanks(content.substr(0, end));
        content.remove_prefix(std::min(end + 1, content.size()));
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            inSection = close != std::string_view::npos;
            section = inSection ? Text(line.substr(1, close - 1)) : Text();
        } else if (const std::size_t equals = line.find('=');
                   inSection && equals != std::string_view::npos) {
            pairs.push_back({section, Text(line.substr(0, equals))});
        }
    }
    return pairs;
}

std::vector<std::optional<Text>> valuesOf(const std::vector<NamePair>& pairs) {
    std::vector<std::optional<Text>> values;
    for (const NamePair& pair : pairs) {
        values.push_back(profileValue(ProfileFile::instance().path(), pair.section, pair.key));
    }
    return values;
}

bool plainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.';
    });
}

// A file saved as UTF-16 holds every text as UTF-16, as Windows does: what
// has no UTF-16 form (a lone lead byte, say) comes back as '?'.
Text asStored(const Text& text, bool utf16) {
    return utf16 ? unitsToCp936(cp936ToUnits(cString(text))) : text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Text section = input.text();
    const Text key = input.text();
    const Text value = input.text();
    const Bytes content = input.rest();

    const ProfileFile& file = ProfileFile::instance();
    file.write(content);
    const std::vector<NamePair> others = spelledNames(content);
    const std::vector<std::optional<Text>> before = valuesOf(others);

    const bool written = writePrivateProfileString(section, key, value, ProfileFile::windowsName);
    const Bytes after = file.read();
    if (!written) {
        FUZZ_CHECK(after == content);
        const bool lineBreak = cString(value).find_first_of("\r\n") != std::string_view::npos;
        FUZZ_CHECK(lineBreak || !plainName(cString(section)) || !plainName(cString(key)));
        return 0;
    }
    const bool utf16 = hasUtf16LeMark(content);
    const Text expected(unquoted(trimProfileBlanks(cString(asStored(value, utf16)))));
    FUZZ_CHECK(profileValue(file.path(), section, key) == expected);
    if (expected.size() < profileBufferSize - 1) {
        FUZZ_CHECK(getPrivateProfileString(section, key, "", profileBufferSize,
                                           ProfileFile::windowsName) == expected);
    }
    const std::vector<std::optional<Text>> now = valuesOf(others);
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!sameProfileName(cString(asStored(others[i].section, utf16)),
                             cString(asStored(section, utf16))) ||
            !sameProfileName(cString(asStored(others[i].key, utf16)),
                             cString(asStored(key, utf16)))) {
            FUZZ_CHECK(now[i] == before[i]);
        }
    }
    // The same write again finds nothing to change.
    FUZZ_CHECK(writePrivateProfileString(section, key, value, ProfileFile::windowsName));
    FUZZ_CHECK(file.read() == after);
    return 0;
}
