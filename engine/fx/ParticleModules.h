#pragma once
// The authored settings of a ParticleSystem, grouped in modules as designers know
// them. Every field is reflected, so templates set them in JSON by name, e.g.
//   "m_main": { "m_duration": 1, "m_looping": false, "m_startLifetime": [0.4, 0.8],
//               "m_startColor": { "m_min": "#FFFFFF", "m_max": "#66CCFF", "m_random": true } },
//   "m_emission": { "m_rateOverTime": 0, "m_bursts": [ { "m_time": 0, "m_count": 20 } ] },
//   "m_shape": { "m_shapeType": 2, "m_angle": 25, "m_radius": 0.2, "m_rotation": [-90, 0, 0] }
// Ranges are [min, max] (equal ends for a constant); enumerations are stored as integers.
// Out-of-range values are clamped where they are used, never trusted.
#include <glm/glm.hpp>

#include <vector>

namespace eng {

class Fields;

enum class ParticleSimulationSpace { Local = 0, World = 1 };
// Both modes measure the emitter's motion from its transform; Rigidbody is kept for
// authored data and behaves as Transform (this layer does not see physics).
enum class ParticleEmitterVelocityMode { Transform = 0, Rigidbody = 1 };
// Cones and hemispheres open along the shape's local +z; rotate the shape
// ([-90, 0, 0]) to make them point up.
enum class ParticleShapeType { Sphere = 0, Hemisphere = 1, Cone = 2, Box = 3, Circle = 4 };
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

// A colour that is either constant (m_min) or, with m_random, drawn between m_min
// and m_max for each particle.
struct ParticleColorRange {
    glm::vec4 m_min{1.0f};
    glm::vec4 m_max{1.0f};
    bool m_random = false;
    void Reflect(Fields& f);
};

struct ParticleMainModule {
    float m_duration = 5.0f; // seconds of one emission cycle (at least 0.05)
    bool m_looping = true;
    glm::vec2 m_startDelay{0.0f};
    glm::vec2 m_startLifetime{5.0f};
    glm::vec2 m_startSpeed{5.0f};
    glm::vec2 m_startSize{1.0f};
    glm::vec2 m_startRotation{0.0f};      // degrees
    glm::vec2 m_startAngularVelocity{0.0f}; // degrees per second
    ParticleColorRange m_startColor;
    float m_gravityModifier = 0.0f; // multiple of the world's gravity (0, -9.81, 0)
    ParticleSimulationSpace m_simulationSpace = ParticleSimulationSpace::Local;
    int m_maxParticles = 1000;
    bool m_playOnAwake = true;
    bool m_useUnscaledTime = false;
    ParticleEmitterVelocityMode m_emitterVelocityMode = ParticleEmitterVelocityMode::Transform;
    // Each play draws a fresh seed from eng::Random unless m_useAutoRandomSeed is off,
    // in which case every play repeats the sequence of m_randomSeed.
    bool m_useAutoRandomSeed = true;
    int m_randomSeed = 0;
    void Reflect(Fields& f);
};

struct ParticleBurst {
    float m_time = 0.0f; // seconds into the cycle
    int m_count = 30;
    int m_cycles = 1;    // how many times it fires per emission cycle
    float m_interval = 0.01f;
    float m_probability = 1.0f;
    void Reflect(Fields& f);
};

struct ParticleEmissionModule {
    bool m_enabled = true;
    float m_rateOverTime = 10.0f;    // particles per second
    float m_rateOverDistance = 0.0f; // particles per world unit the emitter moves
    std::vector<ParticleBurst> m_bursts;
    void Reflect(Fields& f);
};

struct ParticleShapeModule {
    bool m_enabled = true;
    ParticleShapeType m_shapeType = ParticleShapeType::Cone;
    float m_radius = 1.0f;
    float m_radiusThickness = 1.0f; // 1: the whole volume, 0: the surface only
    float m_angle = 25.0f;          // cone half-angle, degrees
    float m_arc = 360.0f;           // circle and cone arc, degrees
    glm::vec3 m_boxSize{1.0f};
    glm::vec3 m_position{0.0f};
    glm::vec3 m_rotation{0.0f};     // Euler degrees
    float m_randomDirection = 0.0f; // 0: the shape's direction, 1: fully random
    void Reflect(Fields& f);
};

struct ParticleFloatKey {
    float m_time = 0.0f; // normalised age 0..1
    float m_value = 1.0f;
    void Reflect(Fields& f);
};

struct ParticleColorKey {
    float m_time = 0.0f;
    glm::vec4 m_color{1.0f};
    void Reflect(Fields& f);
};

// Multiplies the start size by a curve over the normalised age (linear between keys).
struct ParticleSizeOverLifetimeModule {
    bool m_enabled = false;
    std::vector<ParticleFloatKey> m_curve;
    float Evaluate(float age) const;
    void Reflect(Fields& f);
};

// Multiplies the start colour by a gradient over the normalised age.
struct ParticleColorOverLifetimeModule {
    bool m_enabled = false;
    std::vector<ParticleColorKey> m_gradient;
    glm::vec4 Evaluate(float age) const;
    void Reflect(Fields& f);
};

// Slows particles down: exponential drag (speed × e^(−drag·t)) and a speed limit.
struct ParticleDampingModule {
    bool m_enabled = false;
    float m_drag = 0.0f;       // per second
    float m_speedLimit = 0.0f; // 0: none
    void Reflect(Fields& f);
};

// Adds a share of the emitter's own velocity to new particles.
struct ParticleInheritVelocityModule {
    bool m_enabled = false;
    float m_multiplier = 0.0f;
    void Reflect(Fields& f);
};

} // namespace eng
