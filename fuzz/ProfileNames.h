#pragma once

#include <string_view>

#include "platform/Bytes.h"

namespace navoket::fuzz {

// The rules of the private-profile format that the settings targets check
// against, written out independently of platform/PrivateProfile.cpp.

inline bool isProfileBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view trimProfileBlanks(std::string_view text) {
    while (!text.empty() && isProfileBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isProfileBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// What a C string holds: the bytes before the first zero byte.
inline std::string_view cString(const Text& text) {
    return std::string_view(text.c_str());
}

// One pair of matching quotes around the whole value goes.
inline std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The length of the character at `at`: a lead byte 81..FE takes the byte
// after it along.
inline std::size_t profileCharacterLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= 0x81 && byte <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

inline bool endsOnCharacter(std::string_view text, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        at += profileCharacterLength(text, at);
    }
    return at == length;
}

// The name with its ASCII letters upper-cased where they stand as characters
// (not as the second byte of a double-byte character) and blanks around it.
inline Text shoutedName(std::string_view name) {
    Text result = " \t";
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = profileCharacterLength(name, at);
        char c = name[at];
        if (length == 1 && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        result += c;
        if (length == 2) {
            result += name[at + 1];
        }
        at += length;
    }
    return result + "\t ";
}

// A single-byte character of a name as names compare: ASCII letters without
// case, and a lead byte that ends the name as the '?' it becomes in UTF-16.
inline char comparedCharacter(std::string_view name, std::size_t at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (at + 1 == name.size() && byte >= 0x81 && byte <= 0xFE) {
        return '?';
    }
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : name[at];
}

// Section and key names match without regard to the blanks around them and to
// the case of ASCII letters that stand as characters of their own; Windows
// compares them in UTF-16.
inline bool sameProfileName(std::string_view left, std::string_view right) {
    left = trimProfileBlanks(left);
    right = trimProfileBlanks(right);
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t at = 0; at < left.size();) {
        const std::size_t length = profileCharacterLength(left, at);
        if (length == 2 ? left.substr(at, 2) != right.substr(at, 2)
                        : comparedCharacter(left, at) != comparedCharacter(right, at)) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace navoket::fuzz
