#pragma once
// CombineEffect: every particle system under one object, played, followed, stopped and
// recycled as a unit (hit sparks, splashes, diamond bursts, win, loss, fever aura).
//
// The systems are gathered once by the load-time validation pass (OnValidate with the
// one-shot m_validate switch); an effect built in code and never validated gathers on
// its first Play. While its object is shown the effect checks itself every frame: once
// no system plays any more it clears and hides itself (ResetMe), so a one-shot effect
// recycles itself a frame after its last particle died.
//
// Tinting: m_tint multiplies the authored start colours of every system (white leaves
// them alone). A neutral template is thus tinted per use, in data ("m_tint" on the
// instance) or at run time (SetTint). The authored colours are taken from the systems
// the first time a tint is applied, so instantiate tinted effects from their template,
// not from a live tinted copy.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleModules.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {
class ParticleSystem;
class Transform;
} // namespace eng

class CombineEffect : public eng::Behaviour {
public:
    bool m_isPlaying = false;
    std::vector<eng::Ref<eng::ParticleSystem>> m_particles; // every system in the tree, this object's own first
    eng::Ref<eng::Transform> m_followObj;
    glm::vec3 m_offsetPos{0.0f};
    float m_timer = -1.0f; // seconds since the last play; -1 when reset
    glm::vec4 m_tint{1.0f};
    bool m_validate = true; // one-shot switch of the validation pass

    // Plays at followObj's position + pos (or at pos without followObj) and keeps
    // following. Ignored while playing.
    void Play(const glm::vec3& pos, eng::Transform* followObj = nullptr);
    // Plays where the object stands, following nothing. Ignored while playing.
    void Play();
    // Clears and stops every system; ignored when not playing unless reset. The object
    // stays shown until the next frame's check hides it.
    void Stop(bool reset = false);
    bool IsPlaying() const { return m_isPlaying; }
    // Some system is playing; while the effect is shown, switched-off parts do not count
    // (they never advance, so they would never finish).
    bool IsAnyParticlePlaying() const;
    // Back to the idle state: nothing followed, systems cleared and stopped, hidden.
    void ResetMe();
    float GetPlayingTime() const { return m_timer; }

    // Sets m_tint and applies it to the systems' start colours.
    void SetTint(const glm::vec4& tint);

    // True once while m_validate is set, and clears it.
    bool Validate();
    // Gathers every particle system of the tree, inactive ones included.
    void GatherParticles();

    void OnValidate() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    void PlaySystems();
    void ApplyTint();

    std::vector<eng::ParticleColorRange> m_authoredColors; // parallel to m_particles once tinted
    bool m_tintApplied = false;
};
