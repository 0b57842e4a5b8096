/*
 * Tests the message builder and dot stuffing with no network: buildMailMessage turns a MailMessage
 * into header and body bytes, and the helpers here take those bytes apart again. headerLines
 * splits on CR LF up to the empty line, subjectLines picks out the Subject header with its folded
 * lines, base64Decoded reverses the transfer encoding, and wholeCharacters checks that a piece of
 * code page 936 ends between characters. With these, the tests check encoded word sizes, folding
 * before spaces, control bytes kept out of the headers, 76-character base64 lines, and a
 * well-formed multipart/alternative body.
 */
#include "smtp/MailMessage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "smtp/SmtpConnection.h"

namespace navoket {
namespace {

// Stops at the first empty line, which ends the headers, or when no CR LF remains; a last line
// without CR LF is dropped.
std::vector<std::string> headerLines(const Bytes& message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = message.find("\r\n", start);
        // end == start is the empty line after the last header.
        if (end == Bytes::npos || end == start) {
            return lines;
        }
        lines.push_back(message.substr(start, end - start));
        start = end + 2;
    }
}

// The Subject header's lines, the first one with its name.
std::vector<std::string> subjectLines(const Bytes& message) {
    std::vector<std::string> lines;
    for (const std::string& line : headerLines(message)) {
        // headerLines never yields an empty line, so line[0] exists. A line starting with a space
        // continues the header above it, but counts only once the Subject line has been found.
        const bool continues = !lines.empty() && line[0] == ' ';
        if (line.rfind("Subject:", 0) == 0 || continues) {
            lines.push_back(line);
        } else if (!lines.empty()) {
            break;
        }
    }
    return lines;
}

// Stops at the first character outside the alphabet, so '=' padding ends it, and bits short of a
// whole byte are dropped. "SGVsbG8=" gives 7 characters, or 42 bits, which make 5 bytes "Hello"
// with 2 bits left over.
std::string base64Decoded(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos) {
            break;
        }
        // group keeps shifting left; unsigned wrap-around does no harm, because only the low bits
        // read by group >> bits & 0xff matter.
        group = group << 6 | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xff);
        }
    }
    return bytes;
}

// True when the bytes end on a character boundary of code page 936.
bool wholeCharacters(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A byte at 0x80 or above starts a two-byte character. If one starts on the last byte, at
        // overshoots by one and the result is false: for "x\xba", at goes to 1, then 3, and 3 !=
        // 2.
        at += static_cast<unsigned char>(bytes[at]) >= 0x80 ? 2 : 1;
    }
    return at == bytes.size();
}

// Fixes the sender, one recipient and "host", so only the subject and body vary.
Bytes build(const Text& subject, const Text& body = "b") {
    return buildMailMessage(MailMessage{"from@example.test", {"to@example.test"}, subject, body},
                            "host");
}

TEST(DotStuffingTest, DoublesEveryLeadingDot) {
    // The last row has a dot at a line start with no line break after it, and it is still doubled;
    // the dot inside "b.c" is not at a line start and stays single.
    const std::vector<std::pair<Bytes, Bytes>> rows = {
        {"", ""},
        {".\r\n", "..\r\n"},
        {".a\r\nb.c\r\n..\r\n", "..a\r\nb.c\r\n...\r\n"},
        {"a\r\n.", "a\r\n.."},
    };
    for (const auto& [message, stuffed] : rows) {
        SCOPED_TRACE(message);
        EXPECT_EQ(dotStuffed(message), stuffed);
    }
}

TEST(MailMessageTest, NonAsciiSubjectIsSplitIntoWholeCharacterWords) {
    const Text seagull = "\xba\xa3\xc5\xb8\xba\xc5";
    Text oddStart = "a";
    Text evenStart;
    for (int i = 0; i < 30; ++i) {
        oddStart += seagull + "a";
        evenStart += seagull;
    }
    // The four subjects are one word, thirty words each after an ASCII byte, thirty words back to
    // back, and one that ends on a lone lead byte.
    for (const Text& subject : {seagull, oddStart, evenStart, Text("x") + seagull + "\xba"}) {
        SCOPED_TRACE(subject);
        Text decoded;
        for (const std::string& line : subjectLines(build(subject))) {
            // 76 is the encoded-word line limit of RFC 2047.
            EXPECT_LE(line.size(), 76u) << line;
            std::smatch word;
            ASSERT_TRUE(std::regex_match(
                line, word, std::regex("(?:Subject:)? (=\\?gb2312\\?B\\?([A-Za-z0-9+/=]+)\\?=)")))
                << line;
            // word[1] is the whole encoded word, which RFC 2047 caps at 75 characters.
            EXPECT_LE(word[1].length(), 75);
            const std::string piece = base64Decoded(word[2]);
            // Only pieces before the last must end on a character boundary; the last may end on
            // the lone lead byte of the fourth subject.
            if (decoded.size() + piece.size() < subject.size()) {
                EXPECT_TRUE(wholeCharacters(piece)) << line;
            }
            decoded += piece;
        }
        EXPECT_EQ(decoded, subject);
    }
}

TEST(MailMessageTest, LongAsciiSubjectIsFoldedBeforeSpaces) {
    Text words;
    for (int i = 0; i < 40; ++i) {
        // Forty words with trailing spaces make 270 characters (ten of 6 and thirty of 7), far
        // more than one line, so the header must fold.
        words += "word" + std::to_string(i) + " ";
    }
    const std::vector<std::string> lines = subjectLines(build(words));
    ASSERT_GT(lines.size(), 1u);
    std::string unfolded;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 78u) << line;
        // No line may consist only of spaces.
        EXPECT_NE(line.find_first_not_of(' '), std::string::npos);
        unfolded += line;
    }
    // Folding only inserts CR LF before a space, so joining the lines gives the subject back
    // exactly.
    EXPECT_EQ(unfolded, "Subject: " + words);

    // A word too long for any header line is sent as encoded words instead.
    const Text endless(1200, 'x');
    for (const std::string& line : subjectLines(build(endless))) {
        EXPECT_LE(line.size(), 76u);
    }
}

TEST(MailMessageTest, ControlCharactersStayOutOfTheHeaders) {
    // The length 11 keeps the embedded NUL. The literal is split after \x7f so that "e" is not
    // read as one more hex digit.
    const Text subject = std::string(
        "a\rb\nc\0d\x7f"
        "e\tf",
        11);
    const Bytes message = build(subject);
    // Takes the headers up to and including the CR LF of the last header line.
    const std::string headers = message.substr(0, message.find("\r\n\r\n") + 2);
    for (std::size_t at = 0; at < headers.size(); ++at) {
        const auto byte = static_cast<unsigned char>(headers[at]);
        if (byte == '\r') {
            EXPECT_EQ(headers[at + 1], '\n');
        } else if (byte == '\n') {
            EXPECT_EQ(headers[at - 1], '\r');
        } else {
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << at;
        }
    }
    // Each of CR, LF, NUL, DEL and tab becomes one space.
    EXPECT_NE(headers.find("Subject: a b c d e f\r\n"), std::string::npos);
}

TEST(MailMessageTest, BodyIsBase64InLinesOf76) {
    // 1000 bytes of 0xc4 are not ASCII, which selects gb2312. They encode to 1336 base64
    // characters, which fill 18 lines of at most 76.
    const Text body(1000, '\xc4');
    const Bytes message = build("s", body);
    const std::size_t start = message.find("\r\n\r\n") + 4;
    std::string encoded;
    std::size_t at = start;
    while (at < message.size()) {
        const std::size_t end = message.find("\r\n", at);
        ASSERT_NE(end, Bytes::npos);
        EXPECT_LE(end - at, 76u);
        encoded += message.substr(at, end - at);
        at = end + 2;
    }
    EXPECT_EQ(base64Decoded(encoded), body);
    EXPECT_NE(message.find("charset=gb2312\r\n"), Bytes::npos);
}

// Without an HTML part the message keeps its one text/plain part: the same
// header lines in the same order, the body right after them.
TEST(MailMessageTest, WithoutHtmlTheMessageHasItsOnePlainPart) {
    const Bytes message = build("Report", "Hello");
    const std::vector<std::string> lines = headerLines(message);
    // Exactly eight header lines, in this order, with no multipart header.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "From: from@example.test");
    EXPECT_EQ(lines[1], "To: to@example.test");
    EXPECT_EQ(lines[2], "Subject: Report");
    EXPECT_EQ(lines[3].rfind("Date: ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Message-ID: <", 0), 0u);
    EXPECT_EQ(lines[5], "MIME-Version: 1.0");
    EXPECT_EQ(lines[6], "Content-Type: text/plain; charset=us-ascii");
    EXPECT_EQ(lines[7], "Content-Transfer-Encoding: base64");
    // "Hello" is SGVsbG8= in base64, followed by one CR LF.
    EXPECT_EQ(message.substr(message.find("\r\n\r\n") + 4), "SGVsbG8=\r\n");
}

TEST(MailMessageTest, SeveralRecipientsShareOneToHeader) {
    const Bytes message = buildMailMessage(
        MailMessage{"from@example.test", {"a@x.test", "b@x.test"}, "s", "b"}, "host");
    // The leading CR LF makes the match start at the beginning of a header line.
    EXPECT_NE(message.find("\r\nTo: a@x.test, b@x.test\r\n"), Bytes::npos);
}

// With an HTML part: multipart/alternative (RFC 2046 section 5.1.4), the
// plain part first, each part in base64, a boundary found in neither.
TEST(MailMessageTest, AnHtmlPartMakesItMultipartAlternative) {
    const Text plain = "\xc4\xe3\xba\xc3 plain";
    const Text html = "<table><tr><td>\xba\xa3</td></tr></table>" + std::string(300, 'x');
    const Bytes message = buildMailMessage(
        MailMessage{"from@example.test", {"to@example.test"}, "s", plain, html}, "host");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        message, found,
        std::regex("\r\nContent-Type: multipart/alternative; boundary=\"([^\"]+)\"\r\n\r\n")));
    const std::string boundary = found[1];
    const std::size_t bodyStart = message.find("\r\n\r\n") + 4;
    const std::string body = message.substr(bodyStart);
    const std::string delimiter = "--" + boundary + "\r\n";
    ASSERT_EQ(body.rfind(delimiter, 0), 0u);
    // The close delimiter is "--" + boundary + "--\r\n", six characters longer than the boundary.
    EXPECT_EQ(body.substr(body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
    // The search for the second delimiter starts after the first one; where it begins, the plain
    // part ends.
    const std::size_t second = body.find(delimiter, delimiter.size());
    ASSERT_NE(second, std::string::npos);
    const std::pair<std::string, std::string> parts[] = {
        {body.substr(delimiter.size(), second - delimiter.size()), plain},
        {body.substr(second + delimiter.size(),
                     body.size() - boundary.size() - 6 - second - delimiter.size()),
         html}};
    const char* const types[] = {"text/plain; charset=gb2312", "text/html; charset=gb2312"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(types[i]);
        const std::string& part = parts[i].first;
        EXPECT_EQ(part.rfind(std::string("Content-Type: ") + types[i] +
                                 "\r\nContent-Transfer-Encoding: base64\r\n\r\n",
                             0),
                  0u);
        std::string encoded;
        for (std::size_t at = part.find("\r\n\r\n") + 4; at < part.size();) {
            const std::size_t end = part.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - at, 76u);
            encoded += part.substr(at, end - at);
            at = end + 2;
        }
        EXPECT_EQ(base64Decoded(encoded), parts[i].second);
        // The boundary must not occur inside either part, or a reader would split the part there.
        EXPECT_EQ(part.find(boundary), std::string::npos);
    }
}

}  // namespace
}  // namespace navoket
