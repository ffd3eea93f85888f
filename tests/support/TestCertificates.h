#pragma once
// Certificates made at test time with OpenSSL, for loopback servers that speak
// TLS: a certificate authority of the test's own and a server certificate it
// signed for the names asked for, written as PEM files into a folder of the
// object's own. No key is kept in the checkout.

#include <string>
#include <vector>

#include "support/TempFiles.h"

namespace tovimar::test {

class TestCertificates {
public:
    // A fresh authority, and a server certificate for `names` (IPv4 addresses
    // as addresses, anything else as a host name).
    explicit TestCertificates(const std::vector<std::string>& names = {"127.0.0.1", "localhost"});
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // The authority's certificate: what a client trusts to accept the server.
    fs::path authorityFile() const { return dir_ / "authority.pem"; }
    // The server's certificate and private key.
    fs::path certificateFile() const { return dir_ / "server.pem"; }
    fs::path keyFile() const { return dir_ / "server-key.pem"; }

private:
    TempDir dir_;
};

}  // namespace tovimar::test
