#pragma once
// The save file's primitives: DES-CBC with PKCS#7 padding, PBKDF2-HMAC-SHA1 and secure
// random bytes. Two back ends produce the same bytes: OpenSSL 3 (DES from its legacy
// provider; the desktop build) and Nettle (the browser build, where OpenSSL's provider
// modules cannot be loaded). Each is compiled when its library is found; Default() is
// OpenSSL when present.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

class SaveCipher {
public:
    static constexpr size_t BLOCK = 8; // DES block, key and IV size

    virtual ~SaveCipher() = default;
    virtual const char* name() const = 0;

    // False with the reason when the back end cannot work (a missing provider).
    virtual bool Ready(std::string& error) const = 0;
    virtual bool RandomBytes(unsigned char* out, size_t size, std::string& error) = 0;
    virtual bool DeriveKey(std::string_view password, const unsigned char* salt, size_t saltSize, int iterations,
                           unsigned char* key, size_t keySize, std::string& error) = 0;
    // One DES-CBC-PKCS#7 pass over `in`, appended to `out`; a decryption whose padding
    // is wrong fails with "bad padding: ..." and appends nothing.
    virtual bool Run(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                     size_t inSize, std::vector<unsigned char>& out, std::string& error) = 0;

    // Overwrites secrets in a way the optimiser keeps.
    static void Cleanse(void* data, size_t size);

    static SaveCipher& Default();
    // The back ends built into this program (nullptr when not).
    static SaveCipher* OpenSsl();
    static SaveCipher* Nettle();
};

} // namespace Pz
