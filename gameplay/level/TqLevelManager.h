#pragma once
// TqLevelManager: runs one level attempt in the game scene, from the home view to the
// reload after the win or loss. It takes over the level the loader prepared, brings
// each object in, sends the character to it, lets the aim run, receives the kick and
// the contact, scores the hit, pays diamonds, and ends the attempt. One instance per
// game scene (I); a few statics carry values from one attempt to the next.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Plane.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {
class GameObject;
class Rigidbody;
class TextGraphic;
class Transform;
} // namespace eng

namespace Pz {
class PzTextPopupHandler;
}

class CombineEffect;
class LifeHandler;
class TqBonusBar;
class TqBottle;
class TqBottleWaterEffects;
class TqCameraView;
class TqDiamond;
class TqEnvironmentBar;
class TqGrabHandler;
class TqLevelEntity;
class TqLevelSlider;
class TqPlayer;
class TqTargetHandler;
class TqTargetMov;
class UIDiamondText;
class UIHandler;
class UIPage;

class TqLevelManager : public eng::Behaviour {
public:
    // Difficulty by level (GetAnimSpeed).
    // The end-of-level claim after the reward video multiplies the diamonds by this; the
    // claim button says so (UIEndGame).
    static constexpr int VIDEO_CLAIM_FACTOR = 3;
    static constexpr float MIN_SPEED = 0.635f;
    static constexpr float NORMAL_SPEED = 0.675f;
    static constexpr float MAX_SPEED = 0.85f;
    static constexpr float MAX_LEVEL = 125.0f;
    static constexpr float BEGIN_NORMAL = 1.1f;
    static constexpr float SIZE_NORMAL = 1.0f;
    // SIZE_MAX of the difficulty table; that name is the standard library's macro.
    static constexpr float SIZE_MAXIMUM = 1.1f;
    static constexpr float MIN_SPEED_MIN = 0.6f; // not used

    // Diamonds: the end-of-level reward per coin unit, and the most diamonds the
    // end-of-level burst shows (with and without the x5 video).
    static constexpr int DIAMONDS_PER_COIN_UNIT = 10;
    static constexpr int END_BURST_MAX = 30;
    static constexpr int END_BURST_MAX_X5 = 60;
    static constexpr int PERFECT_BURST = 10;
    static constexpr int BOTTLE_BURST = 5;
    // A body at least this heavy makes the loss play "HURT".
    static constexpr float HURT_MASS = 990.0f;
    static constexpr const char* GAME_SCENE = "IngameScene";

    // ---- scene references ----
    eng::Ref<eng::Transform> m_playerHolder;
    eng::Ref<TqPlayer> m_player;              // the model in use
    std::vector<eng::Ref<TqPlayer>> m_players; // 0 male, 1 female
    eng::Ref<TqPlayer> m_dailyPlayer;         // characters unlocked by levels passed
    eng::Ref<TqCameraView> m_cameraView;
    eng::Ref<TqTargetMov> m_targetMov;
    eng::Ref<TqGrabHandler> m_grabHand;
    std::vector<eng::Ref<TqBottleWaterEffects>> m_waterEffects; // one per bottle skin
    eng::Ref<TqBottleWaterEffects> m_bottleEffect;              // the one in use
    eng::Ref<eng::Transform> m_playerPosMarker; // where the character must stand
    eng::Ref<eng::Transform> m_targetMarker;    // the current aim point
    eng::Ref<eng::Transform> m_ttttt;           // not used
    eng::Ref<TqLevelEntity> m_level01;          // a level built into the scene
    std::vector<eng::Ref<TqLevelEntity>> m_levels; // not used by play
    eng::Ref<eng::GameObject> m_levelPrefab;       // not used by play

    eng::Ref<eng::GameObject> m_topUI;
    eng::Ref<eng::GameObject> m_hudPanel;
    eng::Ref<eng::GameObject> m_winPanel;
    eng::Ref<eng::GameObject> m_losePanel;
    eng::Ref<eng::GameObject> m_winEffect;
    eng::Ref<eng::GameObject> m_diamondText;
    eng::Ref<eng::GameObject> m_tutCanvas;
    eng::Ref<TqLevelSlider> m_lvlSlider;
    eng::Ref<TqBonusBar> m_bonusBar;
    eng::Ref<TqEnvironmentBar> m_envBar;
    eng::Ref<LifeHandler> m_lifeHandler;
    eng::Ref<UIDiamondText> m_diamondUI;
    eng::Ref<Pz::PzTextPopupHandler> m_textPopupHandler; // the pool's live instance when not set
    eng::Ref<eng::TextGraphic> m_completeText;
    eng::Ref<eng::TextGraphic> m_failedText;
    eng::Ref<eng::TextGraphic> m_scoreText;
    eng::Ref<eng::TextGraphic> m_bestScoreText;
    eng::Ref<eng::TextGraphic> m_newRecordText;
    eng::Ref<eng::TextGraphic> m_winPlusDiamondText;
    eng::Ref<eng::TextGraphic> m_losePlusDiamondText;

    std::vector<eng::Ref<CombineEffect>> m_diamondEffects;
    eng::Ref<CombineEffect> m_diamondEndGameEffect;
    eng::Ref<CombineEffect> m_hitDustEffect;
    eng::Ref<eng::GameObject> m_diamondObjPrefab; // template of a flying diamond

    // ---- level state ----
    eng::Ref<TqLevelEntity> m_currLevel;
    eng::Ref<TqBottle> m_currentBottle;
    eng::Ref<TqBottle> m_lastBottle;
    eng::Ref<TqBottle> m_firstBottleInGroup;
    eng::Ref<TqBottle> m_targetingBottle;
    bool m_isStarted = false;
    bool m_isFinished = false;
    bool m_firstObject = true;
    bool m_needSPawnBottle = false;
    float m_stateTimer = 0.0f;
    bool m_isReadyToKick = false;
    int m_bottleCount = 0;
    int m_lvlBottleLenght = 5;
    float m_timer = 0.0f;
    float m_playedTimer = 0.0f;
    int m_currLvl = 0;
    int m_gemsBefore = 0;
    bool m_hitCap = false;
    bool m_hitCapPerfect = false;
    float m_hitFactor = 0.0f;
    bool m_hit = false;
    std::vector<eng::Ref<eng::GameObject>> m_hitBottleBodies;
    // Game seconds since the accepted kick was launched (while it has met nothing).
    float m_kickTime = 0.0f;
    // The object whose last accepted kick reached nothing: a second one clears it.
    eng::Ref<TqBottle> m_unreachedBottle;
    // A kick, punch or body strike has landed in this attempt: until then anything that
    // moves does so by the layout alone.
    bool m_anyStrike = false;
    // The wrong kick's losing sequence runs: what falls now is the loss's own doing.
    bool m_isLosing = false;
    // A strike is over once the character is back in IDLE, after at least the first
    // time and at most the second (an animator that never returns).
    static constexpr float KICK_MIN_TIME = 0.3f;
    static constexpr float KICK_MAX_TIME = 3.0f;
    // How far below the level's root a body has left play.
    static constexpr float FALL_DEPTH = 2.0f;
    glm::vec3 m_movVel{0.0f};
    int m_currentCharacter = -1;

    // ---- scoring, lives, diamonds, outcome ----
    int m_currLife = 3;
    bool m_isDoublePoint = false;
    int m_scoreInLevel = 0;
    int m_scoreCointCount = 0;
    std::vector<eng::Ref<TqDiamond>> m_diamondList;
    bool m_hurtAnim = false;
    bool m_uiShown = true;

    // Carried across attempts within a run.
    static inline int m_score = 0;
    static inline bool m_newRecord = false;
    static inline bool m_firstGame = false;
    static inline bool X5COINS = false;
    static inline bool NEW_LEVELS_COMING_SOON = false;

    static inline eng::Ref<TqLevelManager> I;
    static inline eng::Plane _plane; // scratch plane for screen-to-world projection

    // ---- called by the aim marker, the character and the objects ----
    // Starts the character's kick (or punch) at circle t; isLose marks a wrong kick.
    void KickBottle(TqTargetHandler* t, bool perfect, bool isLose);
    // The aim accepted a hit with distance factor `factor` (0 for perfect).
    void HitCap(bool perfect, float factor);
    // The character's striking limb touched the object tagged "PlayerTarget".
    void OnPlayerHitBottleCap(eng::GameObject* o);
    // The accepted hit lands: score, diamonds, cap off, the next object.
    void CountHit(TqPlayer& player);
    // The character's body met rgBody at contact point pos.
    void OnPlayerHitBottleBody(eng::Rigidbody* rgBody, const glm::vec3& pos);
    // Starts an aim sweep over the circles whose objects are not blocked.
    void MoveTarget();
    // Refreshes the aim targets; b is the object that became current, or none.
    void OnReady(TqBottle* b);
    // False when a standing bottle of the level contains the screen point.
    bool IsMissedBottles(const glm::vec3& uiPos) const;
    // Aim sweep speed and circle size factors for level index lvl.
    static void GetAnimSpeed(int lvl, float& speedFactor, float& sizeFactor);
    // The point where the main camera's ray through the screen point meets the plane
    // facing +z through (0, 0, z).
    static glm::vec3 GetWorldPositionOnPlane(const glm::vec3& screenPosition, float z);
    // The main camera's screen-to-world point of (x, y, zOffset x 0.5).
    static glm::vec3 GetWorldPos(const glm::vec3& uiPos, float zOffset);

    // A wrong kick: a life goes, then the losing sequence ends the level.
    void Losing();
    void RemoveLife();
    void Lose(bool playLoseAnim);
    void Win();
    // The strike run ends: the bar goes down and the strike effect stops.
    void ResetStrireMode();
    void ActiveStrireMode();
    void ActiveX2Point();
    // Flying diamonds from the live particles of effect e's helper.
    void AddDiamonds(CombineEffect* e, bool endGame);

    void SetTUTShown();
    bool IsReadyToKick() const { return m_isReadyToKick; }
    bool IsLastKick() const { return m_lvlBottleLenght == m_bottleCount + 1; }
    void ResetHitCap() { m_hitCap = false; }
    // Reloads the game scene.
    void Replay();

    // Play has started (the home view is over) / the level has been won or lost.
    bool IsStarted() const { return m_isStarted; }
    bool IsFinished() const { return m_isFinished; }

    // Test and support tools only: the run-wide statics back to the start of a run.
    static void ResetRunState();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(eng::Fields& f) override;

private:
    void ResetScreen();
    void HookTutorialControl();
    void DailyCheck();
    void CheckBottle();
    void OnGameStart();
    std::optional<std::vector<TqBottle*>> GetNextBottle();
    bool HaveNextBottle();
    // The camera takes the framing of the current object (of its group: see
    // TqLevelEntity::FramingOf) when that one has a view of its own.
    void ShowFraming();
    // Brings an object list in: current object, group and last-object bookkeeping,
    // marker moves; activatePlayer hands the first object to the character.
    void TakeBottles(const std::vector<TqBottle*>& list, bool activatePlayer);
    void MoveMarkersTo(TqBottle* b);
    void UpdateCharacterModel();
    void HomeStep();
    void FinishedStep();
    void PlayStep(bool effectsIdle);
    void NextObjectPhase(bool effectsIdle);
    void Lean(eng::Transform* marker, const glm::vec3& p);
    // Step 1 of the frame; returns whether the diamond effects are idle.
    bool UpdateDiamonds();
    bool EndEffectPlaying() const;
    void PulseDiamondCounter();
    void ScoreHit();
    void ShowScorePopup(const glm::vec3& aimTarget, const std::string& text);
    void PlayHitEffects();
    void SetSliderGoal();
    bool IsBlocked(const TqBottle* b) const;
    bool HaveModalPage() const;
    // The page manager's page of that class; none (with one warning per class and run)
    // when there is no manager or no such page, so that no sequence waits on it.
    static UIPage* FindPage(const std::type_info& type);
    template <class T> static T* FindPage() { return dynamic_cast<T*>(FindPage(typeid(T))); }
    void OpenHomePage();
    void OpenDailyPage();
    bool LifeDisplayFinished() const;
    bool CharacterSettled() const;
    CombineEffect* GetDiamondEffect() const;
    glm::quat HomeLookRotation() const;
    glm::vec3 CurrentAimTarget() const;
    eng::Transform* LevelPlayerMarker() const;

    // ---- fair play (TqLevelManagerKickRules.cpp) ----
    // An accepted kick whose strike ended without meeting the cap.
    void CheckKickEnd();
    void KickReachedNothing(TqBottle& b);
    // Objects that leave play without a kick: a cap off its bottle, a body below the
    // floor. They count as cleared, without points.
    void CheckLooseObjects();
    void ClearWithoutHit(TqBottle& b);
    bool StrikeOver() const;
    // "Level12 object \"BottleSlim (1)\"", for content fault lines.
    std::string Describe(const TqBottle& b) const;

    eng::Routine LosingSequence();
    eng::Routine LoseSequence();
    eng::Routine WinSequence();
    eng::Routine InterstitialAndPanel(eng::GameObject* panel);
    void EndPlayForAds(); // the outcome is known: ads may come again
    eng::Routine Payout(int reward, eng::TextGraphic* diamondText);
    // Until the page is closed (or gone).
    static eng::Routine WaitWhileEnabled(UIPage* page);
    eng::Routine WaitForDiamondCounter();
};
