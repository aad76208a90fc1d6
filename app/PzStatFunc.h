#pragma once
// Weighted random choice among results whose weights move with the time since each was
// last drawn and with the number of draws since then, so that a result grows more (or
// less) likely the longer it has not come up.
#include "engine/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Pz {

enum class STAT_TYPE : int32_t { STAT_NORMAL = 0, STAT_TIME = 1, STAT_TEST = 2, STAT_COMBO = 3 };
enum class STAT_FUNC : int32_t { FUNC_LINEAR = 0, FUNC_SMOOTH = 1, FUNC_INV_COS = 2, FUNC_SIN = 3 };

template <class T>
struct StatResult {
    T m_value{};
    float m_fWeight = 1.0f;        // right after the result was drawn
    float m_fWeightEnd = 1.0f;     // the weight it moves to
    float m_fMinTime = 0.0f;       // time window of the move, 10 units a second
    float m_fMaxTime = 0.0f;
    int m_nMinTest = 0;            // draw window of the move
    int m_nMaxTest = 0;
    bool m_bInvalidResult = false; // takes no part (weight 0)

    void Set(T value, float fWeight, float fWeightEnd, float fMinTime, float fMaxTime, int nMinTest, int nMaxTest)
    {
        m_value = std::move(value);
        m_fWeight = fWeight;
        m_fWeightEnd = fWeightEnd;
        m_fMinTime = fMinTime;
        m_fMaxTime = fMaxTime;
        m_nMinTest = nMinTest;
        m_nMaxTest = nMaxTest;
    }
};

// The clock of the draw timestamps, in ticks of 100 ns. Monotonic by default, so a change
// of the wall clock never makes a result look drawn in the future; tests install their own.
struct StatClock {
    using Source = std::function<int64_t()>;
    static int64_t Now();
    static void SetSource(Source source); // an empty source restores the default
};

// w moved towards wEnd by the interpolation function at t; `unchanged` for a function id
// outside the enumeration.
float StatInterpolate(STAT_FUNC func, float w, float wEnd, float t, float unchanged);

// Draws with r = (sum of the positive weights) x u, walking the weights in order and
// subtracting each; the first positive weight at which r <= 0 is picked. Weights that are
// not positive take no part. When rounding leaves r just above 0 at the end, the last
// positive weight is picked. -1 when no weight is positive.
int StatPickWeighted(const float* weights, size_t count, float u);

template <class T>
class StatFunc {
public:
    STAT_TYPE m_nType = STAT_TYPE::STAT_NORMAL;
    STAT_FUNC m_nTimeInterpolation = STAT_FUNC::FUNC_LINEAR;
    STAT_FUNC m_nStepsInterpolation = STAT_FUNC::FUNC_LINEAR;

    void SetType(STAT_TYPE type) { m_nType = type; }
    void SetTimeInterpolationFunction(STAT_FUNC func) { m_nTimeInterpolation = func; }
    void SetStepsInterpolationFunction(STAT_FUNC func) { m_nStepsInterpolation = func; }

    // Appends res as if it had just been drawn.
    void AddResult(const StatResult<T>& res)
    {
        m_results.push_back(res);
        m_ts.push_back(StatClock::Now());
        m_sc.push_back(0);
    }

    void Clear()
    {
        m_results.clear();
        m_ts.clear();
        m_sc.clear();
    }

    int GetResultCount() const { return static_cast<int>(m_results.size()); }

    // nullptr when out of range; valid until results are added or cleared.
    const StatResult<T>* GetResult(int nIndex) const
    {
        return InRange(nIndex) ? &m_results[static_cast<size_t>(nIndex)] : nullptr;
    }
    StatResult<T>* GetResult(int nIndex)
    {
        return InRange(nIndex) ? &m_results[static_cast<size_t>(nIndex)] : nullptr;
    }

    // The weight the result would have in a draw made now; 0 when out of range.
    float GetWeight(int nIndex) const
    {
        return InRange(nIndex) ? WeightOf(static_cast<size_t>(nIndex), StatClock::Now()) : 0.0f;
    }

    // One draw: nullptr when there are no results. The drawn result's time and draw count
    // start again from now. When no weight is positive, the last result is the one drawn.
    // The pointer is valid until results are added or cleared.
    const StatResult<T>* TestStat()
    {
        if (m_results.empty())
            return nullptr;
        const int64_t now = StatClock::Now();
        const size_t n = m_results.size();
        m_weights.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_weights[i] = WeightOf(i, now);
            // A plain draw counts draws for valid results only.
            if (m_nType != STAT_TYPE::STAT_NORMAL || !m_results[i].m_bInvalidResult)
                ++m_sc[i];
        }
        int picked = StatPickWeighted(m_weights.data(), n, eng::Random::Value());
        if (picked < 0)
            picked = static_cast<int>(n) - 1;
        const size_t p = static_cast<size_t>(picked);
        m_ts[p] = now;
        m_sc[p] = 0;
        return &m_results[p];
    }

private:
    bool InRange(int nIndex) const { return nIndex >= 0 && nIndex < GetResultCount(); }

    float WeightOf(size_t i, int64_t now) const
    {
        const StatResult<T>& r = m_results[i];
        if (r.m_bInvalidResult)
            return 0.0f;
        float w = r.m_fWeight;
        const bool byTime = m_nType == STAT_TYPE::STAT_TIME || m_nType == STAT_TYPE::STAT_COMBO;
        const bool byDraws = m_nType == STAT_TYPE::STAT_TEST || m_nType == STAT_TYPE::STAT_COMBO;
        if (byTime && m_ts[i] <= now) {
            const float e = static_cast<float>(static_cast<double>(now - m_ts[i]) * 0.000001);
            if (e >= r.m_fMaxTime)
                w = r.m_fWeightEnd;
            else if (e >= r.m_fMinTime)
                w = StatInterpolate(m_nTimeInterpolation, r.m_fWeight, r.m_fWeightEnd,
                                    (e - r.m_fMinTime) / (r.m_fMaxTime - r.m_fMinTime), w);
        }
        if (byDraws) {
            const int64_t c = m_sc[i];
            if (c >= r.m_nMaxTest) {
                w = r.m_fWeightEnd;
            } else if (c >= r.m_nMinTest) {
                // A fraction of the window, not a whole-number quotient (which would be 0 throughout).
                const float t = static_cast<float>(c - r.m_nMinTest) / static_cast<float>(r.m_nMaxTest - r.m_nMinTest);
                const float byCount = StatInterpolate(m_nStepsInterpolation, r.m_fWeight, r.m_fWeightEnd, t, w);
                w = r.m_fWeightEnd > r.m_fWeight ? std::max(byCount, w) : std::min(byCount, w);
            }
        }
        return w;
    }

    std::vector<StatResult<T>> m_results;
    std::vector<int64_t> m_ts; // when each result was last drawn (or added), 100 ns ticks
    std::vector<int64_t> m_sc; // draws since then
    std::vector<float> m_weights; // scratch of TestStat, kept to avoid an allocation per draw
};

} // namespace Pz
