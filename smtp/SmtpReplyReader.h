#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Bytes.h"

namespace navoket {

// One reply of an SMTP server (RFC 5321 section 4.2): the code of its last
// line and all its lines. Code 0 stands for no usable reply: silence past the
// bound, a closed or broken connection, or lines that are not a reply.
struct SmtpReply {
    int code = 0;
    Text text;  // every line of the reply, each ended by LF
};

// Assembles replies out of the bytes a server sends, in whatever pieces they
// arrive. A reply is one or more lines "NNN-text" ended by a line "NNN text"
// or a bare "NNN"; lines end in LF, with or without CR before it.
class SmtpReplyReader {
public:
    // More than this in one reply is hostile: nothing in SMTP comes near it.
    static constexpr std::size_t maxReplyBytes = 64 * 1024;

    enum class Status {
        complete,    // a reply was taken out of the received bytes
        incomplete,  // its end has not arrived yet
        garbled,     // a line that is no reply line, or a reply too long
    };

    void receive(std::string_view bytes) { m_pending.append(bytes); }
    // Takes the next whole reply. The lines of a reply not ended yet are
    // kept, so the next call goes on with it. Garbled gives code 0 with the
    // lines taken before the fault; the stream is then out of step and the
    // reader must be cleared.
    Status next(SmtpReply& reply);
    void clear();
    // Received bytes that no reply has taken yet.
    bool hasUnread() const { return !m_pending.empty() || !m_partial.text.empty(); }

private:
    Bytes m_pending;      // bytes behind the last line taken
    SmtpReply m_partial;  // the lines of the reply under way
};

}  // namespace navoket
