/*
 * Keeps one thread_local stop token per thread; ScopedStopToken swaps its token in and restores
 * the earlier one on destruction, so nested scopes unwind in order.
 */
#include "platform/StopToken.h"

#include <utility>

namespace navoket {
namespace {

std::stop_token& threadStopToken() {
    thread_local std::stop_token token;
    return token;
}

}  // namespace

std::stop_token currentStopToken() {
    return threadStopToken();
}

ScopedStopToken::ScopedStopToken(std::stop_token token)
    : m_previous(std::exchange(threadStopToken(), std::move(token))) {}

ScopedStopToken::~ScopedStopToken() {
    threadStopToken() = std::move(m_previous);
}

}  // namespace navoket
