#include "data/SaveCipher.h"

namespace Pz {

void SaveCipher::Cleanse(void* data, size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--)
        *p++ = 0;
}

SaveCipher& SaveCipher::Default()
{
    if (SaveCipher* c = OpenSsl())
        return *c;
    return *Nettle(); // the build links at least one (data/CMakeLists.txt)
}

#ifndef VANTREL_CIPHER_OPENSSL
SaveCipher* SaveCipher::OpenSsl() { return nullptr; }
#endif
#ifndef VANTREL_CIPHER_NETTLE
SaveCipher* SaveCipher::Nettle() { return nullptr; }
#endif

} // namespace Pz
