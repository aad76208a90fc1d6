/*
 * Computes tuning curves from the argument alone, with no state and no randomness, so the same
 * input gives the same result.
 */
#include "data/Randomizer.h"

#include <algorithm>
#include <cmath>

float Randomizer::GetSpeedMultiplier(float x) { return x; }

float Randomizer::GetSpawnInterval(float x)
{
    // A power of a negative base has no real value: x below 0 reads as 0.
    const float t = std::max(0.0f, 2.0f * x);
    // With t at least 0 the divisor never falls below 1; x = 0 gives 8 / 2 = 4.
    return 8.0f / (std::sin(t) + std::pow(t, 1.2f) + 2.0f);
}

int Randomizer::GetBottleLenght(int lvl)
{
    if (lvl < 5)
        return lvl + 1;
    // Level 5: x is about 14.29, and 1.70 + 5 + 0.99 = 7.69 is cut to 7.
    const float x = static_cast<float>(lvl) / 0.35f;
    if (lvl < 19)
        return static_cast<int>(std::pow(x, 0.2f) + 5.0f + std::sin(x));
    return static_cast<int>(std::pow(x, 0.35f) + 7.0f + std::sin(x));
}

float Randomizer::GetDiff(float x)
{
    const float t = std::max(0.0f, x / 0.75f);
    return (std::pow(t, 0.75f) + 10.0f + 2.5f * std::sin(t)) / 65.0f;
}
