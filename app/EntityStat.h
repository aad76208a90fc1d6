#pragma once
// A bounded value: a minimum, a maximum and a current value kept between them by every
// arithmetic operation.

class EntityStat {
public:
    float m_fMinValue = 0.0f;
    float m_fMaxValue = 0.0f;
    float m_fCurrValue = 0.0f;

    EntityStat() = default;
    EntityStat(float fMin, float fMax, float fCurr);

    void Init(float fMin, float fMax, float fCurr);
    // current = maximum x fPercent (not clamped).
    void Reset(float fPercent);
    // current within [minimum, maximum]; the minimum wins when the two cross.
    void Clamp();
    // Minimum, maximum and current rounded down to whole numbers.
    void FloorValue();
    void Add(float v);   // clamped
    void Minus(float v); // clamped

    bool IsReachMax() const;
    // At the minimum and not above 0, so a stat resting at a positive minimum is not "empty".
    bool IsReachMin() const;
    // Uniform in [minimum, maximum], from the engine's random source.
    float RandomValue() const;
};

// Sums minimum, maximum and current value.
EntityStat operator+(const EntityStat& a, const EntityStat& b);
