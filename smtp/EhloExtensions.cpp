/*
 * Answers whether a server's EHLO reply offers an extension keyword or a SASL mechanism. Each
 * check rebuilds the reply's keyword lines: they are upper-cased, and the greeting line and each
 * four-character code prefix are dropped. The lines are then compared with the argument exactly as
 * it is given, so only an upper-case keyword or mechanism can match.
 */
#include "smtp/EhloExtensions.h"

#include <vector>

namespace navoket {
namespace {

Text upperAscii(Text text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The keywords of the EHLO reply's lines after the first (RFC 5321 section
// 4.1.1.1): "250-AUTH LOGIN PLAIN" gives "AUTH LOGIN PLAIN", upper-cased.
std::vector<Text> ehloKeywordLines(const Text& ehloReply) {
    const Text reply = upperAscii(ehloReply);
    std::vector<Text> lines;
    std::size_t lineStart = reply.find('\n');
    while (lineStart != Text::npos && lineStart + 1 < reply.size()) {
        ++lineStart;
        const std::size_t lineEnd = reply.find('\n', lineStart);
        const Text line = reply.substr(lineStart, lineEnd - lineStart);
        // A line of four characters or fewer, such as "250-", carries no keyword and is skipped.
        if (line.size() > 4) {
            lines.push_back(line.substr(4));
        }
        lineStart = lineEnd;
    }
    return lines;
}

}  // namespace

bool offersExtension(const Text& ehloReply, const Text& keyword) {
    for (const Text& line : ehloKeywordLines(ehloReply)) {
        // A match needs the whole line, or the keyword followed by a space, so "SIZE" does not
        // match "SIZEX".
        if (line == keyword || line.rfind(keyword + " ", 0) == 0) {
            return true;
        }
    }
    return false;
}

bool offersMechanism(const Text& ehloReply, const Text& mechanism) {
    for (const Text& line : ehloKeywordLines(ehloReply)) {
        if (line.size() < 5 || line.compare(0, 4, "AUTH") != 0 ||
            (line[4] != ' ' && line[4] != '=')) {
            continue;
        }
        // Spaces around both sides match only whole names: "AUTH=LOGIN" gives " LOGIN ", which
        // holds " LOGIN " but not " LOG ".
        if ((" " + line.substr(5) + " ").find(" " + mechanism + " ") != Text::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace navoket
