#include "tools/levelcheck/LayoutCheck.h"

#include "app/LoadingGame.h"
#include "app/PzGameLoader.h"
#include "data/DailyReward.h"
#include "data/PzMusicSave.h"
#include "data/TimeManager.h"
#include "data/UserData.h"
#include "data/UserStorage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/aim/TqPlayerCollision.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelChecker.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBehaviourInOut.h"
#include "ui/FadeOutScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace levelcheck {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int REST_FRAMES = 30;          // contacts when play starts: the first half second
constexpr int START_FRAMES = 600;        // the home view until play has started
constexpr int KICK_FRAMES = 300;         // a stop until the level has answered it
constexpr int FRAMES_PER_OBJECT = 1800;  // a level that takes longer has stalled
constexpr int ATTEMPTS_PER_OBJECT = 3;   // more stops on the same object: the run is stuck
constexpr float MOVED_DISTANCE = 0.05f;  // an object this far from where it rested was moved
constexpr float STAND_DRIFT = 0.1f;      // a stand spot this far from the arrival's has moved
constexpr const char* GAME_SCENE = "IngameScene";

std::string Cm(float metres)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f cm", metres * 100.0f);
    return buf;
}

std::string M(float metres)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f m", metres);
    return buf;
}

std::string Px(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// The depth of each pair of colliders at their first contact while it listens: the
// layout as placed. A pair that parts and meets again was moved by something.
class RestProbe : public eng::Behaviour {
public:
    struct Contact {
        int frame = 0;
        float depth = 0.0f;
    };
    static inline bool s_listening = false;
    static inline std::map<std::pair<std::string, std::string>, Contact>* s_contacts = nullptr;

    void OnCollisionEnter(const eng::Collision& collision) override
    {
        if (!s_listening || !s_contacts)
            return;
        for (int i = 0; i < collision.contactCount; ++i) {
            const eng::ContactPoint& c = collision.GetContact(i);
            if (!c.thisCollider || !c.otherCollider)
                continue;
            std::string a = c.thisCollider->gameObject().Path();
            std::string b = c.otherCollider->gameObject().Path();
            if (b < a)
                std::swap(a, b); // both sides hear it: one entry per pair
            const auto [it, first] = s_contacts->try_emplace({a, b}, Contact{eng::Time::frameCount, 0.0f});
            if (it->second.frame == eng::Time::frameCount)
                it->second.depth = std::max(it->second.depth, -c.separation);
        }
    }
};

void ResetRun()
{
    eng::Engine::ResetAll();
    eng::Prefs::Close();
    eng::Prefs::DeleteAll();
    UserData::ResetCaches();
    Pz::PzMusicSave::ResetCaches();
    UserStorage::ResetStatics();
    TimeManager::ResetStatics();
    FadeOutScreen::ResetStatics();
    LoadingGame::IsGameLoaded = false;
    Pz::PzGameLoader::GA_hasInitializeBeenCalled = false;
    TqLevelManager::ResetRunState();
    DailyReward::ResetRunState();
    TqLevelLoader::m_level = nullptr;
    TqPlayerCollision::ResetContactSink();
    eng::Input::multiTouchEnabled = true;
}

TqLevelManager* Manager() { return TqLevelManager::I.Get(); }

// The bottle a strike report belongs to: the target trigger sits below the cap.
const TqBottle* OwnerOf(const eng::GameObject& target)
{
    for (const eng::Transform* t = &target.transform(); t; t = t->parent())
        if (const TqBottle* b = t->gameObject().GetComponent<TqBottle>())
            return b;
    return nullptr;
}

bool CapOf(const TqBottle& b, const eng::GameObject& target)
{
    const eng::Rigidbody* cap = b.m_capRgBody.Get();
    if (!cap)
        return OwnerOf(target) == &b;
    return &target == &cap->gameObject() || target.transform().IsChildOf(&cap->transform());
}

// The phase nearest to `now` at which a sweep of this length stands `offset` from its
// centre (the marker follows sin(pi * phase)).
float PhaseNear(float now, float offset, float length)
{
    const float a = TqTargetMov::GetTimerForTarget(offset, length);
    float best = a;
    for (int k = -2; k <= 2; ++k)
        for (const float c : {a + 2.0f * static_cast<float>(k), 1.0f - a + 2.0f * static_cast<float>(k)})
            if (std::fabs(c - now) < std::fabs(best - now))
                best = c;
    return best;
}

class Run {
public:
    Run(std::string label, glm::ivec2 screen, Findings& found, std::set<std::string>& seen)
        : m_label(std::move(label)), m_screen(screen), m_problems(found.problems), m_notes(found.notes),
          m_seen(seen)
    {
    }

    void Play(const std::string& jsonFile, uint64_t seed, bool checkRest)
    {
        ResetRun();
        eng::Screen::SetSize(m_screen.x, m_screen.y);
        eng::Random::InitState(seed);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        // A returning player: character chosen, tutorial seen, today's gift counted.
        UserData::SetCurrCharacter(0);
        UserData::SetTUTShown();
        UserData::SetLastDay(DailyReward::TodayKey());
        UserData::SetNewVersion();

        TqLevelEntity* level = Instantiate(jsonFile);
        if (!level)
            return;
        UserData::SetCurrLevel(std::max(level->GetLvlIDByName(), 0));
        m_root = &level->gameObject();
        m_name = m_root->name();
        if (const size_t clone = m_name.find("(Clone)"); clone != std::string::npos)
            m_name.erase(clone);
        TqPlayerCollision::SetContactSink({
            [this](eng::GameObject& target) {
                m_struck.emplace_back(&target);
                if (TqLevelManager* lm = Manager())
                    lm->OnPlayerHitBottleCap(&target);
            },
            [](eng::Rigidbody& body, const glm::vec3& point) {
                if (TqLevelManager* lm = Manager())
                    lm->OnPlayerHitBottleBody(&body, point);
            },
        });
        eng::SceneManager::LoadScene(GAME_SCENE);
        if (!RunUntil([] { return Manager() != nullptr; }, 30)) {
            Problem(*m_root, "the game scene did not start with this level" + ErrorsText());
            return Finish();
        }
        std::map<std::pair<std::string, std::string>, RestProbe::Contact> contacts;
        if (checkRest)
            for (eng::Rigidbody* rb : m_root->GetComponentsInChildren<eng::Rigidbody>(true))
                rb->gameObject().AddComponent<RestProbe>();
        // Bodies wake when play starts; their first contacts are heard from then on.
        RestProbe::s_contacts = &contacts;
        RestProbe::s_listening = checkRest;
        if (!StartPlay()) {
            Problem(*m_root, "play did not start from the home view" + ErrorsText());
            return Finish();
        }
        Frames(REST_FRAMES);
        RecordRest();
        RestProbe::s_listening = false;
        RestProbe::s_contacts = nullptr;
        for (const auto& [pair, contact] : contacts)
            if (contact.depth > OVERLAP_TOLERANCE)
                Problem(pair.first, "overlaps \"" + InLevel(pair.second) + "\" by " + Cm(contact.depth) +
                                        " when play starts (the solver pushes them apart)");
        Aim();
        Finish();
    }

private:
    TqLevelEntity* Instantiate(const std::string& jsonFile)
    {
        eng::LoadResult loaded = eng::ObjectFile::LoadTree(jsonFile, *eng::World::Get().templateScene());
        if (!loaded.ok()) {
            m_problems.push_back(loaded.error);
            return nullptr;
        }
        eng::GameObject* tpl = loaded.roots.front();
        eng::GameObject* copy = tpl->GetComponent<TqLevelEntity>() ? eng::Instantiate(*tpl) : nullptr;
        for (eng::GameObject* go : loaded.roots)
            eng::DestroyImmediate(go);
        if (!copy) {
            m_problems.push_back(m_label + ": has no TqLevelEntity to play");
            return nullptr;
        }
        eng::DontDestroyOnLoad(copy);
        TqLevelLoader::m_level = copy->GetComponent<TqLevelEntity>();
        return TqLevelLoader::m_level.Get();
    }

    bool StartPlay()
    {
        const glm::vec2 tap(0.5f * static_cast<float>(m_screen.x), 0.3125f * static_cast<float>(m_screen.y));
        return RunUntil(
            [&] {
                TqLevelManager* lm = Manager();
                if (lm && lm->IsStarted())
                    return true;
                if (lm && lm->m_timer > 0.3f)
                    eng::Input::QueueTap(tap);
                return false;
            },
            START_FRAMES);
    }

    // Stops every sweep on the centre of a circle, one object after the other, and
    // watches what the strike meets.
    void Aim()
    {
        TqLevelManager* lm = Manager();
        const int objects = lm ? lm->m_lvlBottleLenght : 0;
        const int limit = FRAMES_PER_OBJECT * std::max(objects, 1);
        std::map<const TqBottle*, int> attempts;
        for (int frame = 0; frame < limit; ++frame) {
            lm = Manager();
            if (!lm || lm->IsFinished() || lm->m_bottleCount >= objects)
                return;
            TqTargetMov* aim = lm->m_targetMov.Get();
            if (aim && lm->IsReadyToKick() && !lm->m_needSPawnBottle && aim->IsMarkerShown() && aim->IsSweepingX() &&
                aim->m_skipCount == 0) {
                TqTargetHandler* circle = nullptr;
                if (!CheckFraming(*aim, circle))
                    return; // no stop can clear these objects; the rest of the level is not checked
                if (++attempts[circle->Bottle()] > ATTEMPTS_PER_OBJECT) {
                    Problem(circle->Bottle()->gameObject(), "is never cleared by a stop on its circle; the check stops here");
                    return;
                }
                if (!Strike(*lm, *aim, *circle))
                    return;
                continue;
            }
            Frame();
        }
        const TqBottle* current = lm ? lm->m_currentBottle.Get() : nullptr;
        Problem(current ? current->gameObject() : *m_root,
                "the level did not end within " + std::to_string(limit) + " frames of careful play" + ErrorsText());
    }

    // Every circle in use must lie inside the sweep's range (the aim clips it to the
    // screen's limits). Picks the circle to stop on: the first one inside. False when no
    // stop can land on any of them.
    bool CheckFraming(const TqTargetMov& aim, TqTargetHandler*& chosen)
    {
        bool ok = true;
        for (const auto& ref : aim.m_targetsHandler) {
            TqTargetHandler* t = ref.Get();
            if (!t || !t->IsInUse() || !t->Bottle())
                continue;
            const glm::vec3 p = t->transform().position();
            const float dx = std::max({aim.m_centerX.x - p.x, p.x - aim.m_centerX.y, 0.0f});
            const float dy = std::max({aim.m_centerY.x - p.y, p.y - aim.m_centerY.y, 0.0f});
            if (dx <= 0.0f && dy <= 0.0f) {
                if (!chosen)
                    chosen = t;
                continue;
            }
            const std::string what = "its circle at screen (" + Px(p.x) + ", " + Px(p.y) + ") lies " +
                                     Px(std::max(dx, dy)) + " px outside the aim's sweep (x " + Px(aim.m_centerX.x) +
                                     ".." + Px(aim.m_centerX.y) + ", y " + Px(aim.m_centerY.x) + ".." +
                                     Px(aim.m_centerY.y) + ") on a " + std::to_string(m_screen.x) + "x" +
                                     std::to_string(m_screen.y) + " screen";
            if (AtRest(*t->Bottle())) {
                ok = false;
                Problem(t->Bottle()->gameObject(), what);
            } else { // another object's fall moved it there: the play's case, not the layout's
                Note(t->Bottle()->gameObject(), what + " after another object knocked it out of place; play can stall here");
            }
        }
        return ok && chosen;
    }

    // Stops the X and then the Y sweep exactly on the circle, at the moment the marker
    // first passes it, and waits for the strike. False when the run cannot go on.
    bool Strike(TqLevelManager& lm, TqTargetMov& aim, TqTargetHandler& circle)
    {
        const TqBottle* bottle = circle.Bottle();
        m_struck.clear(); // the strike may meet the cap on the very frame of the stop
        if (!StopOn(aim, circle, true) || !StopOn(aim, circle, false))
            return true; // the sweep moved on (the circle went away); aim again
        const glm::vec3 stand = StandSpot();
        // Where the layout puts the character for this object: the stand spot of the
        // first member of its group (or its own) at rest.
        const glm::vec3 arrival = bottle ? LayoutSpot(*bottle) : stand;
        const glm::vec3 cap = bottle && bottle->m_aimTarget ? bottle->m_aimTarget->position() : glm::vec3(0.0f);
        const bool atRest = bottle && AtRest(*bottle);
        const int before = lm.m_bottleCount;
        bool touched = false, other = false;
        // The strike, then whatever the level makes of it: a hit counted, the aim back
        // on, or the end of the level.
        for (int i = 0; i < KICK_FRAMES; ++i) {
            Frame();
            for (const auto& s : m_struck) {
                const bool mine = bottle && s && CapOf(*bottle, *s);
                touched = touched || mine;
                other = other || !mine;
            }
            TqLevelManager* now = Manager();
            if (!now || now->IsFinished() || now->m_bottleCount > before ||
                (i > 0 && now->m_targetMov && now->m_targetMov->IsSweepingX()))
                break;
        }
        // A strike that met another cap (a loose one from an earlier hit) says nothing
        // about this one's reach.
        if (touched || other || !atRest)
            return true;
        const std::string what = "the strike from the stand spot never touches its cap (cap " +
                                 M(glm::length(glm::vec2(cap.x - stand.x, cap.z - stand.z))) +
                                 " from where the character stands, " + M(cap.y) + " high)";
        const float drift = glm::length(glm::vec2(stand.x - arrival.x, stand.z - arrival.z));
        if (drift <= STAND_DRIFT)
            Problem(bottle->gameObject(), what);
        else // the play moved the spot (it follows a loose cap), not the layout
            Note(bottle->gameObject(), what + "; the stand spot lies " + M(drift) +
                                           " from where the layout puts it");
        return true;
    }

    // The object stands as the layout placed it: its cap on its body and its body where
    // it rested (a slide-in's resting spot). An object knocked about by another's fall is
    // the play rules' case, not the layout's.
    bool AtRest(const TqBottle& b) const
    {
        const auto it = m_rest.find(&b);
        if (it == m_rest.end() || !b.m_bodyRgBody)
            return true;
        const glm::vec3 body = b.m_bodyRgBody->transform().position();
        const glm::vec3 spot = RestingBody(b);
        if (glm::length(glm::vec2(body.x - spot.x, body.z - spot.z)) > MOVED_DISTANCE)
            return false;
        return !b.m_capRgBody || glm::distance(CapOffset(b), it->second.cap) < MOVED_DISTANCE;
    }
    // Where the body rests (a slide-in's resting spot).
    glm::vec3 RestingBody(const TqBottle& b) const
    {
        const auto it = m_rest.find(&b);
        if (it == m_rest.end() || !b.m_bodyRgBody)
            return b.transform().position();
        return it->second.spot.Get() ? it->second.spot->TransformPoint(it->second.local)
                                     : b.m_bodyRgBody->transform().position();
    }
    // The stand spot the layout gives an object: that of its group's first member (the
    // level manager stands the character there for the whole group), at rest.
    glm::vec3 LayoutSpot(const TqBottle& b) const
    {
        const TqBottle* first = &b;
        if (b.m_groupID != -1 && b.IsBottle())
            if (const TqLevelEntity* level = m_root->GetComponent<TqLevelEntity>())
                for (const auto& ref : level->m_bottles)
                    if (ref && ref->m_groupID == b.m_groupID && ref->IsBottle()) {
                        first = ref.Get();
                        break;
                    }
        const auto it = m_rest.find(first);
        return RestingBody(*first) + (it != m_rest.end() ? it->second.stand : glm::vec3(0.0f));
    }
    static glm::vec3 CapOffset(const TqBottle& b)
    {
        return b.m_capRgBody->transform().position() - b.m_bodyRgBody->transform().position();
    }
    // Where each object rests once play has started.
    void RecordRest()
    {
        for (const TqBottle* b : m_root->GetComponentsInChildren<TqBottle>(true)) {
            if (!b->m_bodyRgBody)
                continue;
            Rest r;
            const eng::Transform& t = b->transform();
            r.spot = t.parent();
            const auto* inOut = b->GetComponent<TqBottleBehaviourInOut>();
            // The object's resting place plus the body's offset in it, in the parent's frame.
            const glm::vec3 body = b->m_bodyRgBody->transform().position();
            const glm::vec3 bodyLocal = r.spot ? r.spot->InverseTransformPoint(body) : body;
            r.local = (inOut ? inOut->m_orgPos : t.localPosition()) + bodyLocal - t.localPosition();
            if (b->m_capRgBody)
                r.cap = CapOffset(*b);
            if (b->m_playerPosMarker)
                r.stand = b->m_playerPosMarker->position() - body;
            m_rest[b] = r;
        }
    }

    bool StopOn(TqTargetMov& aim, TqTargetHandler& circle, bool xAxis)
    {
        float last = 0.0f;
        bool hasLast = false;
        for (int i = 0; i < 600; ++i) {
            if (!circle.IsInUse() || !(xAxis ? aim.IsSweepingX() : aim.IsSweepingY()))
                return false;
            if (aim.m_skipCount == 0 && aim.m_target) {
                const glm::vec3 c = circle.transform().position();
                const float pos = xAxis ? aim.m_target->position().x : aim.m_target->position().y;
                const float goal = xAxis ? c.x : c.y;
                if (hasLast && (last - goal) * (pos - goal) <= 0.0f) {
                    const glm::vec2 range = xAxis ? aim.m_centerX : aim.m_centerY;
                    const float centre = 0.5f * (range.x + range.y) + (xAxis ? 0.0f : aim.m_offset.y);
                    const float length = std::fabs(range.y - range.x);
                    aim.m_timer = PhaseNear(aim.m_timer, goal - centre, length);
                    eng::Input::QueueTap(glm::vec2(0.5f * static_cast<float>(m_screen.x),
                                                   0.1f * static_cast<float>(m_screen.y)));
                    Frame();
                    return xAxis ? aim.IsSweepingY() : !aim.IsSweepingY();
                }
                last = pos;
                hasLast = true;
            }
            Frame();
        }
        return false;
    }

    // Where the character stands for the objects in play: the level manager's stand
    // spot, which the character's marker follows.
    static glm::vec3 StandSpot()
    {
        const TqLevelManager* lm = Manager();
        return lm && lm->m_playerPosMarker ? lm->m_playerPosMarker->position() : glm::vec3(0.0f);
    }

    void Note(const eng::GameObject& where, const std::string& what)
    {
        const std::string line = m_label + ": object \"" + InLevel(where.Path()) + "\": " + what;
        if (m_seen.insert(line).second)
            m_notes.push_back(line);
    }
    void Problem(const eng::GameObject& where, const std::string& what) { Problem(where.Path(), what); }
    void Problem(const std::string& path, const std::string& what)
    {
        const std::string line = m_label + ": object \"" + InLevel(path) + "\": " + what;
        if (m_seen.insert(line).second)
            m_problems.push_back(line);
    }

    // A path in the played copy ("LevelManager/Level7(Clone)/O01") as the file names it
    // ("Level7/O01").
    std::string InLevel(const std::string& path) const
    {
        if (!m_root)
            return path;
        const std::string prefix = m_root->Path();
        if (path.compare(0, prefix.size(), prefix) != 0)
            return path;
        return m_name + path.substr(prefix.size());
    }

    std::string ErrorsText() const
    {
        std::string all;
        for (const std::string& e : m_errors)
            all += "; " + e;
        return all;
    }

    void Frame() { eng::Engine::Frame(FRAME); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    void Finish()
    {
        RestProbe::s_listening = false;
        RestProbe::s_contacts = nullptr;
        TqPlayerCollision::ResetContactSink();
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        ResetRun();
    }

    std::string m_label;
    glm::ivec2 m_screen;
    std::vector<std::string>& m_problems;
    std::vector<std::string>& m_notes;
    std::set<std::string>& m_seen;
    eng::GameObject* m_root = nullptr;
    std::string m_name;
    std::vector<eng::Ref<eng::GameObject>> m_struck;
    std::vector<std::string> m_errors;
    struct Rest {
        eng::Ref<eng::Transform> spot; // the object's parent
        glm::vec3 local{0.0f};         // the body's resting point in it
        glm::vec3 cap{0.0f};           // the cap's place over the body
        glm::vec3 stand{0.0f};         // its stand spot from the body
    };
    std::map<const TqBottle*, Rest> m_rest;
};

// The data checks of a file; sets random when it is a random layout.
std::vector<std::string> CheckData(const std::string& jsonFile, const std::string& label, bool& random)
{
    eng::LoadResult loaded = eng::ObjectFile::LoadTree(jsonFile, *eng::World::Get().templateScene());
    if (!loaded.ok())
        return {loaded.error};
    std::vector<std::string> problems;
    const TqLevelEntity* level = loaded.roots.front()->GetComponent<TqLevelEntity>();
    if (level)
        problems = TqLevelChecker::Check(*level, label);
    else
        problems.push_back(label + ": object \"" + loaded.roots.front()->Path() + "\": has no TqLevelEntity");
    random = level && level->m_isRandomMap;
    for (eng::GameObject* go : loaded.roots)
        eng::DestroyImmediate(go);
    return problems;
}

bool IsRandomLayout(const std::string& jsonFile)
{
    bool random = false;
    CheckData(jsonFile, jsonFile, random);
    return random;
}

} // namespace

Findings CheckLayout(const std::string& jsonFile, const std::string& label, const LayoutOptions& options)
{
    Findings found;
    std::set<std::string> seen;
    const int draws = IsRandomLayout(jsonFile) ? std::max(options.randomDraws, 1) : 1;
    for (size_t s = 0; s < options.screens.size(); ++s)
        for (int d = 0; d < draws; ++d) {
            // Overlaps do not depend on the screen: the first screen looks for them.
            Run run(label, options.screens[s], found, seen);
            run.Play(jsonFile, options.seed + static_cast<uint64_t>(d), s == 0);
        }
    return found;
}

Findings CheckFile(const std::string& jsonFile, const std::string& label, bool layouts, const LayoutOptions& options)
{
    bool random = false;
    Findings found;
    found.problems = CheckData(jsonFile, label, random);
    if (found.problems.empty() && layouts)
        found = CheckLayout(jsonFile, label, options);
    return found;
}

} // namespace levelcheck
