/*
 * Draws random numbers from four 32-bit words of state shared by the whole program. InitState
 * fills them from a seed, and everything drawn goes through NextU32, which steps them, so the
 * order of calls decides what each caller gets.
 */
#include "engine/core/Random.h"

namespace eng {
namespace {
// xoshiro128** seeded through splitmix64.
uint32_t g_s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
} // namespace

void Random::InitState(uint64_t seed)
{
    const uint64_t a = SplitMix(seed);
    const uint64_t b = SplitMix(seed);
    g_s[0] = static_cast<uint32_t>(a);
    g_s[1] = static_cast<uint32_t>(a >> 32);
    g_s[2] = static_cast<uint32_t>(b);
    // The forced low bit keeps the state from being all zero, which would yield zeros for ever.
    g_s[3] = static_cast<uint32_t>(b >> 32) | 1u;
}

uint32_t Random::NextU32()
{
    const uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
    const uint32_t t = g_s[1] << 9;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = Rotl(g_s[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // The high 32 bits of the product scale the draw: Range(10, 16) has span 6, and a draw of
    // 0x80000000 gives 3, hence 13.
    return static_cast<int>(minInclusive + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float Random::Value()
{
    // 24 random bits over 2^24 - 1 so that both ends are reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive)
{
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace eng
