#pragma once
// Frame time, as the engine's loop sets it at the start of every frame.
namespace eng {

struct Time {
    static inline float deltaTime = 0.0f;         // scaled, capped at MAX_DELTA
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    static inline float timeScale = 1.0f;         // 0 pauses scaled time and fixed steps
    static inline float time = 0.0f;              // scaled seconds since start
    static inline float unscaledTime = 0.0f;
    static inline float fixedTime = 0.0f;
    static inline float realtimeSinceStartup = 0.0f;
    static inline int frameCount = 0;
    static inline int targetFrameRate = -1;       // -1: platform default
    static inline bool inFixedStep = false;       // deltaTime reads fixedDeltaTime inside fixed steps

    static constexpr float MAX_DELTA = 1.0f / 3.0f;
    static constexpr int MAX_FIXED_STEPS = 8;

    static void Reset()
    {
        deltaTime = unscaledDeltaTime = time = unscaledTime = fixedTime = realtimeSinceStartup = 0.0f;
        fixedDeltaTime = 0.02f;
        timeScale = 1.0f;
        frameCount = 0;
        targetFrameRate = -1;
        inFixedStep = false;
    }
};

} // namespace eng
