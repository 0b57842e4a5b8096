#pragma once

#include <string>
#include <vector>

#include "net/TestTrust.h"
#include "tests/support/TestAuthority.h"

namespace navoket::test {

// The authority of this test program, made once.
inline const TestAuthority& testAuthority() {
    static const TestAuthority authority;
    return authority;
}

// A certificate of the test authority for a loopback server: localhost and
// 127.0.0.1, and more names when asked.
inline TestAuthority::Issued serverCertificate(const std::string& label,
                                               std::vector<std::string> extraNames = {}) {
    std::vector<std::string> names{"DNS:localhost", "IP:127.0.0.1"};
    names.insert(names.end(), extraNames.begin(), extraNames.end());
    return testAuthority().issue({label, names});
}

// The peers' options for a TLS side with that certificate.
inline std::vector<std::string> certificateOptions(const TestAuthority::Issued& issued) {
    return {"--cert", issued.certificate.string(), "--key", issued.key.string()};
}

// While it lives, TLS connections of this process trust the test authority
// in place of the system's store.
class TrustTestAuthority {
public:
    TrustTestAuthority() { setExtraCaFileForTesting(testAuthority().caFile()); }
    ~TrustTestAuthority() { setExtraCaFileForTesting({}); }
    TrustTestAuthority(const TrustTestAuthority&) = delete;
    TrustTestAuthority& operator=(const TrustTestAuthority&) = delete;
};

}  // namespace navoket::test
