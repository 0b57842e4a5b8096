#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/LineCursor.h"
#include "platform/profile/LineScan.h"

// The line syntax of private-profile files, over either kind of file the
// Windows profile functions read: code-page-936 bytes (char) or UTF-16LE code
// units (char16_t). Files are scanned line by line in one pass; nothing is
// kept per line, so memory stays that of the file itself.
namespace navoket::profile {

template <class Unit>
using View = std::basic_string_view<Unit>;

template <class Unit>
bool isBlank(Unit c) {
    return c == Unit(' ') || c == Unit('\t');
}

template <class Unit>
View<Unit> trimLeadingBlanks(View<Unit> text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

template <class Unit>
View<Unit> trimTrailingBlanks(View<Unit> text) {
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <class Unit>
View<Unit> trimBlanks(View<Unit> text) {
    return trimTrailingBlanks(trimLeadingBlanks(text));
}

inline bool isLeadByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

// Code page 936: a lead byte takes the next byte with it. That byte may fall
// into the ASCII range ('@'..'~'), so syntax characters from that range and
// letter case are only looked at on character boundaries.
inline std::size_t characterLength(std::string_view text, std::size_t at) {
    return isLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// UTF-16: surrogates lie outside the ASCII range, so every unit stands alone.
inline std::size_t characterLength(std::u16string_view, std::size_t) {
    return 1;
}

template <class Unit>
std::size_t findCharacter(View<Unit> text, Unit wanted) {
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        if (text[at] == wanted) {
            return at;
        }
    }
    return View<Unit>::npos;
}

// Whether the last character of the name is a lead byte with nothing behind it.
inline bool endsInLoneLeadByte(std::string_view name) {
    std::size_t at = 0;
    while (at < name.size() && at + characterLength(name, at) < name.size()) {
        at += characterLength(name, at);
    }
    return at < name.size() && characterLength(name, at) == 1 && isLeadByte(name[at]);
}

// The character at a character boundary as names compare it: ASCII letters
// without case. Windows compares names after converting them to UTF-16, where
// a lead byte with nothing behind it has become '?'; so it is '?' here too.
inline char comparableUnit(std::string_view name, std::size_t at) {
    if (at + 1 == name.size() && isLeadByte(name[at])) {
        return '?';
    }
    const char c = name[at];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char16_t comparableUnit(std::u16string_view name, std::size_t at) {
    const char16_t c = name[at];
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

template <class Unit>
bool sameName(View<Unit> left, View<Unit> right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t at = 0; at < left.size();) {
        const std::size_t length = characterLength(left, at);
        if (length == 2) {
            if (left.substr(at, 2) != right.substr(at, 2)) {
                return false;
            }
        } else if (comparableUnit(left, at) != comparableUnit(right, at)) {
            return false;
        }
        at += length;
    }
    return true;
}

// False when the first units already show that a line starting with `text`
// holds another name; true when only the whole comparison can tell.
inline bool mayStartWith(std::string_view text, std::string_view name) {
    if (text.empty() || name.empty() || isLeadByte(text.front()) || isLeadByte(name.front())) {
        return true;
    }
    return comparableUnit(text, 0) == comparableUnit(name, 0);
}

inline bool mayStartWith(std::u16string_view text, std::u16string_view name) {
    return text.empty() || name.empty() || comparableUnit(text, 0) == comparableUnit(name, 0);
}

template <class Unit>
View<Unit> removeEnclosingQuotes(View<Unit> value) {
    if (value.size() >= 2 && (value.front() == Unit('"') || value.front() == Unit('\'')) &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

enum class LineKind { comment, section, brokenSection, key, other };

template <class Unit>
struct Line {
    LineKind kind = LineKind::other;
    View<Unit> name;   // section or key name, blanks removed
    View<Unit> value;  // key value, blanks removed, quotes kept
};

template <class Unit>
Line<Unit> classifyLine(View<Unit> raw) {
    Line<Unit> line;
    const View<Unit> text = trimBlanks(raw);
    if (text.empty()) {
        return line;
    }
    if (text.front() == Unit('[')) {
        const std::size_t close = findCharacter(text, Unit(']'));
        if (close == View<Unit>::npos) {
            // An unfinished header still ends the section before it.
            line.kind = LineKind::brokenSection;
        } else {
            line.kind = LineKind::section;
            line.name = trimBlanks(text.substr(1, close - 1));
        }
    } else if (text.front() == Unit(';')) {
        line.kind = LineKind::comment;
    } else if (const std::size_t equals = text.find(Unit('=')); equals != View<Unit>::npos) {
        line.kind = LineKind::key;
        line.name = trimBlanks(text.substr(0, equals));
        line.value = trimBlanks(text.substr(equals + 1));
    }
    return line;
}

// The value of the first matching key in the first matching section, blanks
// removed and quotes kept.
template <class Unit>
std::optional<View<Unit>> findValue(View<Unit> content, View<Unit> section, View<Unit> key) {
    LineCursor<Unit> lines(content);
    bool inSection = false;
    View<Unit> text;
    std::size_t start = 0;
    while (lines.nextContent(text, start)) {
        if (text.front() == Unit('[')) {
            if (inSection) {
                return std::nullopt;
            }
            const Line<Unit> line = classifyLine(text);
            inSection = line.kind == LineKind::section && sameName(line.name, section);
        } else if (inSection && mayStartWith(text, key)) {
            const Line<Unit> line = classifyLine(text);
            if (line.kind == LineKind::key && sameName(line.name, key)) {
                return line.value;
            }
        }
    }
    return std::nullopt;
}

// Where a write changes a file: the content before `cut` and from `resume` on
// stays; new lines go in between.
template <class Unit>
struct Edit {
    enum class Kind {
        replaceKey,  // the first matching key's line is [cut, resume)
        addKey,      // the key goes behind the section's last non-blank line
        addSection,  // no such section: header and key go at the end
    } kind;
    std::size_t cut = 0;
    std::size_t resume = 0;
    View<Unit> storedName;  // replaceKey: the key's spelling in the file
};

template <class Unit>
Edit<Unit> locateEdit(View<Unit> content, View<Unit> section, View<Unit> key) {
    using Kind = typename Edit<Unit>::Kind;
    LineCursor<Unit> lines(content);
    bool inSection = false;
    // Behind the section's last non-blank line, so that blank lines that
    // separate it from the next section stay where they are.
    std::size_t sectionEnd = 0;
    View<Unit> text;
    std::size_t start = 0;
    while (lines.nextContent(text, start)) {
        if (text.front() == Unit('[')) {
            if (inSection) {
                return {Kind::addKey, sectionEnd, sectionEnd, {}};
            }
            const Line<Unit> line = classifyLine(text);
            inSection = line.kind == LineKind::section && sameName(line.name, section);
            sectionEnd = lines.position();
        } else if (inSection) {
            sectionEnd = lines.position();
            if (!mayStartWith(text, key)) {
                continue;
            }
            const Line<Unit> line = classifyLine(text);
            if (line.kind == LineKind::key && sameName(line.name, key)) {
                return {Kind::replaceKey, start, lines.position(), line.name};
            }
        }
    }
    if (inSection) {
        return {Kind::addKey, sectionEnd, sectionEnd, {}};
    }
    return {Kind::addSection, content.size(), content.size(), {}};
}

// The lines that a write puts in: the key's line, after a new header when the
// section is new.
template <class Unit>
std::basic_string<Unit> insertedLines(const Edit<Unit>& edit, View<Unit> section, View<Unit> key,
                                      View<Unit> value) {
    using Kind = typename Edit<Unit>::Kind;
    const std::basic_string<Unit> crLf{Unit('\r'), Unit('\n')};
    std::basic_string<Unit> lines;
    if (edit.kind == Kind::addSection) {
        lines.append(1, Unit('[')).append(section).append(1, Unit(']')).append(crLf);
    }
    lines.append(edit.kind == Kind::replaceKey ? edit.storedName : key);
    lines.append(1, Unit('=')).append(value).append(crLf);
    return lines;
}

// The content with the key set: every line ends in CR LF afterwards; nothing
// when the result would hold more than `limit` units.
template <class Unit>
std::optional<std::basic_string<Unit>> withValue(View<Unit> content, View<Unit> section,
                                                 View<Unit> key, View<Unit> value,
                                                 std::size_t limit) {
    const Edit<Unit> edit = locateEdit(content, section, key);
    const View<Unit> before = content.substr(0, edit.cut);
    const View<Unit> after = content.substr(edit.resume);
    const std::basic_string<Unit> inserted = insertedLines(edit, section, key, value);
    const std::size_t beforeLength = crLfLength(before);
    const std::size_t afterLength = crLfLength(after);
    if (beforeLength + inserted.size() + afterLength > limit) {
        return std::nullopt;
    }
    std::basic_string<Unit> result;
    result.reserve(beforeLength + inserted.size() + afterLength);
    // Parts whose lines all end in CR LF already (the usual file) are copied whole.
    const auto append = [&result](View<Unit> part, std::size_t length) {
        if (length == part.size()) {
            result.append(part);
        } else {
            appendWithCrLf(part, result);
        }
    };
    append(before, beforeLength);
    result.append(inserted);
    append(after, afterLength);
    return result;
}

}  // namespace navoket::profile
