#include "gameplay/level/TqLevelManager.h"

#include "app/PzAudioManager.h"
#include "app/PzHaptics.h"
#include "data/CharacterSkin.h"
#include "data/DailyReward.h"
#include "data/TimeManager.h"
#include "data/UserData.h"
#include "data/UserStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/aim/TqGrabHandler.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/LifeHandler.h"
#include "gameplay/level/TqBonusBar.h"
#include "gameplay/level/TqCameraFollow.h"
#include "ads/PzAdsHandler.h"
#include "engine/anim/Animator.h"
#include "gameplay/level/TqCameraView.h"
#include "gameplay/level/TqDiamond.h"
#include "gameplay/level/TqEnvironmentBar.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"
#include "gameplay/level/TqLevelSlider.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/level/TqResourcesManager.h"
#include "services/analytics/Analytics.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleWaterEffects.h"
#include "gameplay/objects/TqObjView.h"
#include "gameplay/objects/TqParticleHelper.h"
#include "gameplay/objects/TqRandomObjView.h"
#include "motion/CombineEffect.h"
#include "ui/FadeOutScreen.h"
#include "ui/PzEventSysHandler.h"
#include "ui/PzTextPopupHandler.h"
#include "ui/UIHandler.h"
#include "ui/screens/UICharacterSelect.h"
#include "ui/screens/UIDailyRewardList.h"
#include "ui/screens/UIDiamondText.h"
#include "ui/screens/UIEndGame.h"
#include "ui/screens/UIHome.h"
#include "ui/screens/UIUnlockSkin.h"
#include "services/PzGARemoteCfgs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <set>

namespace {

// Timings of the next-object phase (seconds in the phase).
constexpr float MOVE_OUT_TIME = 0.25f;
constexpr float NEXT_TIME = 0.75f;
constexpr float WIN_TIME = 0.5f;
constexpr float NEXT_BOTTLE_TIME = 0.3f;
// Home screen: a tap counts only after this long in the scene.
constexpr float HOME_TAP_DELAY = 0.25f;
constexpr float ARRIVE_DISTANCE = 0.15f;
constexpr float MOVE_SMOOTH_TIME = 0.15f;
constexpr float LEAN_MIN = 0.15f;
constexpr float LEAN_SHARE = 0.05f;
constexpr float LEAN_BACK_SHARE = 0.1f;
constexpr float DIAMOND_SPAWN_TIME = 0.75f;
constexpr float END_DIAMOND_SPAWN_TIME = 0.35f;
// The losing sequence waits for the character to settle in IDLE; an animator that never
// gets there (no exit authored, no character) must not leave the level hanging.
constexpr float LOSING_WAIT_LIMIT = 3.0f;
// Share of the screen's height the score text starts above the aim point: clear of the
// character's head in the play poses.
constexpr float POPUP_RISE = 0.22f;
constexpr float POPUP_SPEED = 35.0f;

const char* DIAMOND_TEXT = "+{0}<sprite=0>";

// Replaces the first {0} and returns a pattern without one unchanged: "LEVEL {0} COMPLETED!" with
// 12 gives "LEVEL 12 COMPLETED!".
std::string FormatInt(std::string pattern, int n)
{
    const size_t at = pattern.find("{0}");
    if (at != std::string::npos)
        pattern.replace(at, 3, std::to_string(n));
    return pattern;
}

std::string DiamondText(int reward) { return FormatInt(DIAMOND_TEXT, reward); }

void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) { eng::SetActive(go, shown); }

// Acts on the object that carries the component. An unset reference is skipped, so callers pass
// optional widgets without testing them.
template <class C> void SetShown(const eng::Ref<C>& c, bool shown)
{
    if (c)
        c->gameObject().SetActive(shown);
}

void SetText(const eng::Ref<eng::TextGraphic>& text, const std::string& value)
{
    if (text)
        text->SetText(value);
}

// Hides and shows again, which replays the element's enable-time appearance.
template <class R> void Reappear(const R& r)
{
    SetShown(r, false);
    SetShown(r, true);
}

glm::vec3 Horizontal(glm::vec3 v)
{
    v.y = 0.0f;
    return v;
}

// The rotation that looks along the horizontal part of d; none for a vertical d.
std::optional<glm::quat> LookAlong(const glm::vec3& d)
{
    const glm::vec3 h = Horizontal(d);
    // A horizontal length below 1e-5 (1e-10 squared) has no usable heading. The callers then keep
    // the rotation they have.
    if (glm::dot(h, h) < 1e-10f)
        return std::nullopt;
    return eng::LookRotation(h);
}

TimeManager* Slowmo() { return TimeManager::Instance(); }

// The hit's haptic pattern, when vibration is on.
void PlayHaptic(Pz::PzHaptics::Pattern pattern) { Pz::PzHaptics::Play(pattern); }

// "ContentHit01".."ContentHit03".
std::string NumberedSound(const char* id, int count)
{
    char suffix[8];
    // The upper bound has to be exclusive here: count 3 passes 4 and draws 1..3, which %02d pads
    // to two digits.
    std::snprintf(suffix, sizeof suffix, "%02d", eng::Random::Range(1, count + 1));
    return std::string(id) + suffix;
}

// A press that touched no interface control (the event system selects the control a
// press lands on and clears the selection on any other press).
bool PressTouchedNoUI()
{
    // The handler's answer wins when there is one. Without it an empty selection, or no event
    // system at all, counts as a press beside the interface.
    if (Pz::PzEventSysHandler* handler = Pz::PzEventSysHandler::I.Get())
        return handler->IsDoNotClickedAnyObject();
    eng::EventSystem* es = eng::EventSystem::current();
    return !es || es->currentSelectedGameObject() == nullptr;
}

// One warning per subject and run: a missing page or widget is reported, not repeated
// every attempt.
void WarnOnce(const std::string& subject, const std::string& message)
{
    static std::set<std::string> warned;
    // insert reports false for a subject already in the set, and the static set lives on across
    // scene reloads.
    if (warned.insert(subject).second)
        eng::Log::Warning(message);
}

} // namespace

// ---- creation and the first frame ----

void TqLevelManager::Awake()
{
    // The field is reflected, so the scene may bring a level of its own; it is destroyed so that
    // only the one taken below remains.
    if (m_currLevel) {
        eng::Destroy(&m_currLevel->gameObject());
        m_currLevel = nullptr;
    }
    // A level set here goes through the loader's static, so CheckLevel finds it waiting and starts
    // no loading scene.
    if (m_level01) {
        m_currLevel = m_level01;
        TqLevelLoader::m_level = m_level01;
    }
    if (!TqLevelLoader::CheckLevel())
        return; // the level-loader scene replaces this one
    m_currLevel = TqLevelLoader::m_level;
    // Taken once: the next load of the game scene finds nothing waiting and, unless m_level01 is
    // set, goes back through the loading scene.
    TqLevelLoader::m_level = nullptr;
    SetShown(m_tutCanvas, false);
    eng::Time::targetFrameRate = 60;
    I = this;
    ResetScreen();

    if (m_cameraView && m_cameraView->m_cameraFollow && m_currLevel->m_playerMarker)
        m_cameraView->m_cameraFollow->m_target = &m_currLevel->m_playerMarker->transform();
    if (!m_waterEffects.empty())
        m_bottleEffect = m_waterEffects.front();
    if (m_cameraView)
        m_cameraView->SetHomeView(m_currLevel->m_homeView);
    SetShown(m_lifeHandler, false);
    HookTutorialControl();
}

void TqLevelManager::HookTutorialControl()
{
    // The tutorial ends through a control on its canvas (the first button there).
    eng::Button* button = m_tutCanvas ? m_tutCanvas->GetComponentInChildren<eng::Button>(true) : nullptr;
    if (!button)
        return;
    eng::Ref<TqLevelManager> self = this;
    // The listener holds a reference and tests it on each click, so a click after the manager is
    // gone does nothing.
    button->onClick().AddListener([self] {
        if (TqLevelManager* lm = self.Get())
            lm->SetTUTShown();
    });
}

// Puts the widgets and counters into the home-screen state. m_score is not reset here: Lose and
// ResetRunState zero it, and Win leaves it standing.
void TqLevelManager::ResetScreen()
{
    SetShown(m_winEffect, false);
    SetShown(m_winPanel, false);
    SetShown(m_losePanel, false);
    SetShown(m_hudPanel, false);
    SetShown(m_topUI, true);
    m_isStarted = false;
    m_isFinished = false;
    m_currLvl = UserData::GetCurrLevel();
    m_bottleCount = 0;
    if (m_lvlSlider)
        m_lvlSlider->ResetMe(m_currLvl);
    SetText(m_scoreText, std::to_string(m_score));
    const int best = UserData::GetBestScore();
    SetText(m_bestScoreText, "best: " + std::to_string(best));
    // Must be read before m_newRecord is cleared below; the mark set by Lose thus shows on one
    // home screen and then goes.
    SetShown(m_newRecordText, m_newRecord || NEW_LEVELS_COMING_SOON);
    if (NEW_LEVELS_COMING_SOON)
        SetText(m_newRecordText, "MORE LEVELS COMING SOON!");
    SetShown(m_bestScoreText, best != 0);
    m_hitCap = false;
    m_newRecord = false;
}

void TqLevelManager::Start()
{
    if (I.Get() != this)
        return;
    if (Pz::PzAdsHandler* ads = Pz::PzAdsHandler::Live()) {
        ads->SetPlayInProgress(false);
        if (UserData::GetCurrLevel() <= 0)
            ads->HideBanner();
        else
            ads->ShowBanner();
        ads->RequestInterstitial();
        ads->RequestRewaredVideo();
    }
    m_needSPawnBottle = true;
    // Every level fades in from black.
    if (FadeOutScreen* fade = FadeOutScreen::Instance()) {
        fade->Reset(1.0f);
        fade->BeginFade(-1, 1.0f);
    }
    TqLevelEntity* level = m_currLevel.Get();
    if (!level)
        return;
    level->transform().SetParent(&transform(), true);
    OpenHomePage();
    level->SetLevelUp(this);
    level->OnGameStart();

    const CameraView* home = &level->m_homeView;
    if (level->m_isRandomMap)
        if (TqBottle* first = level->GetFirstBottle(); first && first->m_randomView)
            home = &first->m_randomView->m_homeView;
    if (m_cameraView)
        m_cameraView->SetHomeView(*home);

    DailyCheck();
}

void TqLevelManager::DailyCheck()
{
    if (UserData::GetCurrCharacter() != -1 && m_firstGame)
        return;
    switch (DailyReward::Check()) {
    case DailyCheckResult::ChooseCharacter:
        m_firstGame = true;
        if (UIPage* choice = FindPage<UICharacterSelect>())
            choice->Enable(true);
        Pz::PzAdsHandler::HideBannerIfAny();
        break;
    case DailyCheckResult::OpenReward:
        OpenDailyPage();
        Pz::PzAdsHandler::HideBannerIfAny();
        break;
    case DailyCheckResult::None:
        break;
    }
}

// Returns null when there is no page manager or it lacks the page; callers go on without it. The
// log prefers the registered type name because the text of type.name() is implementation-defined.
UIPage* TqLevelManager::FindPage(const std::type_info& type)
{
    UIHandler* pages = UIHandler::I();
    if (!pages) {
        WarnOnce("UIHandler", "level manager: no page manager; the level runs without its pages");
        return nullptr;
    }
    UIPage* page = pages->GetMenu(type);
    if (!page) {
        const eng::TypeInfo* info = eng::TypeRegistry::Find(type);
        const std::string name = info ? info->name : std::string(type.name());
        WarnOnce(name, "level manager: the page manager holds no " + name + " page");
    }
    return page;
}

void TqLevelManager::OpenHomePage()
{
    UIHandler* pages = UIHandler::I();
    if (!pages)
        return;
    pages->HideAllMenus();
    if (UIPage* home = FindPage<UIHome>())
        pages->GotoMenu(home, false);
}

void TqLevelManager::OpenDailyPage()
{
    UIDailyRewardList* daily = UIDailyRewardList::I.Get();
    if (!daily)
        daily = FindPage<UIDailyRewardList>(); // not created yet: inactive in its file
    if (daily)
        daily->Enable(true);
}

void TqLevelManager::OnDestroy()
{
    if (I.Get() == this) {
        I = nullptr;
        EndPlayForAds();
    }
    Pz::PzAudioManager::StopAllSounds();
    TimeManager::ResetTime();
}

// ---- the frame ----

void TqLevelManager::Update()
{
    if (I.Get() != this || !m_currLevel)
        return;
    const bool effectsIdle = UpdateDiamonds();
    UpdateCharacterModel();
    m_timer += eng::Time::deltaTime;
    if (!m_isStarted)
        HomeStep();
    else if (m_isFinished)
        FinishedStep();
    else {
        CheckLooseObjects();
        CheckKickEnd();
        PlayStep(effectsIdle);
    }
}

void TqLevelManager::LateUpdate()
{
    if (I.Get() != this || !m_cameraView)
        return;
    // Keeps the world-space coin marker, which the diamonds fly to, beneath the counter of the
    // interface: the counter's screen position is projected onto the plane at the marker's own z.
    eng::Transform* coin = m_cameraView->m_coinMarker.Get();
    eng::Transform* uiCoin = m_cameraView->m_uiCoinMarker.Get();
    if (coin && uiCoin)
        coin->SetPosition(GetWorldPositionOnPlane(uiCoin->position(), coin->position().z));
}

// Turns effects that have played long enough into diamonds, moves the diamonds and drops those
// that have arrived. Returns true when nothing was or is in flight; NextObjectPhase waits for
// that.
bool TqLevelManager::UpdateDiamonds()
{
    // Taken before the removals below, so the frame in which the last diamond lands still reads as
    // busy.
    const bool hadDiamonds = !m_diamondList.empty();
    bool effectPlaying = false;
    for (const auto& e : m_diamondEffects) {
        if (!e)
            continue;
        if (e->IsPlaying() && e->GetPlayingTime() >= DIAMOND_SPAWN_TIME) {
            // AddDiamonds reads the particles the effect has at this moment, so it must come
            // before Stop and ResetMe.
            AddDiamonds(e.Get(), false);
            e->Stop(true);
            e->ResetMe();
        }
        effectPlaying = effectPlaying || e->IsPlaying();
    }
    if (CombineEffect* end = m_diamondEndGameEffect.Get()) {
        if (end->IsPlaying() && end->GetPlayingTime() >= END_DIAMOND_SPAWN_TIME) {
            AddDiamonds(end, false);
            end->Stop(true);
            end->ResetMe();
        }
    }
    // Runs backwards so that an erase does not shift entries that are still to be visited.
    for (size_t i = m_diamondList.size(); i-- > 0;) {
        TqDiamond* d = m_diamondList[i].Get();
        // OnUpdate returns true while the diamond is under way; false, or an empty reference,
        // takes the entry out of the list.
        if (d && !d->OnUpdate())
            continue;
        m_diamondList.erase(m_diamondList.begin() + static_cast<std::ptrdiff_t>(i));
        if (!d)
            continue; // destroyed from outside: nothing arrived
        // During play an arrival is worth one diamond. After the end Payout credits the whole
        // reward in one go, so an arrival only pulses the counter and nothing is counted twice.
        if (!m_isFinished)
            UserData::AddDiamonds(1);
        else
            PulseDiamondCounter();
        eng::Destroy(&d->gameObject());
    }
    // Diamonds spawned in this very step count too: otherwise the frame in which an
    // effect turns into diamonds would read as idle and let the next object in while
    // they fly.
    return !effectPlaying && !EndEffectPlaying() && !hadDiamonds && m_diamondList.empty();
}

bool TqLevelManager::EndEffectPlaying() const
{
    return m_diamondEndGameEffect && m_diamondEndGameEffect->IsPlaying();
}

void TqLevelManager::PulseDiamondCounter() { Reappear(m_diamondText); }

void TqLevelManager::UpdateCharacterModel()
{
    const int stored = UserData::GetCurrCharacter();
    if (stored == m_currentCharacter)
        return;
    // Remembered before the lookups, so a missing record or model is tried once and not every
    // frame, until the stored character changes.
    m_currentCharacter = stored;
    TqGameManager* gm = TqGameManager::I.Get();
    const CharacterSkin* record = gm && gm->m_rsManager ? gm->m_rsManager->GetCurrentCharacterInfo() : nullptr;
    if (!record)
        return;
    SetShown(m_dailyPlayer, false);
    for (const auto& p : m_players)
        SetShown(p, false);
    // A record with LevelPassed above 0 takes the daily model. Otherwise male records use
    // m_players[0] and the others m_players[1]; if the list is too short for that index, pick
    // stays empty and the error below follows.
    eng::Ref<TqPlayer> pick;
    if (record->LevelPassed > 0)
        pick = m_dailyPlayer;
    else if (m_players.size() > (record->male ? 0u : 1u))
        pick = m_players[record->male ? 0 : 1];
    if (!pick) {
        eng::Log::Error("TqLevelManager on \"" + gameObject().name() + "\": no player model for character " +
                        std::to_string(record->id));
        return;
    }
    m_player = pick;
    SetShown(pick, true);
    if (pick->m_meshRenderer && !record->m_mat.empty())
        pick->m_meshRenderer->SetSharedMaterial(eng::MaterialLibrary::Get(record->m_mat));
    pick->UpdateSkin(record->id);
}

// Looks from the centre marker towards the holder, the same convention PlayStep uses with the aim
// point. No holder gives the identity rotation; no centre marker, or one straight above or below,
// keeps the holder's rotation.
glm::quat TqLevelManager::HomeLookRotation() const
{
    eng::Transform* holder = m_playerHolder.Get();
    eng::Transform* centre = m_cameraView ? m_cameraView->m_cameraCenterMarker.Get() : nullptr;
    if (!holder)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (!centre)
        return holder->rotation();
    return LookAlong(holder->position() - centre->position()).value_or(holder->rotation());
}

eng::Transform* TqLevelManager::LevelPlayerMarker() const
{
    TqLevelEntity* level = m_currLevel.Get();
    return level && level->m_playerMarker ? &level->m_playerMarker->transform() : nullptr;
}

void TqLevelManager::HomeStep()
{
    if (m_playerHolder)
        m_playerHolder->SetRotation(HomeLookRotation());
    // The object to stand at: the first of the batch, else the last object of the level, else the
    // current one. TakeBottles fills one of the first two.
    TqBottle* shown = m_firstBottleInGroup ? m_firstBottleInGroup.Get()
                      : m_lastBottle       ? m_lastBottle.Get()
                                           : m_currentBottle.Get();
    if (shown && !shown->IsRemoved())
        MoveMarkersTo(shown);
    // On the home screen the level's marker jumps to its goal; PlayStep glides it there instead.
    if (eng::Transform* marker = LevelPlayerMarker(); marker && m_playerPosMarker)
        marker->SetPosition(m_playerPosMarker->position());
    // Runs even under a modal page, so the opening objects are in place behind it; the page only
    // holds back the start.
    CheckBottle();
    if (HaveModalPage())
        return;
    const bool tap = eng::Input::GetMouseButtonUp(0) && m_timer > HOME_TAP_DELAY && PressTouchedNoUI();
    // Until the tutorial has been seen, play starts without a tap, and OnGameStart then shows the
    // tutorial canvas.
    if (!UserData::IsTUTShown() || tap)
        OnGameStart();
}

bool TqLevelManager::HaveModalPage() const
{
    const UIHandler* pages = UIHandler::I();
    return pages && pages->HaveModalNode();
}

void TqLevelManager::FinishedStep()
{
    if (m_playerHolder)
        m_playerHolder->SetRotation(
            eng::Slerp(m_playerHolder->rotation(), HomeLookRotation(), eng::Time::deltaTime * 20.0f));
}

void TqLevelManager::PlayStep(bool effectsIdle)
{
    const float dt = eng::Time::deltaTime;
    m_playedTimer += dt;
    // The phase timer runs only while a next object is due. Zeroing it otherwise makes each phase
    // begin at 0, which the crossing test for MOVE_OUT_TIME relies on.
    if (m_needSPawnBottle)
        NextObjectPhase(effectsIdle);
    else
        m_stateTimer = 0.0f;

    if (m_targetMov)
        m_targetMov->OnUpdate();

    // Aim point.
    glm::vec3 p = m_targetMarker ? m_targetMarker->position() : glm::vec3(0.0f);
    // Later sources override earlier ones: the marker's place, then the moving aim once the
    // character is ready, then the aim point of an object being kicked, which also pulls the
    // marker along.
    if (m_isReadyToKick && !m_needSPawnBottle && m_targetMov)
        p = m_targetMov->GetCenterTargetWorldPos();
    if (TqBottle* t = m_targetingBottle.Get(); t && t->m_aimTarget) {
        p = t->m_aimTarget->position();
        if (m_targetMarker)
            m_targetMarker->SetPosition(p);
    }

    // Facing.
    if (eng::Transform* holder = m_playerHolder.Get()) {
        // Turn rate per second: 30 while running to the next object, 10 during a kick, 5 while
        // aiming. At 60 frames a second that is a share of 0.5, about 0.17 and about 0.08 of the
        // remaining turn per frame.
        float r = 30.0f;
        if (m_targetingBottle)
            r = 10.0f;
        else if ((m_targetMov && m_targetMov->IsTargeting()) || m_isReadyToKick)
            r = 5.0f;
        if (const auto q = LookAlong(holder->position() - p))
            holder->SetRotation(eng::Slerp(holder->rotation(), *q, dt * r));
    }

    // Moving.
    eng::Transform* marker = LevelPlayerMarker();
    if (marker && m_playerPosMarker)
        marker->SetPosition(eng::SmoothDamp(marker->position(), m_playerPosMarker->position(), m_movVel,
                                            MOVE_SMOOTH_TIME, eng::INFINITY_F, dt));

    Lean(marker, p);

    // Arrival.
    if (!m_isReadyToKick && marker && m_playerPosMarker &&
        glm::distance(marker->position(), m_playerPosMarker->position()) < ARRIVE_DISTANCE &&
        (!m_firstObject || !m_cameraView || m_cameraView->IsRotateDone())) {
        // Ends the approach. For the opening object the camera's rotation has to be done as well;
        // later ones need the distance alone. The flag keeps this block from running again until
        // GetNextBottle clears it for the next run.
        m_isReadyToKick = true;
        if (m_targetMov)
            m_targetMov->SetTargetsActive();
        if (m_player)
            m_player->OnAction(TqPlayer::IDLE);
        m_firstObject = false;
    }
}

// During a kick at a bottle, slides the model (the player's first child) towards the target by the
// distance the character still lacks; at other times it eases the model back to its origin. The
// player object itself is not moved.
void TqLevelManager::Lean(eng::Transform* marker, const glm::vec3& p)
{
    TqPlayer* player = m_player.Get();
    if (!player || player->transform().childCount() == 0)
        return;
    eng::Transform* model = player->transform().GetChild(0);
    TqBottle* b = m_targetingBottle.Get();
    if (b && b->IsBottle() && marker && b->m_aimTarget && b->m_playerPosMarker) {
        const eng::Transform* pm = b->m_playerPosMarker.Get();
        const float reach = pm->parent() ? glm::distance(pm->position(), pm->parent()->position()) : 0.0f;
        // What is missing beyond the authored standing distance: 2.0 to the target with a reach of
        // 1.5 leaves 0.5. That exceeds LEAN_MIN, so a model at its origin moves 0.05 x 0.5 = 0.025
        // in the first frame.
        const float d = glm::length(Horizontal(p - marker->position())) - reach;
        if (d >= LEAN_MIN) {
            // Points from the target to the marker, in the player's local space and flattened
            // again after the turn; the -d below reverses it, so the goal lies towards the target.
            // A length near zero gives no lean instead of a division by zero.
            glm::vec3 u = Horizontal(player->transform().InverseTransformDirection(
                Horizontal(marker->position() - b->m_aimTarget->position())));
            const float len = glm::length(u);
            u = len < 0.00001f ? glm::vec3(0.0f) : u / len;
            const glm::vec3 goal = u * -d;
            model->SetLocalPosition(eng::Lerp(model->localPosition(), goal, LEAN_SHARE));
        }
        // Leaves even when d is below LEAN_MIN, so a lean already taken is held until the kick is
        // over.
        return;
    }
    model->SetLocalPosition(eng::Lerp(model->localPosition(), glm::vec3(0.0f), LEAN_BACK_SHARE));
}

void TqLevelManager::NextObjectPhase(bool effectsIdle)
{
    const float s = m_stateTimer;
    m_stateTimer += eng::Time::deltaTime;
    const float s2 = m_stateTimer;
    TqBottle* current = m_currentBottle.Get();
    if (s < MOVE_OUT_TIME && MOVE_OUT_TIME <= s2 && current) {
        if (current->m_takeOutWhenFinish) {
            current->m_takeOutWhenFinish = false;
            if (m_grabHand) {
                eng::Transform* centre = m_cameraView ? m_cameraView->m_cameraCenterMarker.Get() : nullptr;
                m_grabHand->ShowGrabHand(current, centre ? centre->position() : glm::vec3(0.0f));
            }
        }
        current->MovOut();
        return;
    }
    const bool levelComplete = m_bottleCount == m_lvlBottleLenght;
    if (!effectsIdle && (HaveNextBottle() || levelComplete))
        return;
    const bool advance = s2 > NEXT_TIME || (s2 >= WIN_TIME && levelComplete) ||
                         (m_bottleCount < m_lvlBottleLenght && current && current->IsBottle() && s2 >= NEXT_BOTTLE_TIME);
    if (!advance)
        return;
    const auto list = GetNextBottle();
    if (list && !list->empty()) {
        TakeBottles(*list, false);
    } else if (m_lastBottle || (m_currLevel && !m_currLevel->IsEmpty()) || m_bottleCount < m_lvlBottleLenght) {
        // The rest of the group in play: also when the objects still to come were all
        // cleared before they came in (none of them became the last one).
        MoveTarget();
    }
    m_needSPawnBottle = false;
}

void TqLevelManager::MoveMarkersTo(TqBottle* b)
{
    if (!b)
        return;
    if (m_targetMarker && b->m_aimTarget)
        m_targetMarker->SetPosition(b->m_aimTarget->position());
    if (m_playerPosMarker && b->m_playerPosMarker)
        m_playerPosMarker->SetPosition(b->m_playerPosMarker->position());
}

void TqLevelManager::TakeBottles(const std::vector<TqBottle*>& list, bool activatePlayer)
{
    m_firstBottleInGroup = nullptr;
    m_currentBottle = list.front();
    if (activatePlayer && m_player)
        m_player->OnBottleActive(list.front());
    for (TqBottle* b : list)
        OnReady(b);
    if (!m_lastBottle && m_currentBottle && m_currLevel && m_currLevel->IsEmpty())
        m_lastBottle = m_currentBottle;
    else
        m_firstBottleInGroup = list.front();
    MoveMarkersTo(m_currentBottle.Get());
    // A group is played from its first object's spot, as it is framed by that object's
    // view, also when that object was cleared before the group came in: the others'
    // spots may leave the rest of the group out of reach.
    const TqBottle* framing = m_currLevel && m_currentBottle ? m_currLevel->FramingOf(*m_currentBottle) : nullptr;
    if (framing && framing != m_currentBottle.Get() && framing->m_playerPosMarker && m_playerPosMarker)
        m_playerPosMarker->SetPosition(framing->m_playerPosMarker->position());
}

void TqLevelManager::CheckBottle()
{
    if (!m_needSPawnBottle || !m_currLevel)
        return;
    // Null is passed because no object has been kicked yet; this fetches the opening batch.
    const auto list = m_currLevel->GetNextBottle(nullptr);
    if (list && !list->empty())
        TakeBottles(*list, true);
    else if (m_lastBottle || !m_currLevel->IsEmpty())
        OnReady(nullptr);
    // Cleared even when nothing came, so the home screen asks once and not every frame.
    m_needSPawnBottle = false;
}

void TqLevelManager::OnGameStart()
{
    if (m_isStarted)
        return;
    Pz::PzGARemoteCfgs::UpdateConfigs();
    if (Pz::PzAdsHandler* ads = Pz::PzAdsHandler::Live()) {
        ads->OnFirstPlay();
        ads->SetPlayInProgress(true);
    }
    if (!m_waterEffects.empty())
        m_bottleEffect = m_waterEffects[static_cast<size_t>(std::max(UserData::GetCurrentBottle(), 0)) %
                                        m_waterEffects.size()];
    SetShown(m_hudPanel, true);
    SetShown(m_bestScoreText, false);
    SetShown(m_newRecordText, false);
    m_hitCap = false;
    m_isStarted = true;
    m_isFinished = false;
    m_firstObject = true;
    if (UIHandler* pages = UIHandler::I())
        pages->HideAllMenus();
    Pz::Analytics::NewProgressionEvent(Pz::ProgressionStatus::Start, UserData::GetCurrLevelID());
    m_gemsBefore = UserData::GetDiamonds();
    m_playedTimer = 0.0f;

    TqLevelEntity* level = m_currLevel.Get();
    OnReady(nullptr);
    m_lvlBottleLenght = level ? static_cast<int>(level->m_bottles.size()) : 0;
    TqBottle* current = m_currentBottle.Get();
    ShowFraming();
    if (level)
        level->OnGameStart();
    if (m_targetMov)
        m_targetMov->SetBottlesActive();
    if (current)
        current->ActiveCap();
    SetShown(m_bonusBar, UserData::GetCurrLevel() > 3);
    if (!m_lastBottle && current && level && level->IsEmpty())
        m_lastBottle = current;
    SetShown(m_tutCanvas, !UserData::IsTUTShown());
    const bool tutHidden = !m_tutCanvas || !m_tutCanvas->activeSelf();
    SetShown(m_topUI, tutHidden);
    SetShown(m_diamondText, tutHidden);
}

std::optional<std::vector<TqBottle*>> TqLevelManager::GetNextBottle()
{
    if (m_player)
        m_player->ResetTrails();
    m_isDoublePoint = m_bonusBar && m_bonusBar->IsDoublePointActived();
    m_hit = false;
    SetSliderGoal();
    if (m_targetMov)
        m_targetMov->RemoveTarget(m_currentBottle.Get());
    if (m_bottleCount >= m_lvlBottleLenght) {
        Win();
        return std::nullopt;
    }
    if (m_isDoublePoint)
        ActiveX2Point();
    TqLevelEntity* level = m_currLevel.Get();
    if (!m_currentBottle || !level || level->IsEmpty())
        return std::nullopt;
    auto list = level->GetNextBottle(m_currentBottle.Get());
    if (!list || list->empty())
        return list;
    for (TqBottle* b : *list)
        b->ActiveCap();
    m_isReadyToKick = false;
    m_currentBottle = list->front();
    if (m_player)
        m_player->OnBottleActive(list->front());
    ShowFraming();
    if (m_player) {
        m_player->OnAction(TqPlayer::RUN);
        // Running limbs would shove whatever lies loose on the way (bodies released by
        // earlier hits) into the standing bottles; they strike again with the kick.
        m_player->SetCollition(false);
    }
    Slowmo()->SetStop();
    if (m_targetMov)
        m_targetMov->HideMoveTarget();
    return list;
}

void TqLevelManager::ShowFraming()
{
    const TqBottle* current = m_currentBottle.Get();
    const TqLevelEntity* level = m_currLevel.Get();
    const TqBottle* framing = current && level ? level->FramingOf(*current) : current;
    if (framing && framing->m_view && m_cameraView)
        m_cameraView->m_view = framing->m_view->m_view;
}

bool TqLevelManager::HaveNextBottle()
{
    if (!m_currLevel)
        return false;
    const auto list = m_currLevel->GetNextBottle(m_currentBottle.Get());
    return list && !list->empty();
}

void TqLevelManager::SetSliderGoal()
{
    // The length test also guards the division; 3 of 12 objects give 0.25.
    if (m_lvlSlider && m_lvlBottleLenght > 0)
        m_lvlSlider->m_desiredAmount = static_cast<float>(m_bottleCount) / static_cast<float>(m_lvlBottleLenght);
}

bool TqLevelManager::IsBlocked(const TqBottle* b) const { return m_currLevel && b && m_currLevel->CheckDepend(b); }

void TqLevelManager::OnReady(TqBottle* b)
{
    if (m_isFinished || !m_targetMov)
        return;
    m_targetMov->OnReady(b);
    // Runs after the aim handler has readied its targets: those whose object still supports a
    // standing one are switched off. MoveTarget switches them on once that dependency is gone.
    for (TqTargetHandler* t : m_targetMov->GetActiveTargets())
        if (IsBlocked(t->Bottle()))
            t->gameObject().SetActive(false);
}

void TqLevelManager::MoveTarget()
{
    if (m_isFinished || !m_targetMov)
        return;
    for (TqTargetHandler* t : m_targetMov->GetUnActiveTargets())
        if (!IsBlocked(t->Bottle()))
            t->Active();
    if (m_player)
        SetShown(m_player->m_targetPoint, true);
    m_targetMov->StartMove();
}

// ---- the kick ----

void TqLevelManager::KickBottle(TqTargetHandler* t, bool perfect, bool isLose)
{
    TqBottle* b = t ? t->Bottle() : nullptr;
    // From here on the current object is the one aimed at, not the first of the batch; scoring,
    // effects and the next lookup all read it.
    m_currentBottle = b;
    TqPlayer* player = m_player.Get();
    if (!b || !player) {
        m_targetingBottle = b;
        return;
    }
    const float aimZ = b->m_aimTarget ? b->m_aimTarget->position().z : b->transform().position().z;
    player->SetCollition(true);
    if (isLose) {
        // A miss kicks at the height of the moving aim: its screen position is projected onto the
        // plane at the object's depth and only y is used.
        const glm::vec3 marker =
            m_targetMov && m_targetMov->m_target ? m_targetMov->m_target->position() : glm::vec3(0.0f);
        const float y = GetWorldPositionOnPlane(marker, aimZ).y;
        player->OnBottleActive(nullptr);
        player->Kick(y, false, false);
    } else {
        const bool strike = m_bonusBar && m_bonusBar->IsDoublePointActived();
        const float y = b->m_aimTarget ? b->m_aimTarget->position().y : b->transform().position().y;
        // The last kick of the level is a kick even for an object marked for punching.
        if (IsLastKick() || b->IsBottle())
            player->Kick(y, perfect, strike);
        else if (b->m_shouldPunch)
            player->Punch(y, perfect, strike);
        else
            player->Kick(y, perfect, strike);
        if (IsLastKick())
            Slowmo()->DoSlowmotion(false);
    }
    // Opens the kick: a cap contact counts only while this is set, and CheckKickTimeout starts to
    // measure. CountHit clears it.
    m_targetingBottle = b;
}

void TqLevelManager::HitCap(bool perfect, float factor)
{
    // Records that the timing was accepted, before the limb arrives. The points follow in
    // CountHit, at the contact or at the timeout; until then this flag already keeps Lose from
    // ending the level.
    m_hitCap = true;
    m_hitCapPerfect = perfect;
    if (m_currentBottle)
        m_currentBottle->HitCap();
    m_stateTimer = 0.0f;
    m_hitFactor = factor;
}

void TqLevelManager::OnPlayerHitBottleCap(eng::GameObject* /*o*/)
{
    TqPlayer* player = m_player.Get();
    // The target point doubles as a guard: a counted hit and a miss both hide it, so further
    // contacts of the same swing end here.
    if (!player || !player->m_targetPoint || !player->m_targetPoint->activeSelf())
        return;
    // Only a launched kick or punch meets a cap. The accepted-hit flag stays set from the
    // last hit until the next stop, so a touch while the character winds up or stands
    // would otherwise count as a free hit (or, after a miss, throw the level over).
    if (!m_targetingBottle)
        return;
    if (!m_hitCap) {
        // The cap was touched without accepted timing. The level gets the loss and lets its
        // objects fall; no points are counted.
        SetShown(player->m_targetPoint, false);
        if (m_currLevel)
            m_currLevel->OnLose(m_currentBottle.Get());
        return;
    }
    if (m_hit)
        return;
    CountHit(*player);
}

void TqLevelManager::CountHit(TqPlayer& p)
{
    TqPlayer* player = &p;
    TqBottle* current = m_currentBottle.Get();
    Slowmo()->SetStop();
    SetShown(player->m_targetPoint, false);
    m_anyStrike = true;
    m_unreachedBottle = nullptr;
    ++m_bottleCount;
    ScoreHit();
    if (!current)
        return;
    current->PushCap(player->GetKickDir(), m_hitFactor);
    m_needSPawnBottle = true;
    m_stateTimer = 0.0f;
    if (m_targetMov)
        m_targetMov->RemoveTarget(current);
    current->OnKick(true);
    if (m_cameraView && m_cameraView->m_cameraFollow)
        m_cameraView->m_cameraFollow->SmallShake();
    current->SetRemoved();
    if (m_currLevel)
        m_currLevel->OnDependRemoved(current, player->GetKickVel());
    m_targetingBottle = nullptr;
    PlayHitEffects();
}

void TqLevelManager::OnPlayerHitBottleBody(eng::Rigidbody* rgBody, const glm::vec3& pos)
{
    if (m_hitCap || !rgBody)
        return;
    eng::GameObject* body = &rgBody->gameObject();
    for (const auto& hit : m_hitBottleBodies)
        if (hit.Get() == body)
            return;
    m_hitBottleBodies.emplace_back(body);
    m_anyStrike = true;

    TqBottle* struck = nullptr;
    if (m_currLevel)
        for (const auto& b : m_currLevel->m_bottles)
            if (b && (b->m_bodyRgBody.Get() == rgBody || b->m_capRgBody.Get() == rgBody)) {
                struck = b.Get();
                break;
            }
    if (!struck)
        return;
    Pz::PzAudioManager::Play(NumberedSound("ContentHit", 3), 1.0f, 0.0f, false);
    TqPlayer* player = m_player.Get();
    if (player)
        player->StopStrikeEffect();
    if (TqBottle* current = m_currentBottle.Get(); current && current->IsBottle()) {
        if (m_bottleEffect && current->m_aimTarget)
            m_bottleEffect->PlayEffect(current->m_aimTarget->position(), true);
        Pz::PzAudioManager::Play("WaterImpactBig", 1.0f, 0.0f, false);
    }
    const glm::vec3 kickVel = player ? player->GetKickVel() : glm::vec3(0.0f);
    const glm::vec3 kickPoint =
        player && player->m_targetEffectHolder ? player->m_targetEffectHolder->position() : pos;
    struck->PushBottle(kickVel, kickPoint, glm::vec3(0.0f));
    if (m_cameraView && m_cameraView->m_cameraFollow)
        m_cameraView->m_cameraFollow->Shake();
    if (!struck->IsBottle() && player)
        player->SetCollition(false);
    if (!m_hurtAnim)
        m_hurtAnim = rgBody->mass() >= HURT_MASS;
    if (m_hitDustEffect) {
        m_hitDustEffect->Stop(true);
        m_hitDustEffect->Play(pos);
    }
}

// ---- scoring and the hit effects ----

void TqLevelManager::ScoreHit()
{
    const int level = UserData::GetCurrLevel() + 1;
    const bool doublePoint = m_bonusBar && m_bonusBar->IsDoublePointActived();
    const bool perfect = m_hitCapPerfect;
    TqBottle* current = m_currentBottle.Get();
    const bool splash = current && current->IsBottle() && m_bottleEffect && current->m_aimTarget;
    int points = level;
    int coins = 1;
    if (perfect || (doublePoint && m_isDoublePoint)) {
        if (doublePoint && m_isDoublePoint) {
            points = 2 * level;
            coins = 2;
        }
        PlayHaptic(Pz::PzHaptics::Pattern::Success);
        if (splash)
            m_bottleEffect->PlayEffect(current->m_aimTarget->position(), true);
        m_isDoublePoint = doublePoint;
        if (perfect) {
            points *= 2;
            coins *= 2;
        }
    } else {
        PlayHaptic(Pz::PzHaptics::Pattern::Heavy);
        if (splash)
            m_bottleEffect->PlayEffect(current->m_aimTarget->position(), false);
    }
    m_score += points;
    m_scoreInLevel += points;
    m_scoreCointCount += coins;
    SetText(m_scoreText, std::to_string(m_score));
    Reappear(m_scoreText);
    SetSliderGoal();
    const std::string text = perfect ? FormatInt("<size=40%>Perfect\n</size>+{0}", points) : FormatInt("+{0}", points);
    ShowScorePopup(CurrentAimTarget(), text);
    m_hit = true;
}

void TqLevelManager::ShowScorePopup(const glm::vec3& aimTarget, const std::string& text)
{
    // The floating text rises from POPUP_RISE of the screen above the aim point's position.
    Pz::PzTextPopupHandler* popups = m_textPopupHandler ? m_textPopupHandler.Get() : Pz::PzTextPopupHandler::I.Get();
    if (!popups) {
        WarnOnce("PzTextPopupHandler", "level manager: no floating texts in the scene; score \"" + text + "\" not shown");
        return;
    }
    eng::Camera* camera = eng::Camera::main();
    glm::vec3 at = camera ? camera->WorldToScreenPoint(aimTarget) : glm::vec3(0.0f);
    at.y += POPUP_RISE * static_cast<float>(eng::Screen::height);
    at.z = 0.0f;
    popups->ShowText(at, text, POPUP_SPEED);
}

glm::vec3 TqLevelManager::CurrentAimTarget() const
{
    TqBottle* b = m_currentBottle.Get();
    if (!b)
        return glm::vec3(0.0f);
    return b->m_aimTarget ? b->m_aimTarget->position() : b->transform().position();
}

// Prefers an effect whose object is inactive and so not in use. If all are active the first is
// taken and PlayBurst restarts it; an empty list gives null.
CombineEffect* TqLevelManager::GetDiamondEffect() const
{
    for (const auto& e : m_diamondEffects)
        if (e && !e->gameObject().activeSelf())
            return e.Get();
    return m_diamondEffects.empty() ? nullptr : m_diamondEffects.front().Get();
}

namespace {

void PlayBurst(CombineEffect* e, int maxParticles, const glm::vec3& at)
{
    if (!e)
        return;
    // Stopped first so that an effect still in use starts afresh; the particle limit is set before
    // Play so that it holds for this burst.
    e->Stop(true);
    if (TqParticleHelper* helper = e->GetComponentInChildren<TqParticleHelper>(true))
        helper->SetMax(maxParticles);
    e->Play(at);
}

} // namespace

void TqLevelManager::PlayHitEffects()
{
    const glm::vec3 aim = CurrentAimTarget();
    if (m_hitCapPerfect) {
        PlayBurst(GetDiamondEffect(), PERFECT_BURST, aim);
        Pz::PzAudioManager::Play("PerfectHit", 1.0f, 0.05f, false);
        Slowmo()->DoSlowmotion(true);
    } else if (m_hitDustEffect) {
        // The dust appears halfway between the striking limb's effect point and the aim point;
        // without such a point both ends are the aim point, and so is the middle.
        const glm::vec3 holder =
            m_player && m_player->m_targetEffectHolder ? m_player->m_targetEffectHolder->position() : aim;
        m_hitDustEffect->Stop(true);
        m_hitDustEffect->Play((holder + aim) * 0.5f);
    }
    // Independent of the branch above, so a perfect hit on a bottle asks for two bursts.
    if (TqBottle* b = m_currentBottle.Get(); b && b->IsBottle())
        PlayBurst(GetDiamondEffect(), BOTTLE_BURST, aim);
}

// Puts a diamond object in the place of each particle the effect has at this moment and sends it
// to the coin marker. Without a prefab, a marker or a particle helper nothing is created, and the
// caller still stops the effect.
void TqLevelManager::AddDiamonds(CombineEffect* e, bool endGame)
{
    if (!e || !m_diamondObjPrefab || !m_cameraView || !m_cameraView->m_coinMarker)
        return;
    TqParticleHelper* helper = e->GetComponentInChildren<TqParticleHelper>(true);
    if (!helper)
        return;
    eng::Transform* coin = m_cameraView->m_coinMarker.Get();
    const std::vector<eng::Particle> particles = helper->GetParticles(); // finds the system too
    // Particle positions are in the simulation space of their system, hence the matrix; without a
    // system they are taken as world positions. helper->ps is read only now because GetParticles
    // fills it.
    const glm::mat4 toWorld = helper->ps ? helper->ps->SimulationToWorld() : glm::mat4(1.0f);
    for (const eng::Particle& particle : particles) {
        eng::GameObject* go = eng::Instantiate(*m_diamondObjPrefab, coin);
        TqDiamond* d = go ? go->GetComponent<TqDiamond>() : nullptr;
        if (!d) {
            if (go)
                eng::Destroy(go);
            eng::Log::Error("TqLevelManager: m_diamondObjPrefab \"" + m_diamondObjPrefab->name() +
                            "\" has no TqDiamond");
            // One failure ends the loop, since the remaining copies would come from the same
            // prefab and the error would be logged for each.
            return;
        }
        go->transform().SetPosition(glm::vec3(toWorld * glm::vec4(particle.m_position, 1.0f)));
        d->SetTarget(coin, endGame ? 0.6f : 1.0f);
        m_diamondList.emplace_back(d);
    }
}

// ---- outcome ----

void TqLevelManager::Losing()
{
    TqLevelManager* live = I.Get();
    if (!live)
        return;
    live->m_isLosing = true;
    live->RemoveLife();
    if (live->m_player)
        live->m_player->SetCollition(true);
    live->StartCoroutine(live->LosingSequence());
}

bool TqLevelManager::LifeDisplayFinished() const
{
    // A hidden display counts as finished: the manager hides it at creation, so its
    // marks never reach the player and must not hold the level back.
    LifeHandler* life = m_lifeHandler.Get();
    return !life || !life->gameObject().activeInHierarchy() || life->IsFinished();
}

eng::Routine TqLevelManager::LosingSequence()
{
    co_await eng::WaitForSeconds(0.15f);
    co_await eng::WaitUntil([this] { return LifeDisplayFinished(); });
    // Unscaled time keeps the limit at three real seconds even in slow motion.
    const float giveUp = eng::Time::unscaledTime + LOSING_WAIT_LIMIT;
    while (!CharacterSettled() && eng::Time::unscaledTime < giveUp)
        co_await eng::NextFrame();
    Lose(true);
}

void TqLevelManager::RemoveLife()
{
    if (m_currLife <= 0)
        return;
    // The display gets the number before the decrement: with 3 lives it is told 3, and 2 remain.
    if (m_lifeHandler)
        m_lifeHandler->OnLoseLife(m_currLife);
    --m_currLife;
}

void TqLevelManager::Lose(bool playLoseAnim)
{
    if (m_isFinished || m_hitCap)
        return;
    m_uiShown = false;
    Pz::Analytics::NewProgressionEvent(Pz::ProgressionStatus::Fail, UserData::GetCurrLevelID());
    TqPlayer* player = m_player.Get();
    if (playLoseAnim && player)
        player->OnAction(m_hurtAnim ? TqPlayer::HURT : TqPlayer::LOSE);
    if (m_scoreInLevel <= 0)
        SetShown(m_losePlusDiamondText, false);
    else
        SetText(m_losePlusDiamondText, DiamondText(m_scoreCointCount * DIAMONDS_PER_COIN_UNIT));
    UserData::Vibrate();
    if (player)
        player->StopStrikeEffect();
    SetText(m_failedText, (m_lvlSlider ? m_lvlSlider->GetPercentString() : std::string("0%")) + " COMPLETED");
    SetShown(m_topUI, false);
    Pz::PzAudioManager::Play("Lose", 1.0f, 0.0f, false);
    SetShown(m_hudPanel, false);
    m_isFinished = true;
    EndPlayForAds();
    if (m_targetMov)
        m_targetMov->HideAim();
    m_newRecord = UserData::SetBestScore(m_score);
    if (UserStorage* storage = UserStorage::Instance())
        storage->SubmitLeaderboard(UserStorage::TOP_SCORE, UserData::GetBestScore());
    m_score = 0;
    m_timer = 0.0f;
    StartCoroutine(LoseSequence());
}

eng::Routine TqLevelManager::LoseSequence()
{
    UserData::ResetFirstTimePlay();
    // With points earned, the sequence pays them out as diamonds; with none, it only waits until
    // the end page is closed. Both ways end in Replay.
    if (m_scoreInLevel > 0) {
        const int reward = m_scoreCointCount * DIAMONDS_PER_COIN_UNIT;
        SetText(m_losePlusDiamondText, DiamondText(reward));
        co_await eng::WaitForSeconds(0.25f);
        co_await InterstitialAndPanel(m_losePanel.Get());
        co_await eng::WaitForSeconds(0.15f);
        if (UIEndGame* endGame = FindPage<UIEndGame>())
            endGame->ShowUI(true);
        // Cleared ahead of Payout, which reads the flag only after the page has closed, so a value
        // left from an earlier level does not count.
        X5COINS = false;
        co_await Payout(reward, m_losePlusDiamondText.Get());
        co_await eng::WaitForEndOfFrame();
    } else {
        co_await eng::WaitForSeconds(0.5f);
        co_await InterstitialAndPanel(m_losePanel.Get());
        UIEndGame* endGame = FindPage<UIEndGame>();
        if (endGame)
            endGame->ShowUI(false);
        co_await WaitWhileEnabled(endGame);
    }
    Replay();
    m_uiShown = true;
}

void TqLevelManager::EndPlayForAds()
{
    if (Pz::PzAdsHandler* ads = Pz::PzAdsHandler::Live())
        ads->SetPlayInProgress(false);
}

eng::Routine TqLevelManager::InterstitialAndPanel(eng::GameObject* panel)
{
    // From level index 2 on; with no interstitial showing the sequence goes on at once.
    const eng::Ref<eng::GameObject> shownPanel = panel;
    Pz::PzAdsHandler* ads = Pz::PzAdsHandler::Live();
    if (ads && m_currLvl > 1)
        ads->ShowInterstitial(true, false);
    TqPlayer* player = m_player.Get();
    eng::Animator* animator = player ? player->m_animator.Get() : nullptr;
    const float speed = animator ? animator->speed() : 1.0f;
    const eng::Ref<eng::Animator> held = animator;
    while (Pz::PzAdsHandler::Live() && Pz::PzAdsHandler::Live()->IsInterstitialShowing()) {
        if (eng::Animator* a = held.Get())
            a->SetSpeed(0.0f);
        co_await eng::NextFrame();
    }
    if (eng::Animator* a = held.Get())
        a->SetSpeed(speed);
    if (eng::GameObject* p = shownPanel.Get())
        p->SetActive(true);
}

eng::Routine TqLevelManager::WaitWhileEnabled(UIPage* page)
{
    // The reference is tested on each check, so a null page, or one destroyed while open, ends the
    // wait and cannot hold up the sequence.
    const eng::Ref<UIPage> ref = page;
    co_await eng::WaitWhile([ref] {
        const UIPage* p = ref.Get();
        return p && p->IsEnabled();
    });
}

eng::Routine TqLevelManager::WaitForDiamondCounter()
{
    if (!m_diamondUI) {
        WarnOnce("UIDiamondText", "level manager: no diamond counter (m_diamondUI); the payout does not wait for it");
        co_return;
    }
    // A counter switched off never counts: it must not hold the level.
    co_await eng::WaitUntil([this] {
        const UIDiamondText* counter = m_diamondUI.Get();
        return !counter || !counter->isActiveAndEnabled() || counter->IsFinished();
    });
}

eng::Routine TqLevelManager::Payout(int reward, eng::TextGraphic* diamondText)
{
    // The player closes the end-game page with a claim button.
    co_await WaitWhileEnabled(FindPage<UIEndGame>());
    co_await eng::WaitForEndOfFrame();
    co_await eng::WaitWhile([] {
        TqGameManager* gm = TqGameManager::I.Get();
        return gm && gm->m_waittingForVideo;
    });
    if (X5COINS)
        reward *= VIDEO_CLAIM_FACTOR;
    eng::Ref<eng::TextGraphic> text = diamondText;
    if (text) {
        text->SetText(DiamondText(reward));
        Reappear(text);
    }
    if (CombineEffect* end = m_diamondEndGameEffect.Get()) {
        const eng::Transform* plane = m_cameraView ? m_cameraView->m_cameraEndGameCoinMarker.Get() : nullptr;
        const glm::vec3 screen = text ? text->transform().position() : glm::vec3(0.0f);
        const glm::vec3 at = GetWorldPositionOnPlane(screen, plane ? plane->position().z : 0.0f);
        PlayBurst(end, std::min(reward, X5COINS ? END_BURST_MAX_X5 : END_BURST_MAX), at);
    }
    co_await eng::WaitForEndOfFrame();
    co_await eng::WaitForEndOfFrame();
    co_await eng::WaitWhile([this] { return !m_diamondList.empty() || EndEffectPlaying(); });
    UserData::AddDiamonds(reward);
    co_await WaitForDiamondCounter();
}

void TqLevelManager::Win()
{
    if (m_isFinished)
        return;
    m_uiShown = false;
    Pz::Analytics::NewProgressionEvent(Pz::ProgressionStatus::Complete, UserData::GetCurrLevelID());
    UserData::SetBestScore(m_score);
    UserData::Vibrate();
    TqPlayer* player = m_player.Get();
    if (player)
        player->StopStrikeEffect();
    SetShown(m_topUI, false);
    Pz::PzAudioManager::Play("Win", 1.0f, 0.0f, false);
    SetShown(m_winEffect, true);
    SetShown(m_hudPanel, false);
    SetShown(m_envBar, false);
    m_isFinished = true;
    EndPlayForAds();
    if (m_targetMov)
        m_targetMov->HideAim();
    m_timer = 0.0f;

    if (TqLevelEntity* level = m_currLevel.Get(); level && m_cameraView) {
        const CameraView* view = &level->m_winView;
        if (level->m_isRandomMap)
            if (TqBottle* last = level->GetLastBottle(); last && last->m_randomView)
                view = &last->m_randomView->m_winView;
        m_cameraView->SetHomeView(*view);
    }
    SetText(m_completeText, FormatInt("LEVEL {0} COMPLETED!", UserData::GetCurrLevel() + 1));
    UserData::SetLastRandomLevel(TqLevelLoader::GetLevel());
    StartCoroutine(WinSequence());
}

eng::Routine TqLevelManager::WinSequence()
{
    const int reward = m_scoreCointCount * DIAMONDS_PER_COIN_UNIT;
    SetText(m_winPlusDiamondText, DiamondText(reward));
    SetShown(m_winPlusDiamondText, false);
    if (m_player)
        m_player->OnAction(TqPlayer::WIN);

    // Read before NextLevel below changes the stored number, so the bar shows the progress of the
    // level just won.
    const int lvl = UserData::GetCurrLevel();
    const bool envShown = m_envBar && lvl < 2 * TqLevelLoader::LEVELS_PER_MAP;
    int k = lvl % TqLevelLoader::LEVELS_PER_MAP;
    const float step = 1.0f / static_cast<float>(TqLevelLoader::LEVELS_PER_MAP);
    // Only level numbers 0..29 show the bar. For number 17, k is 2: it starts at 2/15 and later
    // moves to 3/15; for number 14 it goes from 14/15 to full.
    if (envShown) {
        SetShown(m_envBar, true);
        m_envBar->SetDesiredAmount(static_cast<float>(k) * step, true);
    }
    co_await eng::WaitForSeconds(0.5f);
    co_await InterstitialAndPanel(m_winPanel.Get());

    UserData::ResetFirstTimePlay();
    // A false result means there is no further level; the flag makes the next ResetScreen announce
    // that more are coming.
    if (!UserData::NextLevel())
        NEW_LEVELS_COMING_SOON = true;
    if (envShown && m_envBar) {
        ++k;
        m_envBar->SetDesiredAmount(static_cast<float>(k) * step, false);
    }
    // The extra half second is added only if the bar was seen moving; a hidden or finished bar
    // leaves the delay at 0.
    float delay = 0.0f;
    while (m_envBar && m_envBar->gameObject().activeInHierarchy() && !m_envBar->IsFinished()) {
        delay = 0.5f;
        co_await eng::NextFrame();
    }
    co_await eng::WaitForSeconds(delay);
    if (UIUnlockSkin* unlock = FindPage<UIUnlockSkin>()) {
        // This check comes before the wait: if it leaves the page closed, the wait ends at once
        // and the end page follows.
        unlock->CheckSkinUnlock();
        co_await WaitWhileEnabled(unlock);
    }
    if (UIEndGame* endGame = FindPage<UIEndGame>())
        endGame->ShowUI(true);
    SetShown(m_winPlusDiamondText, true);
    X5COINS = false;
    co_await Payout(reward, m_winPlusDiamondText.Get());
    co_await eng::WaitForEndOfFrame();
    Replay();
    m_uiShown = true;
}

void TqLevelManager::ResetStrireMode()
{
    if (m_bonusBar)
        m_bonusBar->GoDown();
    if (m_player)
        m_player->StopStrikeEffect();
}

void TqLevelManager::ActiveStrireMode()
{
    if (m_player)
        m_player->PlayStrikeEffect();
}

// Unlike ActiveStrireMode, plays the strike effect only while the bonus bar still reports double
// points.
void TqLevelManager::ActiveX2Point()
{
    if (m_player && m_bonusBar && m_bonusBar->IsDoublePointActived())
        m_player->PlayStrikeEffect();
}

// ---- queries and helpers ----

bool TqLevelManager::IsMissedBottles(const glm::vec3& uiPos) const
{
    if (!m_currLevel)
        return true;
    // Only bottles that still stand can be met; a point over a removed bottle or over any other
    // object remains a miss.
    for (const auto& b : m_currLevel->m_bottles)
        if (b && b->IsBottle() && !b->IsRemoved() && b->ContainsPoint(uiPos))
            return false;
    return true;
}

void TqLevelManager::GetAnimSpeed(int lvl, float& speedFactor, float& sizeFactor)
{
    if (lvl < 5) {
        speedFactor = MIN_SPEED;
        // The size shrinks from level to level: 1 and below give BEGIN_NORMAL, 3 gives 0.05 less
        // and 4 gives 0.075 less.
        sizeFactor = BEGIN_NORMAL - 0.1f * std::clamp(static_cast<float>(lvl - 1) * 0.25f, 0.0f, 1.0f);
    } else if (lvl < 10) {
        speedFactor = NORMAL_SPEED;
        sizeFactor = SIZE_NORMAL;
    } else {
        // Goes from 0 at level 10 to 1 at level 10 + MAX_LEVEL and stays there, so speed and size
        // never pass their end values.
        const float t = std::clamp(static_cast<float>(lvl - 10) / MAX_LEVEL, 0.0f, 1.0f);
        speedFactor = NORMAL_SPEED + (MAX_SPEED - NORMAL_SPEED) * t;
        sizeFactor = SIZE_NORMAL + (SIZE_MAXIMUM - SIZE_NORMAL) * t;
    }
}

// Sends a ray from the main camera through the screen point to the plane of constant z and returns
// the point at the distance found. The z of the screen position is dropped; without a camera x and
// y come back unchanged with the given z.
glm::vec3 TqLevelManager::GetWorldPositionOnPlane(const glm::vec3& screenPosition, float z)
{
    eng::Camera* camera = eng::Camera::main();
    if (!camera)
        return glm::vec3(screenPosition.x, screenPosition.y, z);
    const eng::Ray ray = camera->ScreenPointToRay(glm::vec3(screenPosition.x, screenPosition.y, 0.0f));
    _plane = eng::Plane(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, z));
    float distance = 0.0f;
    _plane.Raycast(ray, distance);
    return ray.GetPoint(distance);
}

glm::vec3 TqLevelManager::GetWorldPos(const glm::vec3& uiPos, float zOffset)
{
    eng::Camera* camera = eng::Camera::main();
    if (!camera)
        return glm::vec3(0.0f);
    // Half of zOffset serves as the depth from the camera: an offset of 8 gives a depth of 4.
    return camera->ScreenToWorldPoint(glm::vec3(uiPos.x, uiPos.y, zOffset * 0.5f));
}

// Called by the button that HookTutorialControl wires up. It stores that the tutorial was seen, so
// from then on HomeStep waits for a tap, and shows again what OnGameStart had hidden.
void TqLevelManager::SetTUTShown()
{
    UserData::SetTUTShown();
    if (m_targetMov)
        m_targetMov->SetTUTShown();
    SetShown(m_tutCanvas, false);
    SetShown(m_topUI, true);
    SetShown(m_diamondText, true);
}

// The next attempt starts by loading the game scene again, after a win as after a loss; the stored
// level number decides which level comes.
void TqLevelManager::Replay() { eng::SceneManager::LoadScene(GAME_SCENE); }

void TqLevelManager::ResetRunState()
{
    m_score = 0;
    m_newRecord = false;
    m_firstGame = false;
    X5COINS = false;
    NEW_LEVELS_COMING_SOON = false;
    I = nullptr;
}

// Registers the fields under their exact member names; a changed string would no longer match data
// kept under the old one. Some state is left out, such as m_score, m_targetingBottle, m_lastBottle
// and m_kickTimer.
void TqLevelManager::Reflect(eng::Fields& f)
{
    f.Field("m_playerHolder", m_playerHolder);
    f.Field("m_player", m_player);
    f.Field("m_players", m_players);
    f.Field("m_dailyPlayer", m_dailyPlayer);
    f.Field("m_cameraView", m_cameraView);
    f.Field("m_targetMov", m_targetMov);
    f.Field("m_grabHand", m_grabHand);
    f.Field("m_waterEffects", m_waterEffects);
    f.Field("m_bottleEffect", m_bottleEffect);
    f.Field("m_playerPosMarker", m_playerPosMarker);
    f.Field("m_targetMarker", m_targetMarker);
    f.Field("m_ttttt", m_ttttt);
    f.Field("m_level01", m_level01);
    f.Field("m_levels", m_levels);
    f.Field("m_levelPrefab", m_levelPrefab);
    f.Field("m_topUI", m_topUI);
    f.Field("m_hudPanel", m_hudPanel);
    f.Field("m_winPanel", m_winPanel);
    f.Field("m_losePanel", m_losePanel);
    f.Field("m_winEffect", m_winEffect);
    f.Field("m_diamondText", m_diamondText);
    f.Field("m_tutCanvas", m_tutCanvas);
    f.Field("m_lvlSlider", m_lvlSlider);
    f.Field("m_bonusBar", m_bonusBar);
    f.Field("m_envBar", m_envBar);
    f.Field("m_lifeHandler", m_lifeHandler);
    f.Field("m_diamondUI", m_diamondUI);
    f.Field("m_textPopupHandler", m_textPopupHandler);
    f.Field("m_completeText", m_completeText);
    f.Field("m_failedText", m_failedText);
    f.Field("m_scoreText", m_scoreText);
    f.Field("m_bestScoreText", m_bestScoreText);
    f.Field("m_newRecordText", m_newRecordText);
    f.Field("m_winPlusDiamondText", m_winPlusDiamondText);
    f.Field("m_losePlusDiamondText", m_losePlusDiamondText);
    f.Field("m_diamondEffects", m_diamondEffects);
    f.Field("m_diamondEndGameEffect", m_diamondEndGameEffect);
    f.Field("m_hitDustEffect", m_hitDustEffect);
    f.Field("m_diamondObjPrefab", m_diamondObjPrefab);
    f.Field("m_currLevel", m_currLevel);
    f.Field("m_isStarted", m_isStarted);
    f.Field("m_isFinished", m_isFinished);
    f.Field("m_firstObject", m_firstObject);
    f.Field("m_needSPawnBottle", m_needSPawnBottle);
    f.Field("m_stateTimer", m_stateTimer);
    f.Field("m_isReadyToKick", m_isReadyToKick);
    f.Field("m_bottleCount", m_bottleCount);
    f.Field("m_lvlBottleLenght", m_lvlBottleLenght);
    f.Field("m_timer", m_timer);
    f.Field("m_playedTimer", m_playedTimer);
    f.Field("m_currLvl", m_currLvl);
    f.Field("m_gemsBefore", m_gemsBefore);
    f.Field("m_hitCap", m_hitCap);
    f.Field("m_hitCapPerfect", m_hitCapPerfect);
    f.Field("m_hitFactor", m_hitFactor);
    f.Field("m_hit", m_hit);
    f.Field("m_movVel", m_movVel);
    f.Field("m_currentCharacter", m_currentCharacter);
    f.Field("m_currLife", m_currLife);
    f.Field("m_isDoublePoint", m_isDoublePoint);
    f.Field("m_scoreInLevel", m_scoreInLevel);
    f.Field("m_scoreCointCount", m_scoreCointCount);
    f.Field("m_hurtAnim", m_hurtAnim);
    f.Field("m_uiShown", m_uiShown);
}

ENG_REGISTER_COMPONENT(TqLevelManager)
