#include "web/CurlHandle.h"

#include <openssl/ssl.h>

#include <memory>
#include <mutex>

namespace navoket {

namespace {

// Every easy handle of the program is made here, so this one guard keeps two
// threads from running curl_global_init at once, which libcurl does not allow.
// OpenSSL is initialised first without its error-text tables (over half a
// megabyte that stays resident): nothing of the program shows OpenSSL's error
// texts, and its configuration is loaded as libcurl would load it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS,
                         nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// A handle whose owner has gone, reset to libcurl's defaults, kept for the
// thread's next transfer: making and freeing a handle for every transfer costs
// more than a small exchange on loopback. A reset keeps no option, header list
// or callback of the transfer before; what it does keep (TLS sessions, for
// connections made with the very same TLS settings) the Windows stacks keep
// process-wide too.
thread_local std::unique_ptr<CURL, EasyCleanup> spareHandle;

}  // namespace

CurlHandle::CurlHandle() {
    initialiseCurlOnce();
    m_handle = spareHandle ? spareHandle.release() : curl_easy_init();
}

CurlHandle::~CurlHandle() {
    if (m_handle != nullptr) {
        // The reset comes first: the handle points at the list freed below.
        curl_easy_reset(m_handle);
        if (spareHandle) {
            curl_easy_cleanup(m_handle);
        } else {
            spareHandle.reset(m_handle);
        }
    }
    curl_slist_free_all(m_headers);
}

bool CurlHandle::appendHeader(const std::string& line) {
    // curl_slist_append walks the whole list to its end; a one-entry list
    // linked on behind the last entry does not.
    curl_slist* entry = curl_slist_append(nullptr, line.c_str());
    if (entry == nullptr) {
        return false;
    }
    if (m_lastHeader == nullptr) {
        m_headers = entry;
    } else {
        m_lastHeader->next = entry;
    }
    m_lastHeader = entry;
    return true;
}

bool CurlHandle::applyHeaders() {
    return m_handle != nullptr &&
           curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK;
}

}  // namespace navoket
