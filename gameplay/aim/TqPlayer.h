#pragma once
// TqPlayer: the player character. It runs to each bottle, winds up while the player
// aims, then kicks or punches at the height where the aim stopped: the height picks one
// of nine kick states or five punch states ("KICK_1".."KICK_9", "PUNCH_1".."PUNCH_5"),
// and a target above the highest kick makes it jump. Its striking colliders
// (TqPlayerCollision) report caps and bodies to the level manager; the effect holder
// rides on the active collider, and its motion over a physics step is the kick.
//
// The model faces -z of this object: the level manager turns the holder so that its +z
// points from the target to the character. The first child is the model (the level
// manager leans it); the animator sits on an object below it, and only the jump kick
// moves that object (clips never animate the animator's own transform).
#include "gameplay/objects/PzOnValidate.h"

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Animator;
class GameObject;
class MeshRenderer;
class Renderer;
class Transform;
class Fields;
} // namespace eng

class CombineEffect;
class TqBottle;
class TqPlayerCollision;
class TqSkin;

// A height range of strikes: the world y of two markers bounds it, split into equal steps.
struct TqTargetZone {
    eng::Ref<eng::Transform> m_lowestTargetMarker;
    eng::Ref<eng::Transform> m_highestTargetMarker;

    // |highest y - lowest y| / maxCount: the height of one step (0 without markers).
    float GetDeltaDis(int maxCount) const;
    // kickLvl = (posY - lowest y) / step; offset = (kickLvl - (maxCount - 1)) * step, or -1
    // when that is below one step (so it is the height to jump). True when
    // 0 < kickLvl < maxCount. Without both markers, or with a zone of no height, kickLvl
    // and offset are -1 and the answer is false.
    bool GetValues(float posY, int maxCount, float& kickLvl, float& offset) const;

    void Reflect(eng::Fields& f);
};

class TqPlayer : public Pz::PzOnValidate {
public:
    // Stored as 32-bit integers; the member names are also the animator's state names.
    enum State : int32_t {
        IDLE = 0,
        KICK = 1,
        PUNCH = 2,
        LOSE = 3,
        WIN = 4,
        HURT = 5,
        RUN = 6,
        PRE_KICK = 7,
        MISS = 8,
        INVALID = 9,
    };
    // "IDLE", "KICK", ...; "INVALID" for values out of range.
    static const char* StateName(State s);

    static constexpr int KICK_COUNT = 9;
    static constexpr int PUNCH_COUNT = 5;

    static constexpr float KICK_SPEED = 1.35f;       // animator speed of a kick
    static constexpr float KICK_SPEED_SPREAD = 0.05f; // random extra speed of a kick
    static constexpr float PRE_KICK_FADE = 0.1f;
    static constexpr float MISS_FADE = 0.1f;
    static constexpr float SOFT_FADE = 0.25f;        // into HURT and IDLE (normalised)
    static constexpr float KICK_DIR_EPSILON = 0.00001f;
    static constexpr const char* PRE_KICK_PARAM = "PRE_KICK_RAN";

    eng::Ref<eng::Animator> m_animator;
    // The body mesh: the level manager puts the character's material on it; every other
    // part that was authored with the same material follows it (see LateUpdate).
    eng::Ref<eng::MeshRenderer> m_meshRenderer;
    std::vector<eng::Ref<TqSkin>> m_skins;
    eng::Ref<eng::GameObject> m_targetPoint;
    eng::Ref<eng::GameObject> m_normalTrail;
    eng::Ref<eng::GameObject> m_perfectTrail;
    std::vector<eng::Ref<TqPlayerCollision>> m_collisions;
    eng::Ref<eng::Transform> m_targetEffectHolder;
    TqTargetZone m_footZone;
    TqTargetZone m_handZone;
    glm::vec3 m_kickPointPos{0.0f};
    glm::vec3 m_kickDir{0.0f};
    eng::Ref<CombineEffect> m_feverEffect;
    bool m_isJumping = false;
    std::string m_jumpKickState;
    float m_kickJump = 0.0f;

    // The level manager's commands: IDLE on arrival, RUN to the next bottle, WIN, LOSE or
    // HURT at the end (KICK plays the swing sounds and a trail).
    void OnAction(State s, bool perfect = false, bool strikeKick = false);
    // The aim's X stop: the wind-up, one of two variants at random.
    void PreKick();
    // posY: world height of the aim point.
    void Kick(float posY, bool perfect, bool strikeKick);
    // Falls back to Kick when posY is outside the hand zone's five steps.
    void Punch(float posY, bool perfect, bool strikeKick);
    void Miss();
    // Chooses the striking colliders: hands when b should be punched, feet otherwise
    // (also for none); the effect holder rides on the last one shown.
    void OnBottleActive(TqBottle* b);
    // The effect holder's displacement over the last physics step, normalised (zero when
    // shorter than 0.00001), and as a velocity.
    glm::vec3 GetKickDir() const;
    glm::vec3 GetKickVel() const;
    void PlayStrikeEffect();
    void StopStrikeEffect();
    // Striking colliders on layer "Default" (enable) or "Player" (disable).
    void SetCollition(bool enable);
    // Shows exactly the outfit variants whose m_id is id; hides the trails.
    void UpdateSkin(int id);
    void ResetTrails();
    // A jump kick as a routine (nothing starts it; the per-frame HandleJump2 is used).
    eng::Routine HandleJump(std::string jumpKickState, float jumpDis);
    // The jump kick's per-frame step, after the animation update.
    void HandleJump2();

    // The state name a kick at posY plays ("KICK_1".."KICK_9") and the jump it needs
    // (-1: none); the punch state for posY, or empty when it falls back to a kick.
    std::string KickStateFor(float posY, float& jump) const;
    std::string PunchStateFor(float posY) const;

    bool Validate() override;
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void Reflect(eng::Fields& f) override;

private:
    void PlaySwingSounds();
    void StrikeLook(bool perfect, bool strikeKick);
    void GatherChildren();
    void FollowBodyMaterial();

    // Renderers that wear the body material, found when the character wakes.
    std::vector<eng::Ref<eng::Renderer>> m_bodyParts;
    const void* m_bodyMaterial = nullptr; // the material they were last given
};
