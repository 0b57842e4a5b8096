#pragma once

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "tests/support/PeerProcess.h"

namespace navoket::test {

// The one account the mail tests' SMTP server accepts, and where mails go.
inline const Text account = "navoket@example.test";
inline const Text password = "secret";
inline const Text recipient = "watch@example.test";
// The account and the password as AUTH LOGIN sends them.
inline const Text accountBase64 = "bmF2b2tldEBleGFtcGxlLnRlc3Q=";
inline const Text passwordBase64 = "c2VjcmV0";

// This machine's name, as EHLO and HELO send it.
inline std::string localHostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// Milliseconds since a point of the steady clock.
inline long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// smtp_server.py (aiosmtpd, no TLS) that takes mail only after a login with
// that account; where holds the options placing it (a listen address, a port).
inline std::vector<std::string> accountServer(const std::vector<std::string>& where = {}) {
    std::vector<std::string> options = where;
    options.insert(options.end(), {"--user", account, "--password", password, "--auth-required"});
    return PeerProcess::pythonScript("smtp_server.py", options);
}

}  // namespace navoket::test
