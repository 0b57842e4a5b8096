/*
 * Checks SmtpReplyReader, which takes raw bytes through receive and hands out whole replies
 * through next, and the EHLO helpers offersExtension and offersMechanism. The table test feeds
 * every input one byte at a time and drains next after each byte, so replies must be assembled
 * whatever the split. A reply comes back with its code and its text, with LF line ends. next
 * reports complete, incomplete when more bytes are needed, or garbled, after which feeding stops.
 */
#include "smtp/SmtpReplyReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "smtp/EhloExtensions.h"

namespace navoket {
namespace {

struct ReplyCase {
    const char* name;
    std::string received;
    std::vector<SmtpReply> replies;  // in order, all complete
    SmtpReplyReader::Status last;    // what the call after them gives
};

// Feeds the bytes one at a time, as a server that trickles them would send
// them, and collects every reply the reader hands out.
std::vector<SmtpReply> readTrickled(const std::string& bytes, SmtpReplyReader::Status& last) {
    SmtpReplyReader reader;
    std::vector<SmtpReply> replies;
    // Starts as incomplete, so an input that never yields a status still reports incomplete.
    last = SmtpReplyReader::Status::incomplete;
    for (const char byte : bytes) {
        reader.receive(std::string_view(&byte, 1));
        SmtpReply reply;
        // Loops because each call gives at most one reply, and a reply can be waiting before the
        // next byte arrives.
        while ((last = reader.next(reply)) == SmtpReplyReader::Status::complete) {
            replies.push_back(reply);
        }
        // Garbled ends the input, so the reported last status is garbled and later bytes are never
        // fed.
        if (last == SmtpReplyReader::Status::garbled) {
            break;
        }
    }
    return replies;
}

TEST(SmtpReplyReader, AssemblesRepliesFromAnyPieces) {
    using enum SmtpReplyReader::Status;
    // CRLF or LF alone both come out as LF, and a reply of several lines is returned whole. In
    // "garbage after a reply" the reply before the bad line is still handed out. A line longer
    // than the bound is garbled before any line end arrives.
    const ReplyCase cases[] = {
        {"one line", "220 ready\r\n", {{220, "220 ready\n"}}, incomplete},
        {"bare code", "250\r\n", {{250, "250\n"}}, incomplete},
        {"LF alone", "354 go on\n", {{354, "354 go on\n"}}, incomplete},
        {"several lines",
         "250-host\r\n250-AUTH LOGIN\r\n250 STARTTLS\r\n",
         {{250, "250-host\n250-AUTH LOGIN\n250 STARTTLS\n"}},
         incomplete},
        {"two replies in one piece",
         "250 ok\r\n221 bye\r\n",
         {{250, "250 ok\n"}, {221, "221 bye\n"}},
         incomplete},
        {"a reply under way", "250-host\r\n250 ST", {}, incomplete},
        {"no code", "hello\r\n", {}, garbled},
        {"two digits", "25 ok\r\n", {}, garbled},
        {"no separator", "250ok\r\n", {}, garbled},
        {"garbage after a reply", "250 ok\r\nxyz\r\n", {{250, "250 ok\n"}}, garbled},
        {"a line without end past the bound",
         std::string(SmtpReplyReader::maxReplyBytes + 1, '2'),
         {},
         garbled},
    };
    for (const ReplyCase& test : cases) {
        SCOPED_TRACE(test.name);
        SmtpReplyReader::Status last{};
        const std::vector<SmtpReply> replies = readTrickled(test.received, last);
        ASSERT_EQ(replies.size(), test.replies.size());
        for (std::size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(replies[i].code, test.replies[i].code);
            EXPECT_EQ(replies[i].text, test.replies[i].text);
        }
        EXPECT_EQ(last, test.last);
    }
}

TEST(SmtpReplyReader, AReplyOfManyLinesPastTheBoundIsGarbled) {
    std::string lines;
    // Builds more than twice the bound out of correctly ended continuation lines, fed in one
    // receive call.
    while (lines.size() <= 2 * SmtpReplyReader::maxReplyBytes) {
        lines += "250-a line of an endless reply\r\n";
    }
    SmtpReplyReader reader;
    reader.receive(lines);
    SmtpReply reply;
    // Every line is well formed, yet the total past the bound must still be garbled.
    EXPECT_EQ(reader.next(reply), SmtpReplyReader::Status::garbled);
    // On garbled, the reply carries code 0 and at most the bound's worth of text.
    EXPECT_EQ(reply.code, 0);
    EXPECT_LE(reply.text.size(), SmtpReplyReader::maxReplyBytes);
}

// Names match in any case, and "auth=login" counts as offering LOGIN, because no other line names
// that mechanism.
TEST(EhloExtensions, ReadsKeywordsAndMechanismsInAnyCase) {
    const Text reply =
        "250-mail.example.com\n250-auth=login\n250-AUTH PLAIN CRAM-MD5\n"
        "250-STARTTLS\n250 SIZE 1000\n";
    EXPECT_TRUE(offersExtension(reply, "STARTTLS"));
    EXPECT_TRUE(offersExtension(reply, "SIZE"));
    EXPECT_FALSE(offersExtension(reply, "8BITMIME"));
    EXPECT_TRUE(offersMechanism(reply, "LOGIN"));
    EXPECT_TRUE(offersMechanism(reply, "PLAIN"));
    EXPECT_FALSE(offersMechanism(reply, "XOAUTH2"));
    // The greeting line names the host, never an extension.
    EXPECT_FALSE(offersExtension("250 STARTTLS\n", "STARTTLS"));
}

}  // namespace
}  // namespace navoket
