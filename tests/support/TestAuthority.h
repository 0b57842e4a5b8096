#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace navoket::test {

// A certificate authority made at test time in a temporary folder of its
// own, removed when the object goes: its certificate for the trust file, and
// server certificates (with keys) for the loopback peers.
class TestAuthority {
public:
    TestAuthority();
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    bool ready() const { return !m_caFile.empty(); }
    const std::filesystem::path& caFile() const { return m_caFile; }

    struct Issued {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };
    struct Request {
        std::string label;               // names the files
        std::vector<std::string> names;  // "DNS:localhost", "IP:127.0.0.1", ...
        long validFromSeconds = -3600;   // from now; negative is in the past
        long validToSeconds = 86400;
        bool selfSigned = false;  // signed by its own key, not the authority's
    };
    // Empty paths when OpenSSL could not make it.
    Issued issue(const Request& request) const;

private:
    struct Keys;
    std::filesystem::path m_folder;
    std::filesystem::path m_caFile;
    std::filesystem::path m_caKeyFile;
};

}  // namespace navoket::test
