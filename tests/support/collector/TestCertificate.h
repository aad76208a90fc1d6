#pragma once
// A self-signed TLS certificate made at test time (EC P-256, valid one day), for a
// loopback server: its subject names either 127.0.0.1 or another host, and its PEM
// file is what the client under test trusts.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace testsupport {

class TestCertificate {
public:
    // subjectAltName: "IP:127.0.0.1" or "DNS:other.invalid".
    explicit TestCertificate(const std::string& subjectAltName);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    bool valid() const { return m_cert && m_key; }
    X509* cert() const { return m_cert; }
    EVP_PKEY* key() const { return m_key; }
    std::string Pem() const;

private:
    X509* m_cert = nullptr;
    EVP_PKEY* m_key = nullptr;
};

} // namespace testsupport
