// The save cipher's two back ends (OpenSSL on the desktop, Nettle in the browser) must
// give the same bytes: a save written by one is read by the other.
#include "data/SaveCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Pz::SaveCipher;

namespace {

using Bytes = std::vector<unsigned char>;

struct Pair {
    SaveCipher* openssl = SaveCipher::OpenSsl();
    SaveCipher* nettle = SaveCipher::Nettle();
    bool Both() const
    {
        std::string error;
        return openssl && nettle && openssl->Ready(error) && nettle->Ready(error);
    }
};

Bytes Pass(SaveCipher& c, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in, bool& ok, std::string& error)
{
    Bytes out;
    ok = c.Run(encrypt, key.data(), iv.data(), in.data(), in.size(), out, error);
    return out;
}

} // namespace

TEST(SaveCipherBackEnds, DeriveTheSameKeys)
{
    Pair p;
    if (!p.Both())
        GTEST_SKIP() << "this build has one back end only";
    const struct {
        std::string password;
        Bytes salt;
        int iterations;
    } cases[] = {
        {"pass", {1, 2, 3, 4, 5, 6, 7, 8}, 5},
        {"a much longer pass phrase than one SHA-1 block of sixty-four bytes, to be hashed first", {0, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"\xc3\xa9t\xc3\xa9", {255, 254, 253, 252, 251, 250, 249, 248}, 1},
        {"x", {9, 9, 9, 9, 9, 9, 9, 9}, 1000},
    };
    for (const auto& c : cases) {
        Bytes a(8), b(8);
        std::string error;
        ASSERT_TRUE(p.openssl->DeriveKey(c.password, c.salt.data(), c.salt.size(), c.iterations, a.data(), a.size(), error)) << error;
        ASSERT_TRUE(p.nettle->DeriveKey(c.password, c.salt.data(), c.salt.size(), c.iterations, b.data(), b.size(), error)) << error;
        EXPECT_EQ(a, b) << c.password;
    }
}

TEST(SaveCipherBackEnds, EncipherToTheSameBytesAndReadEachOther)
{
    Pair p;
    if (!p.Both())
        GTEST_SKIP() << "this build has one back end only";
    const Bytes key = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
    const Bytes iv = {1, 2, 3, 4, 5, 6, 7, 8};
    // Every padding length, and more than one block.
    for (size_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u}) {
        Bytes plain(size);
        for (size_t i = 0; i < size; ++i)
            plain[i] = static_cast<unsigned char>(i * 37 + 11);
        bool ok = false;
        std::string error;
        const Bytes a = Pass(*p.openssl, true, key, iv, plain, ok, error);
        ASSERT_TRUE(ok) << error;
        const Bytes b = Pass(*p.nettle, true, key, iv, plain, ok, error);
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(a, b) << size << " bytes";
        EXPECT_EQ(Pass(*p.nettle, false, key, iv, a, ok, error), plain);
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(Pass(*p.openssl, false, key, iv, b, ok, error), plain);
        EXPECT_TRUE(ok) << error;
    }
}

TEST(SaveCipherBackEnds, BothRefuseBadPaddingAndGiveNothing)
{
    Pair p;
    if (!p.Both())
        GTEST_SKIP() << "this build has one back end only";
    const Bytes key = {1, 1, 1, 1, 1, 1, 1, 1};
    const Bytes wrongKey = {2, 2, 2, 2, 2, 2, 2, 2};
    const Bytes iv(8, 0);
    bool ok = false;
    std::string error;
    const Bytes cipher = Pass(*p.openssl, true, key, iv, Bytes(20, 'a'), ok, error);
    ASSERT_TRUE(ok);
    for (SaveCipher* c : {p.openssl, p.nettle}) {
        // This wrong key happens to fail the padding check, as most do.
        const Bytes out = Pass(*c, false, wrongKey, iv, cipher, ok, error);
        EXPECT_FALSE(ok) << c->name();
        EXPECT_TRUE(out.empty()) << c->name();
        EXPECT_NE(error.find("bad padding"), std::string::npos) << c->name() << ": " << error;
    }
}

TEST(SaveCipherBackEnds, RandomBytesDiffer)
{
    for (SaveCipher* c : {SaveCipher::OpenSsl(), SaveCipher::Nettle()}) {
        if (!c)
            continue;
        Bytes a(300), b(300); // more than one getentropy call
        std::string error;
        ASSERT_TRUE(c->RandomBytes(a.data(), a.size(), error)) << error;
        ASSERT_TRUE(c->RandomBytes(b.data(), b.size(), error)) << error;
        EXPECT_NE(a, b) << c->name();
    }
}
