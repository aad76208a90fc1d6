#pragma once
// Randomizer: curves of level length and difficulty over the level index, in single
// precision. The level flow takes its bottle counts from the level layouts; these
// curves serve tuning (see TestRandom).
class Randomizer {
public:
    static float GetSpeedMultiplier(float x);
    static float GetSpawnInterval(float x);
    // Bottles in level lvl: lvl + 1 up to level 4, then two growing, wavy curves.
    static int GetBottleLenght(int lvl);
    static float GetDiff(float x);
};
