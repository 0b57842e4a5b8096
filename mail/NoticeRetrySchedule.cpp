/*
 * Gives the wait before retrying a notice, growing per failed attempt along a fixed table.
 */
#include "mail/NoticeRetrySchedule.h"

#include <algorithm>
#include <array>

namespace navoket {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

constexpr std::array<seconds, 7> delays = {seconds(30), minutes(1),  minutes(2), minutes(4),
                                           minutes(8),  minutes(16), minutes(30)};

}  // namespace

std::chrono::seconds NoticeRetrySchedule::delayAfterFailure() {
    // The count is read before it increments, so the first failure takes index 0, 30 seconds. From
    // the seventh failure on, the index clamps to the last entry, 30 minutes.
    const auto index = static_cast<std::size_t>(m_failedAttempts++);
    return delays[std::min(index, delays.size() - 1)];
}

}  // namespace navoket
