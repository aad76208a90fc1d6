/*
 * Holds three floats and the arithmetic on them. Add, Minus and Clamp pass the current value
 * through one shared clamp. The constructor, Init, Reset and operator+ store their results
 * unclamped, so a caller that needs the bounds kept after them calls Clamp.
 */
#include "app/EntityStat.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace {
// Unlike std::clamp, this is defined for lo > hi too: with v 4, lo 5 and hi 3 the inner min gives
// 3 and the outer max 5.
float ClampMinFirst(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }
} // namespace

EntityStat::EntityStat(float fMin, float fMax, float fCurr) { Init(fMin, fMax, fCurr); }

void EntityStat::Init(float fMin, float fMax, float fCurr)
{
    m_fMinValue = fMin;
    m_fMaxValue = fMax;
    m_fCurrValue = fCurr;
}

void EntityStat::Reset(float fPercent) { m_fCurrValue = m_fMaxValue * fPercent; }

void EntityStat::Clamp() { m_fCurrValue = ClampMinFirst(m_fCurrValue, m_fMinValue, m_fMaxValue); }

void EntityStat::FloorValue()
{
    m_fMinValue = std::floor(m_fMinValue);
    m_fMaxValue = std::floor(m_fMaxValue);
    m_fCurrValue = std::floor(m_fCurrValue);
}

void EntityStat::Add(float v) { m_fCurrValue = ClampMinFirst(m_fCurrValue + v, m_fMinValue, m_fMaxValue); }
void EntityStat::Minus(float v) { m_fCurrValue = ClampMinFirst(m_fCurrValue - v, m_fMinValue, m_fMaxValue); }

bool EntityStat::IsReachMax() const { return m_fCurrValue >= m_fMaxValue - eng::EPSILON; }

bool EntityStat::IsReachMin() const { return m_fCurrValue <= m_fMinValue + eng::EPSILON && m_fCurrValue <= 0.0f; }

float EntityStat::RandomValue() const
{
    return m_fMinValue + (m_fMaxValue - m_fMinValue) * eng::Random::Value();
}

EntityStat operator+(const EntityStat& a, const EntityStat& b)
{
    return EntityStat(a.m_fMinValue + b.m_fMinValue, a.m_fMaxValue + b.m_fMaxValue, a.m_fCurrValue + b.m_fCurrValue);
}
