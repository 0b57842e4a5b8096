/*
 * Computes the lowercase hexadecimal MD5 of a byte string through OpenSSL's EVP interface. The
 * algorithm is fetched once per process, while each call makes and frees its own digest context;
 * any OpenSSL failure yields an empty text.
 */
#include "platform/Md5.h"

#include <openssl/evp.h>

#include <memory>

namespace navoket {
namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

struct DigestDeleter {
    void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};

// Fetched once: an implicit fetch on every digest costs more than hashing a
// block of a few kilobytes.
const EVP_MD* md5Algorithm() {
    // Function-local static initialisation runs once even across threads; if the fetch fails, the
    // null pointer is kept and every later call returns empty.
    static const std::unique_ptr<EVP_MD, DigestDeleter> algorithm(
        EVP_MD_fetch(nullptr, "MD5", nullptr));
    return algorithm.get();
}

}  // namespace

Text md5Hex(const Bytes& bytes) {
    const DigestContext context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* algorithm = md5Algorithm();
    if (!context || algorithm == nullptr ||
        EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return Text();
    }
    static constexpr char hexDigits[] = "0123456789abcdef";
    Text hex;
    hex.reserve(2 * length);
    for (unsigned int at = 0; at < length; ++at) {
        // Each byte gives two digits, high nibble first: 0xA7 becomes "a7", so MD5's 16 bytes give
        // 32 characters.
        hex += hexDigits[digest[at] >> 4];
        hex += hexDigits[digest[at] & 0x0F];
    }
    return hex;
}

}  // namespace navoket
