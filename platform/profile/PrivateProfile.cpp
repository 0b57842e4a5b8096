#include "platform/profile/PrivateProfile.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DriveC.h"
#include "platform/Files.h"
#include "platform/profile/LineScan.h"
#include "platform/profile/ProfileSyntax.h"
#include "platform/profile/Utf16LeFile.h"
#include "platform/profile/WriterLock.h"

namespace navoket {
namespace {

using profile::trimBlanks;
using profile::trimLeadingBlanks;
using profile::trimTrailingBlanks;

// A writer waits this long at most for another one to finish.
constexpr std::chrono::milliseconds writerLockBound(5000);
// A temporary file of this age belongs to a writer that was killed: a running
// writer holds the lock and finishes in far less.
constexpr std::chrono::seconds staleTemporaryAge(60);

// The Windows functions see C strings: a text ends at its first zero byte.
std::string_view asCString(const Text& text) {
    return std::string_view(text.c_str());
}

Text fitIntoBuffer(std::string_view value, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return Text();
    }
    const std::size_t room = bufferSize - 1;
    std::size_t kept = 0;
    while (kept < value.size()) {
        const std::size_t length = profile::characterLength(value, kept);
        if (kept + length > room) {
            break;
        }
        kept += length;
    }
    return Text(value.substr(0, kept));
}

// A value as GetPrivateProfileStringA hands it out. Windows copies a quoted
// value from behind its opening quote and then drops the last character copied
// when the buffer had room for the closing quote; with a buffer of exactly the
// unquoted length plus one, that dropped character is the value's own last one.
Text valueForBuffer(std::string_view rawValue, std::size_t bufferSize) {
    rawValue = rawValue.substr(0, rawValue.find('\0'));
    const std::string_view inner = profile::removeEnclosingQuotes(rawValue);
    const bool quoted = inner.size() != rawValue.size();
    if (quoted && bufferSize == inner.size() + 1) {
        return fitIntoBuffer(inner, bufferSize - 1);
    }
    return fitIntoBuffer(inner, bufferSize);
}

bool hasLineBreak(std::string_view text) {
    return findLineEnd(text, 0) != text.size();
}

bool storableNames(std::string_view section, std::string_view key) {
    return !section.empty() && !key.empty() && !hasLineBreak(section) && !hasLineBreak(key) &&
           profile::findCharacter(section, ']') == std::string_view::npos &&
           key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

// A name as Windows writes it: converted to UTF-16 and back, where a lead byte
// with nothing behind it has become '?'. Kept as it was, such a byte would
// take the ']' of a section header for its second byte.
Text storedName(std::string_view name) {
    Text stored(name);
    if (profile::endsInLoneLeadByte(stored)) {
        stored.back() = '?';
    }
    return stored;
}

// The stored value as it stands in the file, blanks removed, in code page 936.
std::optional<Text> rawProfileValue(const std::filesystem::path& file, const Text& section,
                                    const Text& key) {
    const std::string_view sectionName = trimBlanks(asCString(section));
    const std::string_view keyName = trimBlanks(asCString(key));
    if (keyName.empty()) {
        return std::nullopt;
    }
    HostFileContent content = readHostFile(file, profileSizeLimit);
    if (content.status != ReadStatus::ok) {
        return std::nullopt;
    }
    if (hasUtf16LeMark(content.bytes)) {
        const std::u16string units = utf16LeUnits(content.bytes);
        Bytes().swap(content.bytes);  // half the memory while the units are scanned
        const auto value =
            profile::findValue<char16_t>(units, cp936ToUnits(sectionName), cp936ToUnits(keyName));
        return value ? std::optional<Text>(unitsToCp936(*value)) : std::nullopt;
    }
    const auto value = profile::findValue<char>(content.bytes, sectionName, keyName);
    return value ? std::optional<Text>(*value) : std::nullopt;
}

std::optional<std::u16string> unitsWithValue(std::string_view old, std::string_view section,
                                             std::string_view key, std::string_view value) {
    const std::u16string units = utf16LeUnits(old);
    // The mark takes two bytes, every unit two more.
    const std::size_t unitLimit = (profileSizeLimit - 2) / 2;
    return profile::withValue<char16_t>(units, cp936ToUnits(section), cp936ToUnits(key),
                                        cp936ToUnits(value), unitLimit);
}

// The new file content, in the encoding the file has; nothing when the result
// would be larger than a read accepts.
std::optional<Bytes> contentWithValue(std::string_view old, std::string_view section,
                                      std::string_view key, std::string_view value) {
    if (!hasUtf16LeMark(old)) {
        return profile::withValue<char>(old, storedName(section), storedName(key), value,
                                        profileSizeLimit);
    }
    const std::optional<std::u16string> units = unitsWithValue(old, section, key, value);
    return units ? std::optional<Bytes>(utf16LeFile(*units)) : std::nullopt;
}

}  // namespace

std::optional<Text> profileValue(const std::filesystem::path& file, const Text& section,
                                 const Text& key) {
    const std::optional<Text> raw = rawProfileValue(file, section, key);
    if (!raw) {
        return std::nullopt;
    }
    return Text(profile::removeEnclosingQuotes(asCString(*raw)));
}

bool storeProfileValue(const std::filesystem::path& file, const Text& section, const Text& key,
                       const Text& value) {
    const std::string_view sectionName = trimBlanks(asCString(section));
    const std::string_view keyName = trimBlanks(asCString(key));
    const std::string_view valueText = trimLeadingBlanks(asCString(value));
    if (!storableNames(sectionName, keyName) || hasLineBreak(valueText) ||
        valueText.size() > profileSizeLimit) {
        return false;
    }
    // Held from the read to the rename, so that no other writer's change made
    // in between is lost.
    const std::optional<WriterLock> lock = WriterLock::acquire(file, writerLockBound);
    if (!lock) {
        return false;
    }
    removeStaleTemporaries(file, staleTemporaryAge);
    const HostFileContent old = readHostFile(file, profileSizeLimit);
    if (old.status == ReadStatus::failed) {
        return false;
    }
    const std::optional<Bytes> content =
        contentWithValue(old.bytes, sectionName, keyName, valueText);
    if (!content) {
        return false;
    }
    if (old.status == ReadStatus::ok && *content == old.bytes) {
        return true;
    }
    return replaceHostFile(file, *content);
}

Text getPrivateProfileString(const Text& section, const Text& key, const Text& defaultValue,
                             std::size_t bufferSize, const Text& windowsFileName) {
    const std::optional<Text> value = rawProfileValue(hostPath(windowsFileName), section, key);
    if (value) {
        return valueForBuffer(*value, bufferSize);
    }
    return valueForBuffer(trimTrailingBlanks(asCString(defaultValue)), bufferSize);
}

bool writePrivateProfileString(const Text& section, const Text& key, const Text& value,
                               const Text& windowsFileName) {
    return storeProfileValue(hostPath(windowsFileName), section, key, value);
}

}  // namespace navoket
