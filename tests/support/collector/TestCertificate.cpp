#include "tests/support/collector/TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace testsupport {
namespace {

bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

TestCertificate::TestCertificate(const std::string& subjectAltName)
{
    m_key = EVP_EC_gen("P-256");
    m_cert = X509_new();
    if (!m_key || !m_cert)
        return;
    X509_set_version(m_cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(m_cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(m_cert), 24 * 3600);
    X509_set_pubkey(m_cert, m_key);
    X509_NAME* name = X509_get_subject_name(m_cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("vantrel loopback collector"), -1, -1, 0);
    X509_set_issuer_name(m_cert, name);
    const bool ok = AddExtension(m_cert, NID_basic_constraints, "critical,CA:TRUE") &&
                    AddExtension(m_cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                    AddExtension(m_cert, NID_ext_key_usage, "serverAuth") &&
                    AddExtension(m_cert, NID_subject_key_identifier, "hash") &&
                    AddExtension(m_cert, NID_subject_alt_name, subjectAltName.c_str()) &&
                    X509_sign(m_cert, m_key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(m_cert);
        m_cert = nullptr;
    }
}

TestCertificate::~TestCertificate()
{
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
}

std::string TestCertificate::Pem() const
{
    if (!m_cert)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

} // namespace testsupport
