/*
 * Splits a recipient list at ";" and "," into trimmed, non-empty addresses.
 */
#include "smtp/MailRecipients.h"

namespace navoket {

std::vector<Text> splitRecipients(const Text& list) {
    std::vector<Text> addresses;
    std::size_t start = 0;
    // The <= lets the piece after a trailing separator be read as an empty piece; start passes the
    // end only after the last piece.
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(";,", start);
        if (end == Text::npos) {
            end = list.size();
        }
        const std::size_t first = list.find_first_not_of(" \t", start);
        if (first != Text::npos && first < end) {
            const std::size_t last = list.find_last_not_of(" \t", end - 1);
            addresses.push_back(list.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return addresses;
}

}  // namespace navoket
