#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/Bytes.h"
#include "watch/PatrolTick.h"

namespace navoket {

// What one check of the service found.
struct ServiceTickReport {
    PatrolFinding finding = PatrolFinding::failed;
    Text digest;  // 32 lower-case hex digits when a block was fetched
    Text reason;  // failed: why, for the user (code page 936)
};

// The one place where the service meets the patrol's work: one tick against
// the stored baseline (never written), the change notice, once for each new
// distinct digest, and the tick in the history file. One ticker lives as long
// as the service, so that it remembers what it has mailed.
class ServiceTicker {
public:
    explicit ServiceTicker(std::filesystem::path historyFile);

    // Nothing when the thread's stop token was stopped during the tick: the
    // tick is then dropped whole (not recorded, not reported).
    std::optional<ServiceTickReport> tick(const Text& pageUrl, const Text& vessel);

    // The wait before mails still owed are tried again; nothing when none is.
    std::optional<std::chrono::seconds> owedMailRetryIn() const { return std::nullopt; }
    void retryOwedMail() {}

private:
    std::filesystem::path m_historyFile;
    Text m_notifiedDigest;
};

}  // namespace navoket
