#pragma once
// TqBottle: the common type of every kick target. A physical body with a separate
// physical cap; the aim point on the cap, the bottle's group and order in the level,
// its skins and sounds, and the physical switches (kinematic, frozen, static) that the
// level flips as the bottle becomes current, is hit, is removed or the level is lost.
// Special objects (TqSpecialObj) derive from it and answer IsBottle() false.
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/objects/PzOnValidate.h"

#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace eng {
class Renderer;
class Rigidbody;
class Transform;
} // namespace eng

class TqBottleSkin;
class TqDependBottles;
class TqObjView;
class TqRandomObjView;

class TqBottle : public Pz::PzOnValidate {
public:
    // Body mass from which an object is immovable.
    static constexpr float STATIC_MASS = 1000000000.0f;
    // Share of special objects with m_kState PUNCH that are punched.
    static constexpr float PUNCH_CHANCE = 0.6666667f;
    // Added to the renderer's bounds (on the size) by ContainsPoint.
    static constexpr float CONTAINS_MARGIN = 0.125f;
    // A cap farther than this from its place on the body has left its bottle.
    static constexpr float CAP_SEATED_DISTANCE = 0.1f;
    // A cap slower than this (m/s) stands still enough to place the stand spot by.
    static constexpr float CAP_REST_SPEED = 0.05f;

    eng::Ref<eng::Rigidbody> m_capRgBody;
    eng::Ref<eng::Rigidbody> m_bodyRgBody;
    eng::Ref<eng::Transform> m_aimTarget;      // aim point on the cap
    TqPlayer::State m_kState = TqPlayer::KICK; // how the character attacks: KICK or PUNCH
    std::vector<eng::Ref<TqBottleSkin>> m_skins;
    int m_groupID = -1;                        // bottle group in the level, -1 none
    int m_id = -1;                             // order within the level, -1 unset
    eng::Ref<TqDependBottles> m_dependBottles;
    bool m_isRemoved = false;                  // the cap has been knocked off
    eng::Ref<eng::Transform> m_playerPosMarker;
    eng::Ref<TqObjView> m_view;
    eng::Ref<TqRandomObjView> m_randomView;
    std::string m_impactSound;
    std::string m_correctSound;
    bool m_isBottleFreeze = false;
    eng::Ref<eng::Renderer> m_renderer;        // the body's renderer, for ContainsPoint
    bool m_isActivate = false;                 // ActiveCap has run
    glm::vec2 m_fakeForceRange{0.0f};          // (min, max) sideways acceleration on a cap hit
    bool m_takeOutWhenFinish = false;
    int m_currSkin = -1;
    bool m_shouldPunch = false;

    // Editor gathering: own view components and every TqBottleSkin in the children.
    bool Validate() override;
    // Level set-up: not activated, dependency record, kinematic bottle, skin, punch choice.
    virtual void SetUp();
    // After a cap hit: sounds when correct, own object sound stopped.
    virtual void OnKick(bool correct);
    virtual bool IsBottle() const { return true; }

    // Play starts: a bottle's bodies become dynamic.
    void OnGameStart();
    // Once: cap physics by type, own object sound, move in.
    void ActiveCap();
    // Next bottle, dependency removed or level lost (isLose): released to physics.
    void Active(bool isLose);
    void DeActive();
    // Bottles only: upright freeze (only on an unconstrained body) or none.
    void SetBottleFreeze(bool isFreeze);
    // The aim accepted a hit: the body stays put while the foot meets the cap.
    void HitCap();
    // The accepted kick ended without meeting the cap: the body gets back the physics
    // it had before HitCap.
    void CancelHitCap();
    // Whether the cap still sits where it was placed on the body (true without a cap or
    // body, or before set-up recorded the place).
    bool IsCapSeated() const;
    // Knocks the cap off along dir with an upward spin; shoves the body by velFactor.
    void PushCap(const glm::vec3& dir, float velFactor);
    void PushCap(const eng::Transform* footTM);
    // A body strike: force vel + up at the centre and at pos.
    void PushBottle(const glm::vec3& vel, const glm::vec3& pos, const glm::vec3& up);
    void PushBottle(const eng::Transform* footTM);
    // A static body gets freeze all.
    void FixedBody();
    bool IsStaticObj() const;
    // Whether the screen point (pixels) lies on the body's enlarged bounds at the aim
    // point's depth.
    bool ContainsPoint(const glm::vec3& uiPos) const;
    bool ContainsPoint(const glm::vec2& uiPos) const { return ContainsPoint(glm::vec3(uiPos, 0.0f)); }
    void MovIn();
    void MovOut();
    void SetRemoved() { m_isRemoved = true; }
    bool IsRemoved() const { return m_isRemoved; }
    bool ShouldPunch() const { return m_shouldPunch; }
    bool IsPunch() const { return !IsBottle() && m_kState == TqPlayer::PUNCH; }
    // Applies the user's selected bottle skin when it changed (bottles only).
    void UpdateSkin();

    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    // The stand spot as last put down, and the version its holder had then: while both
    // hold, putting it down again would give the very same place.
    glm::vec3 m_standSet{0.0f};
    uint32_t m_standVersion = 0;
    glm::vec3 m_capRestLocal{0.0f}; // the cap's place on the body, in the body's frame
    bool m_hasCapRest = false;
    bool m_bodyKinematicBeforeHit = false;
    bool m_heldForHit = false;
};
