/*
 * Reads one address with a single GET through libcurl and reports the body, or the reason it
 * failed. readHttpFile takes an easy handle and configures it so that the write and progress
 * callbacks share one ReadState, then runs it through runCurlTransfer. The callbacks stop libcurl
 * by returning short or nonzero and set a flag saying why. failureOf then maps libcurl's result
 * code, together with those flags, to an HttpReadFailure.
 */
#include "web/HttpFileReader.h"

#include <curl/curl.h>

#include <algorithm>

#include "net/TestTrust.h"
#include "web/CurlHandle.h"
#include "web/CurlTransfer.h"

namespace navoket {
namespace {

// What one read learns while libcurl calls back.
struct ReadState {
    const HttpReadOptions& options;
    HttpReadResult& result;
    CURL* handle = nullptr;
    // Set by the callbacks and read by failureOf, because libcurl's result code alone cannot tell
    // these reasons apart.
    bool tooLarge = false;
    bool statusRefused = false;
    bool sinkRefused = false;
    bool cancelled = false;
};

bool isSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

// Returning fewer bytes than given makes libcurl stop with CURLE_WRITE_ERROR;
// the flags say which of our reasons it was.
std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<ReadState*>(user);
    const std::size_t length = size * count;
    // The status is read at every chunk, so a non-2xx reply is refused at its first body byte,
    // before any of it reaches the sink or the result.
    if (state.options.requireSuccessStatus) {
        long status = 0;
        curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &status);
        if (!isSuccessStatus(status)) {
            state.statusRefused = true;
            return 0;
        }
    }
    // Compares against the room left instead of adding, so the sum cannot wrap. With maxBytes
    // 65536 and 65000 received, a 600-byte chunk exceeds the 536 left and is refused whole.
    if (length > state.options.maxBytes -
                     std::min<std::uint64_t>(state.result.received, state.options.maxBytes)) {
        state.tooLarge = true;
        return 0;
    }
    state.result.received += length;
    if (state.options.sink) {
        if (!state.options.sink(std::string_view(data, length))) {
            state.sinkRefused = true;
            return 0;
        }
    } else {
        state.result.body.append(data, length);
    }
    return length;
}

int reportProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto& state = *static_cast<ReadState*>(user);
    // Negative counts are raised to 0 before the callback sees them. A false from it makes libcurl
    // end with CURLE_ABORTED_BY_CALLBACK.
    if (state.options.progress &&
        !state.options.progress(static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0)),
                                static_cast<std::uint64_t>(std::max<curl_off_t>(expected, 0)))) {
        state.cancelled = true;
        return 1;
    }
    return 0;
}

bool startsWithHttps(const Text& url) {
    constexpr std::string_view scheme = "https:";
    return url.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char wanted, char given) {
               return wanted == (given >= 'A' && given <= 'Z' ? given - 'A' + 'a' : given);
           });
}

// Every option on purpose, the implicit ones included: libcurl sends
// "Host" and "Accept: */*" and no User-Agent; no compression is asked for, so
// the body arrives as the server stored it.
void configure(CURL* handle, const Text& url, const HttpReadOptions& options, ReadState& state) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A read that began encrypted never continues in plain text (RFC 9110
    // §15.4 leaves following a redirect to the client).
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                     startsWithHttps(url) ? "https" : "http,https");
    // With maxRedirects 0, a redirect reply is not followed and its own body is returned.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::filesystem::path extraCa = extraCaFileForTesting();
    // A test CA file replaces libcurl's default CA file, and the CA directory is cleared.
    if (!extraCa.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, extraCa.c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    // Time-outs through signals would not work off the main thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Raised to at least 1 ms, since 0 would hand libcurl its own default connect bound.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(options.connectTimeout.count(), 1)));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(options.totalTimeout.count(), 0)));
    // Rounded up to whole seconds, with at least 1: 1500 ms gives 2 s, and 0 gives 1 s. Less than
    // one byte per second for that long ends the read.
    const auto stallSeconds =
        std::max<std::int64_t>((options.stallTimeout.count() + 999) / 1000, 1);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds));
    // Refused at once when the announced length is already too long.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    // The transfer-info callback is only called while progress reporting is switched on.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

// tooLarge is checked before statusRefused and sinkRefused, since all three come back as
// CURLE_WRITE_ERROR from receiveBody. A reply without body bytes never reaches receiveBody, so
// CURLE_OK checks the status again: an empty 404 still fails with errorStatus when only success is
// accepted.
HttpReadFailure failureOf(CURLcode code, const ReadState& state) {
    switch (code) {
        case CURLE_OK:
            return state.options.requireSuccessStatus && !isSuccessStatus(state.result.status)
                       ? HttpReadFailure::errorStatus
                       : HttpReadFailure::none;
        case CURLE_WRITE_ERROR:
            if (state.tooLarge) {
                return HttpReadFailure::tooLarge;
            }
            if (state.statusRefused) {
                return HttpReadFailure::errorStatus;
            }
            return state.sinkRefused ? HttpReadFailure::sinkFailed
                                     : HttpReadFailure::transferFailed;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpReadFailure::tooLarge;
        case CURLE_ABORTED_BY_CALLBACK:
            // An abort without the flag was not asked for by the progress callback.
            return state.cancelled ? HttpReadFailure::cancelled : HttpReadFailure::transferFailed;
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpReadFailure::unreachable;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpReadFailure::timedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpReadFailure::protocolRefused;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
            return HttpReadFailure::tlsFailure;
        default:
            return HttpReadFailure::transferFailed;
    }
}

}  // namespace

HttpReadResult readHttpFile(const Text& url, const HttpReadOptions& options) {
    HttpReadResult result;
    CurlHandle easy;
    if (!easy.valid()) {
        result.failure = HttpReadFailure::transferFailed;
        return result;
    }
    ReadState state{options, result, easy.get()};
    configure(easy.get(), url, options, state);
    // Watches the thread's stop token, so that closing the window that waits
    // ends the read at once.
    const CurlTransferEnd end = runCurlTransfer(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    // A requested stop is reported as cancelled, whatever code libcurl gave.
    result.failure = end.cancelled ? HttpReadFailure::cancelled : failureOf(end.code, state);
    // Any partial body is dropped; bytes already handed to a sink stay delivered.
    if (result.failure != HttpReadFailure::none) {
        result.body.clear();
    }
    return result;
}

// Uses the default options, so a reply over 64 KiB gives no bytes.
Bytes httpFileBytes(const Text& url) {
    return readHttpFile(url).body;
}

}  // namespace navoket
