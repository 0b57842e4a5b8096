// The SMTP reply reader over any bytes a server might send, in any pieces:
// the replies do not depend on how the bytes were cut, each reply is whole
// lines of the form "NNN-" ... "NNN " whose last line gives the code, and no
// reply outgrows the bound. The EHLO keyword readers run on every reply.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "smtp/EhloExtensions.h"
#include "smtp/SmtpReplyReader.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

struct Reading {
    std::vector<SmtpReply> replies;
    SmtpReplyReader::Status last = SmtpReplyReader::Status::incomplete;
};

Reading readInPieces(const std::string& bytes, std::size_t pieceSize) {
    SmtpReplyReader reader;
    Reading reading;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        reader.receive(std::string_view(bytes).substr(at, pieceSize));
        SmtpReply reply;
        while ((reading.last = reader.next(reply)) == SmtpReplyReader::Status::complete) {
            reading.replies.push_back(reply);
        }
        if (reading.last == SmtpReplyReader::Status::garbled) {
            break;
        }
    }
    return reading;
}

void checkReply(const SmtpReply& reply) {
    FUZZ_CHECK(!reply.text.empty() && reply.text.back() == '\n');
    FUZZ_CHECK(reply.text.size() <= SmtpReplyReader::maxReplyBytes);
    const std::size_t lastLine = reply.text.find_last_of('\n', reply.text.size() - 2);
    const std::string last = reply.text.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    FUZZ_CHECK(last.size() >= 4 && (last[3] == ' ' || last[3] == '\n'));
    FUZZ_CHECK(reply.code == std::stoi(last.substr(0, 3)));
    if (offersMechanism(reply.text, "LOGIN")) {
        std::string upper = reply.text;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
        FUZZ_CHECK(upper.find("LOGIN") != std::string::npos);
    }
    offersExtension(reply.text, "STARTTLS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t pieceSize = 1 + input.byte() % 16;
    const std::string bytes = input.rest();

    const Reading whole = readInPieces(bytes, std::max<std::size_t>(bytes.size(), 1));
    const Reading pieces = readInPieces(bytes, pieceSize);
    FUZZ_CHECK(whole.last == pieces.last);
    FUZZ_CHECK(whole.replies.size() == pieces.replies.size());
    for (std::size_t i = 0; i < whole.replies.size(); ++i) {
        FUZZ_CHECK(whole.replies[i].code == pieces.replies[i].code);
        FUZZ_CHECK(whole.replies[i].text == pieces.replies[i].text);
        checkReply(whole.replies[i]);
    }
    return 0;
}
