#pragma once

#include <chrono>

namespace navoket {

// The time bounds of one request: connecting (name lookup, TCP, proxy and TLS
// handshakes), silence once the request is under way, and the whole request
// from its first connection to the end of its last reply, redirects included.
struct TransferBounds {
    std::chrono::milliseconds connect{60000};
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds total{120000};
};

// The process-wide bounds: WinINet's 60 s to connect and 30 s of silence, and
// two minutes for the whole request, so that a site that sends one byte just
// before each silence bound runs out still ends.
TransferBounds processTransferBounds();
void setProcessTransferBounds(TransferBounds bounds);

// Bounds whose total is never shorter than the process-wide total nor than
// one full connect and one full silence wait.
TransferBounds boundsWithTotal(std::chrono::milliseconds connect, std::chrono::milliseconds idle);

}  // namespace navoket
