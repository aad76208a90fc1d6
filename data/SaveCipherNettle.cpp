// The save cipher on Nettle (the browser build; the desktop build checks it against
// OpenSSL byte for byte).
#ifdef VANTREL_CIPHER_NETTLE
#include "data/SaveCipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <unistd.h>

namespace Pz {
namespace {

class NettleCipher final : public SaveCipher {
public:
    const char* name() const override { return "Nettle"; }

    bool Ready(std::string&) const override { return true; }

    bool RandomBytes(unsigned char* out, size_t size, std::string& error) override
    {
        // getentropy: the kernel's pool natively, crypto.getRandomValues in a browser;
        // at most 256 bytes per call.
        for (size_t done = 0; done < size;) {
            const size_t n = size - done < 256 ? size - done : 256;
            if (getentropy(out + done, n) != 0) {
                error = "no secure random bytes (getentropy failed)";
                return false;
            }
            done += n;
        }
        return true;
    }

    bool DeriveKey(std::string_view password, const unsigned char* salt, size_t saltSize, int iterations,
                   unsigned char* key, size_t keySize, std::string& error) override
    {
        if (iterations < 1) {
            error = "PBKDF2 failed: no iterations";
            return false;
        }
        pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()),
                         static_cast<unsigned>(iterations), saltSize, salt, keySize, key);
        return true;
    }

    bool Run(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in, size_t inSize,
             std::vector<unsigned char>& out, std::string& error) override
    {
        des_ctx ctx;
        // A weak key is used as OpenSSL uses it (no check there either); parity is ignored.
        (void)des_set_key(&ctx, key);
        unsigned char chain[BLOCK];
        std::copy(iv, iv + BLOCK, chain);
        const size_t start = out.size();
        bool ok = true;
        if (encrypt) {
            const size_t pad = BLOCK - inSize % BLOCK; // PKCS#7: 1..8 bytes of value pad
            std::vector<unsigned char> padded(in, in + inSize);
            padded.insert(padded.end(), pad, static_cast<unsigned char>(pad));
            out.resize(start + padded.size());
            cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), BLOCK, chain, padded.size(),
                        out.data() + start, padded.data());
            Cleanse(padded.data(), padded.size());
        } else if (inSize == 0 || inSize % BLOCK != 0) {
            ok = false;
            error = "decryption failed: the data is not whole blocks";
        } else {
            out.resize(start + inSize);
            cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), BLOCK, chain, inSize,
                        out.data() + start, in);
            const unsigned pad = out.back();
            ok = pad >= 1 && pad <= BLOCK;
            for (size_t i = 0; ok && i < pad; ++i)
                ok = out[out.size() - 1 - i] == pad;
            if (ok) {
                out.resize(out.size() - pad);
            } else {
                error = "bad padding: wrong pass phrase or damaged data";
                Cleanse(out.data() + start, out.size() - start);
                out.resize(start);
            }
        }
        Cleanse(&ctx, sizeof ctx);
        return ok;
    }
};

} // namespace

SaveCipher* SaveCipher::Nettle()
{
    static NettleCipher cipher;
    return &cipher;
}

} // namespace Pz
#endif
