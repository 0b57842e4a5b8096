/*
 * Builds a throwaway certificate authority with OpenSSL and issues server certificates from it.
 * The constructor makes a private temporary folder, generates a P-256 key and a self-signed
 * authority certificate valid from one day ago to two days ahead, and writes both as PEM. issue()
 * reads the authority's key and certificate back from those files on every call, makes a fresh key
 * and a certificate for the request, and writes both next to the authority's files. The destructor
 * removes the whole folder, including every issued file.
 */
#include "tests/support/TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>

namespace navoket::test {
namespace {

// Deleters let unique_ptr free OpenSSL objects and close files on every return path, including the
// early failure returns.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;
using File = std::unique_ptr<FILE, FileCloser>;

// Serials start at 1001 and go up by one per certificate, so certificates made in one process
// never share a serial.
long serialNumber() {
    static long next = 1000;
    return ++next;
}

// Returns false when OpenSSL cannot parse the configuration string or add the extension. The
// issuer is passed as context so that values such as "hash" can be worked out. X509_add_ext stores
// its own copy, so the local extension is freed in both cases.
bool addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A version 3 certificate for the key, signed by the issuer's key; names
// "DNS:…" and "IP:…" go into subjectAltName (RFC 5280 section 4.2.1.6).
Certificate makeCertificate(EVP_PKEY* key, const std::string& commonName,
                            const std::vector<std::string>& names, long from, long to, X509* issuer,
                            EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new());
    X509* made = certificate.get();
    // The version field counts from zero, so 2 means an X.509 version 3 certificate, which
    // extensions require.
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), serialNumber());
    // from and to are offsets from now in seconds. The authority passes -86400 and 172800, so it
    // is valid from one day ago to two days ahead.
    X509_gmtime_adj(X509_getm_notBefore(made), from);
    X509_gmtime_adj(X509_getm_notAfter(made), to);
    X509_set_pubkey(made, key);
    X509_NAME* subject = X509_get_subject_name(made);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // With no issuer, the certificate names and signs itself, which makes it self-signed.
    X509_set_issuer_name(made, issuer != nullptr ? X509_get_subject_name(issuer) : subject);
    X509* signer = issuer != nullptr ? issuer : made;
    // An empty names list selects the authority profile: CA:TRUE and certificate signing, with no
    // serverAuth and no subjectAltName. Any non-empty list gives a server certificate.
    const bool authority = names.empty();
    bool ok = addExtension(made, signer, NID_basic_constraints,
                           authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    ok = ok &&
         addExtension(made, signer, NID_key_usage,
                      authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    ok = ok && addExtension(made, signer, NID_subject_key_identifier, "hash");
    std::string altNames;
    for (const std::string& name : names) {
        altNames += (altNames.empty() ? "" : ",") + name;
    }
    if (!authority) {
        ok = ok && addExtension(made, signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(made, signer, NID_subject_alt_name, altNames);
    }
    // The certificate is signed by the issuer's key when one is given, or else by its own key. A
    // failed extension or signature returns null, and the unique_ptr frees the half-built
    // certificate.
    if (!ok || X509_sign(made, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return certificate;
}

bool writeCertificate(const std::filesystem::path& path, X509* certificate) {
    // Returns false when the file cannot be opened for writing. The file is closed when the
    // function returns.
    const File file(std::fopen(path.c_str(), "wb"));
    return file && PEM_write_X509(file.get(), certificate) == 1;
}

bool writeKey(const std::filesystem::path& path, EVP_PKEY* key) {
    const File file(std::fopen(path.c_str(), "wb"));
    return file &&
           PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

// An empty Key comes back when the file is missing or is not a PEM key. This includes the empty
// path left by a failed constructor.
Key readKey(const std::filesystem::path& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    return Key(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

Certificate readCertificate(const std::filesystem::path& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    return Certificate(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

}  // namespace

TestAuthority::TestAuthority() {
    // mkdtemp fills in the XXXXXX in place. On failure, m_folder stays empty, so ready() is false
    // and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "navoket-mail-ca-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    m_folder = pattern;
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate = key ? makeCertificate(key.get(), "Navoket Test Authority", {},
                                                          -86400, 86400 * 2, nullptr, nullptr)
                                        : nullptr;
    // m_caFile is set only after both files were written, so ready() implies that issue() can read
    // both back.
    if (certificate && writeCertificate(m_folder / "ca.pem", certificate.get()) &&
        writeKey(m_folder / "ca-key.pem", key.get())) {
        m_caFile = m_folder / "ca.pem";
        m_caKeyFile = m_folder / "ca-key.pem";
    }
}

TestAuthority::~TestAuthority() {
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

TestAuthority::Issued TestAuthority::issue(const Request& request) const {
    const Key key(EVP_EC_gen("P-256"));
    // Only paths are kept in the object, so each call reloads the authority's key and certificate
    // from disk.
    const Key caKey = readKey(m_caKeyFile);
    const Certificate ca = readCertificate(m_caFile);
    if (!key || !caKey || !ca) {
        return {};
    }
    // selfSigned passes no issuer, so the new key signs itself. The names still decide the
    // profile, so a request with no names would come out as an authority certificate.
    const Certificate certificate = makeCertificate(
        key.get(), request.label, request.names, request.validFromSeconds, request.validToSeconds,
        request.selfSigned ? nullptr : ca.get(), request.selfSigned ? nullptr : caKey.get());
    // Files are named after the label, so a second request with the same label overwrites the
    // first one's files.
    Issued issued{m_folder / (request.label + ".pem"), m_folder / (request.label + "-key.pem")};
    // Any failure returns empty paths, even though a certificate file may already have been
    // written.
    if (!certificate || !writeCertificate(issued.certificate, certificate.get()) ||
        !writeKey(issued.key, key.get())) {
        return {};
    }
    return issued;
}

}  // namespace navoket::test
