#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"

namespace navoket::fuzz {

// The pieces of text between separators; an empty piece after a final
// separator is none.
inline std::vector<Text> piecesBetween(const Text& text, std::string_view separator) {
    std::vector<Text> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != Text::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    if (from < text.size()) {
        pieces.push_back(text.substr(from));
    }
    return pieces;
}

}  // namespace navoket::fuzz
