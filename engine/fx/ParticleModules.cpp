/*
 * Lists the particle modules' fields for reflection and evaluates the over-lifetime curves. Both
 * Evaluate methods share one piecewise-linear lookup over keys, which takes a normalized age and
 * returns a factor for the particle's start value. Neither reads m_enabled, so that check belongs
 * to the caller.
 */
#include "engine/fx/ParticleModules.h"

#include "engine/core/Reflect.h"

#include <algorithm>

namespace eng {

void ParticleColorRange::Reflect(Fields& f)
{
    f.Field("m_min", m_min);
    f.Field("m_max", m_max);
    f.Field("m_random", m_random);
}

void ParticleMainModule::Reflect(Fields& f)
{
    f.Field("m_duration", m_duration);
    f.Field("m_looping", m_looping);
    f.Field("m_startDelay", m_startDelay);
    f.Field("m_startLifetime", m_startLifetime);
    f.Field("m_startSpeed", m_startSpeed);
    f.Field("m_startSize", m_startSize);
    f.Field("m_startRotation", m_startRotation);
    f.Field("m_startAngularVelocity", m_startAngularVelocity);
    f.Field("m_startColor", m_startColor);
    f.Field("m_gravityModifier", m_gravityModifier);
    f.Field("m_simulationSpace", m_simulationSpace);
    f.Field("m_maxParticles", m_maxParticles);
    f.Field("m_playOnAwake", m_playOnAwake);
    f.Field("m_useUnscaledTime", m_useUnscaledTime);
    f.Field("m_emitterVelocityMode", m_emitterVelocityMode);
    f.Field("m_useAutoRandomSeed", m_useAutoRandomSeed);
    f.Field("m_randomSeed", m_randomSeed);
}

void ParticleBurst::Reflect(Fields& f)
{
    f.Field("m_time", m_time);
    f.Field("m_count", m_count);
    f.Field("m_cycles", m_cycles);
    f.Field("m_interval", m_interval);
    f.Field("m_probability", m_probability);
}

void ParticleEmissionModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_rateOverTime", m_rateOverTime);
    f.Field("m_rateOverDistance", m_rateOverDistance);
    f.Field("m_bursts", m_bursts);
}

void ParticleShapeModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_shapeType", m_shapeType);
    f.Field("m_radius", m_radius);
    f.Field("m_radiusThickness", m_radiusThickness);
    f.Field("m_angle", m_angle);
    f.Field("m_arc", m_arc);
    f.Field("m_boxSize", m_boxSize);
    f.Field("m_position", m_position);
    f.Field("m_rotation", m_rotation);
    f.Field("m_randomDirection", m_randomDirection);
}

void ParticleFloatKey::Reflect(Fields& f)
{
    f.Field("m_time", m_time);
    f.Field("m_value", m_value);
}

void ParticleColorKey::Reflect(Fields& f)
{
    f.Field("m_time", m_time);
    f.Field("m_color", m_color);
}

void ParticleSizeOverLifetimeModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_curve", m_curve);
}

void ParticleColorOverLifetimeModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_gradient", m_gradient);
}

void ParticleDampingModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_drag", m_drag);
    f.Field("m_speedLimit", m_speedLimit);
}

void ParticleInheritVelocityModule::Reflect(Fields& f)
{
    f.Field("m_enabled", m_enabled);
    f.Field("m_multiplier", m_multiplier);
}

namespace {
// Keys in ascending time; a key list with none gives the neutral value.
template <class K, class V, class Get>
V EvaluateKeys(const std::vector<K>& keys, float age, V neutral, Get get)
{
    if (keys.empty())
        return neutral;
    // Before the first key its value is held, and a single key acts as a constant.
    if (age <= keys.front().m_time || keys.size() == 1)
        return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        const K& b = keys[i];
        // The strict comparison makes two keys at the same time a sudden step: with keys at 0,
        // 0.5, 0.5 and 1, age 0.5 passes both middle keys and starts from the second one's value.
        if (age < b.m_time) {
            const K& a = keys[i - 1];
            const float span = b.m_time - a.m_time;
            // For keys 0.2 with value 1 and 0.6 with value 3, age 0.3 gives f = 0.1 / 0.4 = 0.25
            // and a result of 1.5. With ascending keys the span here is positive; the fallback
            // avoids a division by zero or a negative span if they are out of order.
            const float f = span > 0.0f ? (age - a.m_time) / span : 1.0f;
            return get(a) + (get(b) - get(a)) * f;
        }
    }
    // Reached when age is at or past the last key, whose value is then held.
    return get(keys.back());
}
} // namespace

float ParticleSizeOverLifetimeModule::Evaluate(float age) const
{
    // The neutral 1 leaves the start size unchanged when the curve has no keys.
    return EvaluateKeys(m_curve, age, 1.0f, [](const ParticleFloatKey& k) { return k.m_value; });
}

glm::vec4 ParticleColorOverLifetimeModule::Evaluate(float age) const
{
    // All four channels are blended alike, alpha included: from opaque white at 0 to transparent
    // white at 1, age 0.25 gives alpha 0.75. White is neutral because the result multiplies the
    // start colour.
    return EvaluateKeys(m_gradient, age, glm::vec4(1.0f), [](const ParticleColorKey& k) { return k.m_color; });
}

} // namespace eng
