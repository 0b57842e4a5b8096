/*
 * Splits received bytes into lines and gathers them into replies. next moves one LF-ended line at
 * a time from m_pending into m_partial, until a line whose fourth character is a space, or that is
 * three digits alone, ends the reply. Both the bytes still waiting and the reply under way count
 * toward maxReplyBytes. A server that never sends LF, or never ends a reply, is therefore cut off
 * as garbled instead of growing the buffers without end.
 */
#include "smtp/SmtpReplyReader.h"

namespace navoket {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "250-..." continues a reply, "250 ..." or a bare "250" ends it.
bool isReplyLine(const Text& line) {
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

bool endsReply(const Text& line) {
    // Called only after isReplyLine has passed, so line[3] exists whenever the size is not 3.
    return line.size() == 3 || line[3] == ' ';
}

int replyCode(const Text& line) {
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

SmtpReplyReader::Status SmtpReplyReader::next(SmtpReply& reply) {
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        if (end == Bytes::npos) {
            if (m_partial.text.size() + m_pending.size() > maxReplyBytes) {
                reply = SmtpReply{0, m_partial.text};
                return Status::garbled;
            }
            return Status::incomplete;
        }
        Text line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The 1 is the LF appended to each kept line, so the stored text itself stays within
        // maxReplyBytes.
        if (!isReplyLine(line) || m_partial.text.size() + line.size() + 1 > maxReplyBytes) {
            reply = SmtpReply{0, m_partial.text};
            return Status::garbled;
        }
        m_partial.text += line;
        m_partial.text += '\n';
        if (endsReply(line)) {
            m_partial.code = replyCode(line);
            reply = std::move(m_partial);
            m_partial = SmtpReply{};
            return Status::complete;
        }
    }
}

void SmtpReplyReader::clear() {
    m_pending.clear();
    m_partial = SmtpReply{};
}

}  // namespace navoket
