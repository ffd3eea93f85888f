/*
 * Makes a self-signed P-256 certificate authority and a server certificate it signs for the names
 * given. It then writes both certificates and the server's private key as PEM files into the
 * object's temporary folder. OpenSSL handles are held in unique_ptrs with their free functions, so
 * a failed check throws without leaking them. The authority is finished and signed first, because
 * the server's authority key identifier is taken from it. The files are written only after both
 * signatures succeed.
 */
#include "support/TestCertificates.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tovimar::test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Every OpenSSL failure becomes a runtime_error, which fails the test that asked for the
// certificates.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "no key");
    return key;
}

// The context names the issuer and the subject so that values such as "hash" and "keyid:always"
// can be worked out from their keys. X509_add_ext keeps its own copy, so the extension is freed
// here.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "bad extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, valid from an hour ago for a day.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
    Certificate certificate(X509_new(), &X509_free);
    check(certificate != nullptr, "no certificate");
    // The version value 2 means X.509 version 3, the first version that carries extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // A notBefore an hour back tolerates a clock that is a little behind; notAfter is 86400
    // seconds, a day, from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

void writePem(const fs::path& file, X509* certificate) {
    std::unique_ptr<FILE, decltype(&fclose)> out(fopen(file.c_str(), "w"), &fclose);
    check(out && PEM_write_X509(out.get(), certificate) == 1, "cannot write a certificate");
}

void writePem(const fs::path& file, EVP_PKEY* key) {
    std::unique_ptr<FILE, decltype(&fclose)> out(fopen(file.c_str(), "w"), &fclose);
    check(out && PEM_write_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write a key");
}

std::string alternativeNames(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) {
        in_addr address{};
        list += list.empty() ? "" : ",";
        list += (inet_pton(AF_INET, name.c_str(), &address) == 1 ? "IP:" : "DNS:") + name;
    }
    return list;
}

}  // namespace

TestCertificates::TestCertificates(const std::vector<std::string>& names) : dir_("tovimar-tls") {
    check(!names.empty(), "a server certificate needs a name");
    // No two certificates a test program makes share a serial number.
    static std::atomic<long> serial{1};

    Key authorityKey = newKey();
    Certificate authority = newCertificate(authorityKey.get(), "Tovimar Test Authority", serial++);
    // The issuer is set to the certificate's own subject, which makes the authority self-signed.
    X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server's "keyid:always" below needs this identifier on the issuer; without it that
    // extension cannot be made and check throws.
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign the authority");

    Key serverKey = newKey();
    // The first name becomes the common name; all the names, the first included, go into the
    // subject alternative names.
    Certificate server = newCertificate(serverKey.get(), names.front(), serial++);
    X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, alternativeNames(names));
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign the server's certificate");

    writePem(authorityFile(), authority.get());
    writePem(certificateFile(), server.get());
    writePem(keyFile(), serverKey.get());
}

}  // namespace tovimar::test
