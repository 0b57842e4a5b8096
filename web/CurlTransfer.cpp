#include "web/CurlTransfer.h"

#include <algorithm>
#include <memory>
#include <stop_token>

#include "platform/StopToken.h"

namespace navoket {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A bound on every single wait, so that a missed wake-up can never hold a
// transfer for longer than this.
constexpr std::chrono::milliseconds longestWait{1000};

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

// One multi handle per thread, made at its first transfer and kept until the
// thread ends: making one per transfer (hash tables, the wake-up socket pair)
// costs more than a small exchange on loopback. Transfers run one at a time
// on a thread, so it never holds more than one easy handle.
CURLM* threadMultiHandle() {
    thread_local const MultiHandle multi(curl_multi_init());
    return multi.get();
}

// Keeps the easy handle on the multi handle while it lives; taking it off
// closes a transfer that is still under way.
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy)
        : m_multi(multi),
          m_easy(easy),
          m_attached(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
    ~Attachment() {
        if (m_attached) {
            curl_multi_remove_handle(m_multi, m_easy);
        }
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    bool attached() const { return m_attached; }

private:
    CURLM* m_multi;
    CURL* m_easy;
    bool m_attached;
};

CURLcode finishedCode(CURLM* multi, CURL* easy) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            return message->data.result;
        }
    }
    return CURLE_RECV_ERROR;
}

int waitMilliseconds(std::optional<SteadyClock::time_point> wakeBy) {
    auto wait = longestWait;
    if (wakeBy) {
        const auto until =
            std::chrono::ceil<std::chrono::milliseconds>(*wakeBy - SteadyClock::now());
        wait = std::clamp(until, std::chrono::milliseconds(0), longestWait);
    }
    return static_cast<int>(wait.count());
}

}  // namespace

CurlTransferEnd runCurlTransfer(CURL* easy, const CurlTransferWatch& watch) {
    CurlTransferEnd end;
    const std::stop_token stop = currentStopToken();
    CURLM* const multi = threadMultiHandle();
    if (multi == nullptr) {
        end.code = CURLE_OUT_OF_MEMORY;
        return end;
    }
    // Nothing of a transfer outlives it on the shared handle: no connection
    // to reuse, no name lookup to remember.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    const Attachment attachment(multi, easy);
    if (!attachment.attached()) {
        end.code = CURLE_OUT_OF_MEMORY;
        return end;
    }
    // Runs on the thread that requests the stop; curl_multi_wakeup is safe there.
    const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    for (;;) {
        if (stop.stop_requested()) {
            end.cancelled = true;
            return end;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            end.code = CURLE_OUT_OF_MEMORY;
            return end;
        }
        if (running == 0) {
            end.code = finishedCode(multi, easy);
            return end;
        }
        std::optional<SteadyClock::time_point> wakeBy;
        if (watch) {
            wakeBy = watch();
            if (!wakeBy) {
                end.endedByWatch = true;
                return end;
            }
        }
        curl_multi_poll(multi, nullptr, 0, waitMilliseconds(wakeBy), nullptr);
    }
}

}  // namespace navoket
