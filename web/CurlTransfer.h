#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <optional>

namespace navoket {

// How a transfer run by runCurlTransfer ended.
struct CurlTransferEnd {
    CURLcode code = CURLE_OK;   // libcurl's result when it ended the transfer itself
    bool cancelled = false;     // the thread's stop token was requested
    bool endedByWatch = false;  // the watch asked to end it
};

// Looked at between the waits of a transfer: the moment by which it wants to
// be asked again, or nothing to end the transfer at once.
using CurlTransferWatch = std::function<std::optional<std::chrono::steady_clock::time_point>()>;

// Runs one prepared easy handle to its end on the calling thread's multi
// handle. The wait for the network wakes as soon as the calling thread's stop
// token (currentStopToken()) is requested, so a stop ends the transfer within
// milliseconds, not at libcurl's next progress call. The connection is closed
// when the transfer ends and host names are looked up afresh every time (the
// handle is set so). The handle can be asked for its info afterwards.
CurlTransferEnd runCurlTransfer(CURL* easy, const CurlTransferWatch& watch = {});

}  // namespace navoket
