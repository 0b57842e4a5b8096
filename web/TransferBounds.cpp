/*
 * Keeps the process-wide bounds as three atomic millisecond counts seeded from TransferBounds'
 * defaults. Any thread may read or set them. Each count is atomic on its own, so a read racing a
 * set can mix old and new counts.
 */
#include "web/TransferBounds.h"

#include <algorithm>
#include <atomic>

namespace navoket {
namespace {

using std::chrono::milliseconds;

std::atomic<long long> connectMilliseconds{TransferBounds().connect.count()};
std::atomic<long long> idleMilliseconds{TransferBounds().idle.count()};
std::atomic<long long> totalMilliseconds{TransferBounds().total.count()};

}  // namespace

TransferBounds processTransferBounds() {
    return {milliseconds(connectMilliseconds.load()), milliseconds(idleMilliseconds.load()),
            milliseconds(totalMilliseconds.load())};
}

void setProcessTransferBounds(TransferBounds bounds) {
    connectMilliseconds = bounds.connect.count();
    idleMilliseconds = bounds.idle.count();
    totalMilliseconds = bounds.total.count();
}

TransferBounds boundsWithTotal(milliseconds connect, milliseconds idle) {
    // With connect 100000, idle 50000 and a process total of 120000, the total becomes 150000.
    return {connect, idle, std::max(processTransferBounds().total, connect + idle)};
}

}  // namespace navoket
