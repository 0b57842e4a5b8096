#pragma once

#include <cstddef>
#include <string_view>

#include "platform/profile/LineEndFinder.h"
#include "platform/profile/LineScan.h"

namespace navoket {

// Walks the lines of a text (bytes or UTF-16 units) from the start: lines end
// in CR LF, LF or CR, and the last one may have no end. Blank lines (nothing
// but spaces and tabs) are skipped, as they mean nothing in a profile.
template <class Unit>
class LineCursor {
public:
    explicit LineCursor(std::basic_string_view<Unit> content)
        : m_content(content), m_lineEnds(content) {}

    // Where the line after the last one given starts.
    std::size_t position() const { return m_next; }

    // The next line that is not blank, from its first non-blank unit to its
    // end; `start` tells where the line itself starts. False at the end.
    bool nextContent(std::basic_string_view<Unit>& text, std::size_t& start) {
        std::size_t first = m_next;
        if (first < m_content.size() && isBlankSpace(m_content[first])) {
            first = skipBlankSpace(m_content, first);
        }
        if (first >= m_content.size()) {
            m_next = m_content.size();
            return false;
        }
        start = first;
        while (start > m_next && !isLineEnd(m_content[start - 1])) {
            --start;
        }
        const std::size_t end = m_lineEnds.next(first);
        text = m_content.substr(first, end - first);
        m_next = end + lineEndLength(end);
        return true;
    }

private:
    static bool isLineEnd(Unit c) { return c == Unit('\r') || c == Unit('\n'); }
    static bool isBlankSpace(Unit c) { return c == Unit(' ') || c == Unit('\t') || isLineEnd(c); }

    std::size_t lineEndLength(std::size_t end) const {
        if (end >= m_content.size()) {
            return 0;
        }
        const bool crLf = m_content[end] == Unit('\r') && end + 1 < m_content.size() &&
                          m_content[end + 1] == Unit('\n');
        return crLf ? 2 : 1;
    }

    std::basic_string_view<Unit> m_content;
    LineEndFinder<Unit> m_lineEnds;
    std::size_t m_next = 0;
};

}  // namespace navoket
