#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/profile/LineScan.h"
#include "platform/profile/WordLanes.h"

namespace navoket {

// Finds the line ends (CR or LF) of a text one after the other, from the
// start towards the end: each call's `from` is at least the last one's.
// For UTF-16 units it is findLineEnd; for bytes it keeps the next CR and
// the next LF found by memchr (which compares many bytes at a time) and
// searches again only once `from` has passed them, so that a file of one
// kind of line end is not searched for the other kind again and again.
template <class Unit>
class LineEndFinder {
public:
    explicit LineEndFinder(std::basic_string_view<Unit> text) : m_text(text) {}
    std::size_t next(std::size_t from) { return findLineEnd(m_text, from); }

private:
    std::basic_string_view<Unit> m_text;
};

template <>
class LineEndFinder<char> {
public:
    explicit LineEndFinder(std::string_view text)
        : m_text(text), m_cr(find('\r', 0)), m_lf(find('\n', 0)) {}

    std::size_t next(std::size_t from) {
        using Word = WordLanes<char>;
        if ((m_cr < from || m_lf < from) && Word::usable && from + Word::count <= m_text.size()) {
            // A short line ends within the next eight bytes: one look at them
            // finds that end sooner than calls to memchr.
            const std::uint64_t ends = Word::lineEnds(Word::load(m_text.data() + from));
            if (ends != 0) {
                return from + Word::firstOf(ends);
            }
        }
        if (m_cr < from) {
            m_cr = find('\r', from);
        }
        if (m_lf < from) {
            m_lf = find('\n', from);
        }
        return std::min(m_cr, m_lf);
    }

private:
    std::size_t find(char c, std::size_t from) const {
        if (from >= m_text.size()) {
            return m_text.size();
        }
        const void* found = std::memchr(m_text.data() + from, c, m_text.size() - from);
        return found == nullptr
                   ? m_text.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data());
    }

    std::string_view m_text;
    std::size_t m_cr;
    std::size_t m_lf;
};

}  // namespace navoket
