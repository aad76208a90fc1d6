#pragma once
// The engine's seeded random source. Same seed, same sequence on every platform
// (no std distributions, whose results differ between standard libraries).
#include <cstdint>

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();
    static uint32_t NextU32();
};

} // namespace eng
