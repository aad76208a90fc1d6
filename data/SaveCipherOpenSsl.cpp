// The save cipher on OpenSSL 3 (the desktop build).
#ifdef VANTREL_CIPHER_OPENSSL
#include "data/SaveCipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>

namespace Pz {
namespace {

// Takes the oldest queued OpenSSL error as text and empties the queue.
std::string OpenSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "no detail";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// DES lives in OpenSSL 3's legacy provider. A private library context keeps that
// provider out of the rest of the process.
class OpenSslCipher final : public SaveCipher {
public:
    OpenSslCipher()
    {
        m_ctx = OSSL_LIB_CTX_new();
        if (!m_ctx) {
            m_error = "cannot create an OpenSSL library context: " + OpenSslError();
            return;
        }
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        if (!m_legacy) {
            m_error = "the OpenSSL legacy provider, which holds DES-CBC, is not available (" + OpenSslError() +
                      "); install it or point OPENSSL_MODULES at the folder holding legacy.so";
            return;
        }
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        if (!m_default) {
            m_error = "the OpenSSL default provider is not available: " + OpenSslError();
            return;
        }
        m_cipher = EVP_CIPHER_fetch(m_ctx, "DES-CBC", nullptr);
        if (!m_cipher) {
            m_error = "DES-CBC cannot be fetched from the OpenSSL legacy provider: " + OpenSslError();
            return;
        }
        m_kdf = EVP_KDF_fetch(m_ctx, "PBKDF2", nullptr);
        if (!m_kdf) {
            m_error = "PBKDF2 cannot be fetched from the OpenSSL default provider: " + OpenSslError();
            EVP_CIPHER_free(m_cipher);
            m_cipher = nullptr;
        }
    }

    ~OpenSslCipher() override
    {
        EVP_KDF_free(m_kdf);
        EVP_CIPHER_free(m_cipher);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_ctx);
    }

    OpenSslCipher(const OpenSslCipher&) = delete;
    OpenSslCipher& operator=(const OpenSslCipher&) = delete;

    const char* name() const override { return "OpenSSL"; }

    bool Ready(std::string& error) const override
    {
        if (m_cipher && m_kdf)
            return true;
        error = m_error;
        return false;
    }

    bool RandomBytes(unsigned char* out, size_t size, std::string& error) override
    {
        if (RAND_bytes_ex(m_ctx, out, size, 0) == 1)
            return true;
        error = "no secure random bytes: " + OpenSslError();
        return false;
    }

    bool DeriveKey(std::string_view password, const unsigned char* salt, size_t saltSize, int iterations,
                   unsigned char* key, size_t keySize, std::string& error) override
    {
        EVP_KDF_CTX* kctx = EVP_KDF_CTX_new(m_kdf);
        if (!kctx) {
            error = "cannot create the PBKDF2 context: " + OpenSslError();
            return false;
        }
        unsigned int iter = static_cast<unsigned int>(iterations);
        int pkcs5 = 1; // the old format's 5 iterations and 8-byte salt are below SP 800-132's floor
        char digest[] = "SHA1";
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.data()),
                                              password.size()),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(salt), saltSize),
            OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
            OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
            OSSL_PARAM_construct_end(),
        };
        const bool ok = EVP_KDF_derive(kctx, key, keySize, params) == 1;
        EVP_KDF_CTX_free(kctx);
        if (!ok)
            error = "PBKDF2 failed: " + OpenSslError();
        return ok;
    }

    bool Run(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in, size_t inSize,
             std::vector<unsigned char>& out, std::string& error) override
    {
        if (inSize > size_t(INT_MAX) - BLOCK) { // EVP's lengths are int
            error = "the text is too large";
            return false;
        }
        EVP_CIPHER_CTX* cctx = EVP_CIPHER_CTX_new();
        if (!cctx) {
            error = "cannot create the cipher context: " + OpenSslError();
            return false;
        }
        const size_t start = out.size();
        out.resize(start + inSize + BLOCK);
        int written = 0;
        int finalWritten = 0;
        bool ok = EVP_CipherInit_ex2(cctx, m_cipher, key, iv, encrypt ? 1 : 0, nullptr) == 1 &&
                  EVP_CipherUpdate(cctx, out.data() + start, &written, in, static_cast<int>(inSize)) == 1;
        if (!ok) {
            error = std::string(encrypt ? "encryption" : "decryption") + " failed: " + OpenSslError();
        } else if (EVP_CipherFinal_ex(cctx, out.data() + start + written, &finalWritten) != 1) {
            ok = false;
            error = encrypt ? "encryption failed: " + OpenSslError()
                            : "bad padding: wrong pass phrase or damaged data (" + OpenSslError() + ")";
        }
        EVP_CIPHER_CTX_free(cctx);
        if (!ok)
            Cleanse(out.data() + start, out.size() - start);
        out.resize(ok ? start + written + finalWritten : start);
        return ok;
    }

private:
    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
    EVP_KDF* m_kdf = nullptr;
    std::string m_error;
};

} // namespace

SaveCipher* SaveCipher::OpenSsl()
{
    static OpenSslCipher cipher;
    return &cipher;
}

} // namespace Pz
#endif
