// MovEffect and its tracks: creation, delay, travel, triggers, sound cues, pause/stop.
#include "motion/MovEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/fx/ParticleSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Steps a MovEffect sequence through a small driver component and checks when its tracks start,
// travel, trigger one another and end. The fixture builds an inactive root with start, end and
// look-at children, Track adds a child with a particle system and a listed EffectHelper, and
// Create activates the root, which prepares the tracks. The driver then calls OnUpdate once a
// frame, which advances the sequence clock and the tracks in list order. A test that plays goes
// through Track, Create and Play in that order and then steps frames while reading the tracks'
// fields.
constexpr float FRAME = 1.0f / 60.0f;

// Stands in for the owner that steps a sequence once a frame.
class SequenceDriver : public Behaviour {
public:
    // A Ref turns false once its object is destroyed, so the driver simply stops stepping after
    // the sequence has been unloaded.
    Ref<MovEffect> m_sequence;
    // What the latest OnUpdate returned: false while the sequence is waiting out its delay or
    // running, true once it has finished or while it is paused.
    bool m_lastResult = false;
    void Update() override
    {
        if (m_sequence)
            m_lastResult = m_sequence->OnUpdate();
    }
};

class MovEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetAll();
        Random::InitState(5);
        m_root = GameObject::Create("Seq");
        m_root->SetActive(false); // built first, created as a whole below
        m_seq = m_root->AddComponent<MovEffect>();
        m_startPos = GameObject::Create("StartPos", &m_root->transform());
        m_endPos = GameObject::Create("EndPos", &m_root->transform());
        m_lookPos = GameObject::Create("LookPos", &m_root->transform());
        // The start stays at the origin, so a track travels 10 units along x and its x position is
        // ten times its progress.
        m_endPos->transform().SetPosition({10, 0, 0});
        // Kept outside the root, which is inactive before Create and after Stop; below it, the
        // driver would not be updated at those times.
        GameObject* driver = GameObject::Create("Driver");
        m_driver = driver->AddComponent<SequenceDriver>();
        m_driver->m_sequence = m_seq;
    }
    void TearDown() override { Engine::ResetAll(); }

    // A track whose system emits steadily (alive while running, dies out 0.1 s after
    // it stopped).
    EffectHelper* Track(const std::string& name, const std::function<void(EffectHelper&)>& configure = {})
    {
        GameObject* go = GameObject::Create(name, &m_root->transform());
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->m_main.m_playOnAwake = true; // the track, not the system, decides when it plays
        ps->m_main.m_startLifetime = {0.1f, 0.1f};
        ps->m_emission.m_rateOverTime = 120.0f;
        auto* helper = go->AddComponent<EffectHelper>();
        // Triggers and GetEffectHelperByName find a track by this name.
        helper->m_name = name;
        if (configure)
            configure(*helper);
        // The order of the Track calls becomes the update order and the index of each track, and a
        // track can react in the same frame to one listed before it.
        m_seq->m_spellHelpers.emplace_back(helper);
        return helper;
    }
    // Called after the last Track, so that preparation sees the complete list.
    void Create() { m_root->SetActive(true); }
    // Rounded to whole frames, so 0.1 s is 6 frames.
    static void Run(float seconds) { Engine::RunFrames(static_cast<int>(std::lround(seconds / FRAME)), FRAME); }
    // Runs frame by frame until done() or the limit; the frames it took.
    static int RunUntil(const std::function<bool()>& done, int limit = 600)
    {
        int frames = 0;
        // The condition is tested before each frame, so the result is 0 if it already holds.
        // Reaching the limit of 600 frames, ten seconds, is not reported, which is why tests
        // assert the awaited state again after the wait.
        while (!done() && frames < limit) {
            Engine::RunFrames(1, FRAME);
            ++frames;
        }
        return frames;
    }
    // With the default id of -1 the trigger still acts on its target but is not listed among the
    // activated ones.
    static EffectTrigger MakeTrigger(EffectTriggerType type, float val, const std::string& target, int id = -1)
    {
        EffectTrigger t;
        t.m_nTriggerType = type;
        t.m_val = val;
        t.m_effectName = target;
        t.m_effectID = id;
        return t;
    }
    static ParticleSystem& System(EffectHelper* h) { return *h->m_effect; }

    GameObject* m_root = nullptr;
    MovEffect* m_seq = nullptr;
    GameObject* m_startPos = nullptr;
    GameObject* m_endPos = nullptr;
    GameObject* m_lookPos = nullptr;
    SequenceDriver* m_driver = nullptr;
};

TEST_F(MovEffectTest, CreationPreparesTracksAndMarkers)
{
    GameObject* ownStart = GameObject::Create("OwnStart", &m_root->transform());
    EffectHelper* a = Track("A", [](EffectHelper& h) {
        h.m_scale = {2, 1, 0.5f};
        h.m_vMovementFactor = {0.5f, 2.0f};
        // The value 3 and the id 4 have no use in an End trigger and are there to be reset to 0
        // and -1; the Time trigger next to it must keep its 0.2 and 7.
        EffectTrigger end = MakeTrigger(EffectTriggerType::End, 3.0f, "B", 4);
        end.m_stopEffect = true;
        h.m_triggers = {end, MakeTrigger(EffectTriggerType::Time, 0.2f, "B", 7)};
        h.m_soundTriggers.resize(1);
    });
    EffectHelper* b = Track("B", [&](EffectHelper& h) { h.m_startMarker = &ownStart->transform(); });
    m_seq->TEST = true;
    // So far there is only data; activating the root is what fills in markers, scale, speeds and
    // triggers.
    Create();

    EXPECT_EQ(m_seq->m_startMarker.Get(), &m_startPos->transform());
    EXPECT_EQ(m_seq->m_endMarker.Get(), &m_endPos->transform());
    EXPECT_EQ(m_seq->m_lookAtMarker.Get(), &m_lookPos->transform());
    EXPECT_FALSE(m_seq->TEST);
    // A track without markers of its own takes over those of the sequence.
    EXPECT_EQ(a->m_startMarker.Get(), &m_startPos->transform());
    EXPECT_EQ(a->m_lookAtMarker.Get(), &m_lookPos->transform());
    EXPECT_EQ(b->m_startMarker.Get(), &ownStart->transform()); // its own marker is kept
    EXPECT_EQ(b->m_endMarker.Get(), &m_endPos->transform());
    EXPECT_FALSE(m_startPos->activeSelf());
    EXPECT_FALSE(m_endPos->activeSelf());
    EXPECT_FALSE(ownStart->activeSelf());

    EXPECT_EQ(a->transform().localScale(), glm::vec3(2, 1, 0.5f));
    // The vector holds two numbers: x becomes the starting speed and y the amount by which the
    // speed rises per second.
    EXPECT_FLOAT_EQ(a->m_movementFactor, 0.5f);
    EXPECT_FLOAT_EQ(a->m_movementFactorAcc, 2.0f);
    EXPECT_FLOAT_EQ(a->m_triggers[0].m_val, 0.0f); // end triggers compare nothing and list nothing
    EXPECT_EQ(a->m_triggers[0].m_effectID, -1);
    // This trigger is set to stop its target, so preparation does not also make it start it. The
    // others have no stop flag and are made to start theirs.
    EXPECT_FALSE(a->m_triggers[0].m_startEffect);
    EXPECT_FLOAT_EQ(a->m_triggers[1].m_val, 0.2f);
    EXPECT_EQ(a->m_triggers[1].m_effectID, 7);
    EXPECT_TRUE(a->m_triggers[1].m_startEffect);
    EXPECT_TRUE(a->m_soundTriggers[0].m_startEffect);
    EXPECT_TRUE(System(a).isStopped()); // playing on awake is held back until the track starts
}

TEST_F(MovEffectTest, DelayHoldsTheClock)
{
    EffectHelper* a = Track("A");
    Create();
    m_seq->Play(0.09f);
    EXPECT_TRUE(m_root->activeSelf());
    Run(6 * FRAME); // 0.1 s: the delay runs out during the sixth frame
    // Waiting counts as playing: the sequence is neither finished nor does its clock move, and no
    // track may start.
    EXPECT_FALSE(m_seq->IsFinished());
    EXPECT_TRUE(m_seq->IsPlaying());
    EXPECT_FALSE(m_driver->m_lastResult);
    EXPECT_FLOAT_EQ(m_seq->m_time, 0.0f);
    EXPECT_FALSE(a->m_started);

    Run(FRAME);
    // What was left of the sixth frame when the delay ran out is not carried over, so the clock
    // now shows exactly one frame.
    EXPECT_FLOAT_EQ(m_seq->m_time, FRAME);
    EXPECT_TRUE(a->m_started);
    EXPECT_TRUE(System(a).isPlaying());
}

TEST_F(MovEffectTest, TrackTravelsFromStartToEndAndFinishesTheSequence)
{
    EffectHelper* a = Track("A", [](EffectHelper& h) {
        h.m_endType = EffectEndType::Move;
        h.m_vMovementFactor = {1.0f, 3.0f}; // speeds up on the way
    });
    // Starts at 0.2 s on the sequence clock and runs for 0.1 s of its own time, so it overlaps the
    // travelling track and must not hold it up.
    EffectHelper* late = Track("Late", [](EffectHelper& h) {
        h.m_startTime = 0.2f;
        h.m_endTime = 0.1f;
    });
    Create();
    m_seq->Play();
    Run(FRAME);
    EXPECT_TRUE(a->m_running);
    EXPECT_FALSE(late->m_started);
    // Progress uses the speed of the frame before it was raised.
    EXPECT_FLOAT_EQ(a->m_movementTimer, FRAME);
    // 1 plus 3/60 is 1.05, the speed that the second frame will use.
    EXPECT_FLOAT_EQ(a->m_movementFactor, 1.0f + 3.0f * FRAME);
    EXPECT_NEAR(a->transform().position().x, 10.0f * FRAME, 1e-4f); // from StartPos towards EndPos

    const int frames = RunUntil([&] { return !a->m_running; });
    // Progress p(t) = t + 1.5 t^2 reaches 1 at t = 0.549 s.
    EXPECT_NEAR((frames + 1) * FRAME, 0.549f, 2 * FRAME);
    EXPECT_GE(a->m_movementTimer, 1.0f);
    EXPECT_EQ(a->transform().position(), glm::vec3(10, 0, 0)); // clamped at the end point
    // Arrival ends the emission only; particles already born live on for up to 0.1 s, and the
    // sequence waits for them before it is finished.
    EXPECT_FALSE(System(a).isEmitting());
    EXPECT_TRUE(late->m_started);

    RunUntil([&] { return m_seq->IsFinished(); });
    EXPECT_TRUE(m_seq->IsFinished());
    EXPECT_EQ(System(a).particleCount(), 0); // the particles in flight were let finish first
    // Stepping a sequence that is already finished gives true.
    Run(FRAME);
    EXPECT_TRUE(m_driver->m_lastResult);
}

TEST_F(MovEffectTest, TravelEndsFollowTheLocations)
{
    struct LocCase {
        EffectLoc from, to;
        glm::vec3 expectFrom, expectTo;
    };
    const glm::vec3 f(1, 2, 3), t(4, 5, 6);
    // With both ends Invalid the track travels from the first position to the second, naming them
    // the other way round reverses the trip, and the same place for both keeps the track there.
    const LocCase cases[] = {
        {EffectLoc::Invalid, EffectLoc::Invalid, f, t},
        {EffectLoc::ToPos, EffectLoc::FromPos, t, f},
        {EffectLoc::FromPos, EffectLoc::FromPos, f, f},
        {EffectLoc::ToPos, EffectLoc::ToPos, t, t},
    };
    EffectHelper* a = Track("A");
    Create();
    m_seq->SetFromToPos(f, t); // a caller's positions win over the markers
    for (const LocCase& c : cases) {
        a->m_from = c.from;
        a->m_to = c.to;
        glm::vec3 from, to;
        a->GetPositionFromLoc(from, to);
        EXPECT_EQ(from, c.expectFrom);
        EXPECT_EQ(to, c.expectTo);
    }
    a->m_from = a->m_to = EffectLoc::Invalid;
    m_seq->Play();
    Run(FRAME);
    // At the default speed of 1 one frame covers a sixtieth of the way, so x is 1 + 3/60 = 1.05.
    EXPECT_NEAR(glm::length(a->transform().position() - (f + (t - f) * FRAME)), 0.0f, 1e-5f);
}

TEST_F(MovEffectTest, TriggersStartTheirTracksOnceAndAreListed)
{
    GameObject* aStart = GameObject::Create("AStart", &m_root->transform());
    GameObject* aEnd = GameObject::Create("AEnd", &m_root->transform());
    EffectHelper* a = Track("A", [&](EffectHelper& h) {
        h.m_endTime = 0.5f;
        // Markers of its own, different from the shared ones, so that it can be seen whether C
        // took them from this track or from the sequence.
        h.m_startMarker = &aStart->transform();
        h.m_endMarker = &aEnd->transform();
        EffectTrigger toC = MakeTrigger(EffectTriggerType::Move, 0.1f, "C", 3);
        // Makes C take over this track's start and end markers when it is triggered.
        toC.m_inheritMovement = true;
        h.m_triggers = {MakeTrigger(EffectTriggerType::Time, 0.2f, "B"), toC};
    });
    EffectHelper* b = Track("B", [](EffectHelper& h) {
        h.m_startType = EffectStartType::Trigger;
        h.m_stateTime = 0.1f; // starts this long after being triggered
        h.m_endTime = 0.1f;
    });
    EffectHelper* c = Track("C", [](EffectHelper& h) {
        h.m_startType = EffectStartType::Trigger;
        h.m_endTime = 0.1f;
    });
    Create();
    m_seq->Play();

    // C comes first: its trigger fires at a progress of 0.1, about 0.1 s in, while B has to wait
    // for 0.2 s plus its own 0.1 s.
    RunUntil([&] { return c->m_started; });
    EXPECT_NEAR(a->m_movementTimer, 0.1f, FRAME);
    EXPECT_EQ(c->m_startMarker.Get(), &aStart->transform());
    EXPECT_EQ(c->m_endMarker.Get(), &aEnd->transform());
    EXPECT_TRUE(m_seq->IsTriggered());
    ASSERT_EQ(m_seq->GetActivatedTriggers().size(), 1u);
    EXPECT_EQ(m_seq->GetActivatedTriggers()[0].m_effectID, 3);

    // A trigger without an id still fires only once, so its track's start delay runs out.
    const int frames = RunUntil([&] { return b->m_started; });
    // 0.2 s until the trigger plus 0.1 s of start delay. If the trigger fired in each frame after
    // 0.2 s, it would keep restarting that delay and B would not start.
    EXPECT_NEAR(a->m_timer, 0.3f, 2 * FRAME);
    EXPECT_LT(frames, 60);
    EXPECT_EQ(m_seq->GetActivatedTriggers().size(), 1u);

    // The second argument says whether to take the entry out: asking with false leaves it listed,
    // asking with true reports it and removes it, so the third question finds nothing.
    EXPECT_TRUE(m_seq->IsTriggerActivated(3, false));
    EXPECT_TRUE(m_seq->IsTriggerActivated(3, true));
    EXPECT_FALSE(m_seq->IsTriggerActivated(3, false));

    RunUntil([&] { return m_seq->IsFinished(); });
    EXPECT_TRUE(m_seq->IsFinished());
}

TEST_F(MovEffectTest, TrackEndFiresEndTriggersAndLateOnes)
{
    EffectHelper* a = Track("A", [](EffectHelper& h) {
        h.m_endTime = 0.2f;
        // Turns the end of A into an order for C to stop, next to a plain End trigger that starts
        // B.
        EffectTrigger stopC = MakeTrigger(EffectTriggerType::End, 0.0f, "C");
        stopC.m_stopEffect = true;
        h.m_triggers = {MakeTrigger(EffectTriggerType::End, 0.0f, "B"), stopC,
                        MakeTrigger(EffectTriggerType::Time, 5.0f, "D", 9)}; // after A's end: fires at it
    });
    auto byTrigger = [](EffectHelper& h) {
        h.m_startType = EffectStartType::Trigger;
        h.m_endTime = 0.1f;
    };
    EffectHelper* b = Track("B", byTrigger);
    // With this end type C has no time limit and runs until another track tells it to end, so the
    // sequence can finish only if the order from A arrives.
    EffectHelper* c = Track("C", [](EffectHelper& h) { h.m_endType = EffectEndType::Trigger; });
    EffectHelper* d = Track("D", byTrigger);
    Create();
    m_seq->Play();

    Run(0.1f);
    EXPECT_TRUE(c->m_running);
    // Neither an End trigger nor one whose time has not come may act while A is still running.
    EXPECT_FALSE(b->m_triggered);
    RunUntil([&] { return !a->m_running; });
    EXPECT_NEAR(a->m_timer, 0.2f, 1.5f * FRAME);
    EXPECT_TRUE(b->m_started); // B and D come after A in the list: they start in the same frame
    EXPECT_TRUE(d->m_started);
    EXPECT_TRUE(m_seq->IsTriggerActivated(9, false));
    EXPECT_FALSE(c->m_running); // told to end, and ended on its own update of that frame
    // The request is used up when C acts on it, so it cannot end a later run at once.
    EXPECT_FALSE(c->m_endTriggered);
    EXPECT_FALSE(c->m_endTriggered);
    EXPECT_FALSE(System(c).isEmitting());

    RunUntil([&] { return m_seq->IsFinished(); });
    EXPECT_TRUE(m_seq->IsFinished());
}

TEST_F(MovEffectTest, SoundCuesAreMarkedAndReportedOncePerPlay)
{
    auto cue = [](EffectTriggerType type, float val, const char* event) {
        EffectSoundTrigger s;
        s.m_nTriggerType = type;
        s.m_val = val;
        s.m_soundEvent = event;
        return s;
    };
    EffectHelper* a = Track("A", [&](EffectHelper& h) {
        h.m_endType = EffectEndType::Move;
        // At a constant speed of 2 the cues fall at 0.1 s, at 0.25 s for half the way and at 0.5 s
        // on arrival, which gives the order expected below.
        h.m_vMovementFactor = {2.0f, 0.0f}; // arrives after 0.5 s
        // The cue at 9 s lies beyond the end of the track and stays silent; a timed effect trigger
        // in the same position fires at the end instead.
        h.m_soundTriggers = {cue(EffectTriggerType::Time, 0.1f, "Whoosh"), cue(EffectTriggerType::Move, 0.5f, "Mid"),
                             cue(EffectTriggerType::End, 0.0f, "Boom"), cue(EffectTriggerType::Time, 9.0f, "Never")};
    });
    Create();
    std::vector<std::string> heard;
    m_seq->SetSoundHandler([&](const EffectSoundTrigger& s) { heard.push_back(s.m_soundEvent); });

    // The second round starts without a Stop in between, so Play itself has to clear the marks of
    // the first, or no cue would be heard again. The handler is set once and is kept across plays.
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        heard.clear();
        m_seq->Play();
        RunUntil([&] { return m_seq->IsFinished(); });
        EXPECT_THAT(heard, ::testing::ElementsAre("Whoosh", "Mid", "Boom"));
        EXPECT_TRUE(a->m_soundTriggers[0].m_bSoundTriggered);
        EXPECT_TRUE(a->m_soundTriggers[2].m_triggered);
        EXPECT_FALSE(a->m_soundTriggers[3].m_triggered);
    }
}

TEST_F(MovEffectTest, PauseFreezesAndStopResetsEverything)
{
    EffectHelper* a = Track("A", [](EffectHelper& h) {
        h.m_endTime = 2.0f;
        // The track names itself as the target and is already running; the trigger is here for its
        // id, which puts one entry in the activated list.
        h.m_triggers = {MakeTrigger(EffectTriggerType::Time, 0.05f, "A", 1)};
    });
    Create();
    m_seq->Play();
    Run(0.1f);
    ASSERT_TRUE(a->m_running);
    ASSERT_EQ(m_seq->GetActivatedTriggers().size(), 1u);

    m_seq->Pause();
    const float time = m_seq->m_time;
    const float timer = a->m_timer;
    Run(0.1f);
    // While paused the result is true as well, so it cannot be taken as a sign that the sequence
    // is over.
    EXPECT_TRUE(m_driver->m_lastResult);
    EXPECT_FALSE(m_seq->IsPlaying());
    EXPECT_FLOAT_EQ(m_seq->m_time, time);
    EXPECT_FLOAT_EQ(a->m_timer, timer);
    m_seq->Resume();
    Run(FRAME);
    EXPECT_FALSE(m_driver->m_lastResult);
    EXPECT_GT(m_seq->m_time, time);

    // The whole reset happens inside the call; the checks below run without another frame.
    m_seq->Stop();
    EXPECT_FALSE(m_root->activeSelf());
    EXPECT_TRUE(m_seq->IsFinished());
    EXPECT_FALSE(m_seq->IsTriggered());
    EXPECT_TRUE(m_seq->GetActivatedTriggers().empty());
    EXPECT_FALSE(a->m_started);
    EXPECT_FALSE(a->m_running);
    EXPECT_FLOAT_EQ(a->m_timer, 0.0f);
    // With the mark cleared the trigger can fire again in the next play.
    EXPECT_FALSE(a->m_triggers[0].m_triggered);
    EXPECT_EQ(System(a).particleCount(), 0);
    EXPECT_TRUE(System(a).isStopped());

    m_seq->Play(); // replays from the top
    Run(0.1f);
    EXPECT_TRUE(a->m_running);
    // One entry and not two: the list was emptied before the trigger fired again.
    EXPECT_EQ(m_seq->GetActivatedTriggers().size(), 1u);
}

TEST_F(MovEffectTest, LookupsSettersAndUnload)
{
    EffectHelper* a = Track("A");
    EffectHelper* b = Track("B");
    Create();
    EXPECT_EQ(m_seq->GetEffectHelperByName("B"), b);
    EXPECT_EQ(m_seq->GetEffectHelperByName("Z"), nullptr);
    EXPECT_EQ(m_seq->GetEffectHelperByIndex(0), a);
    EXPECT_EQ(m_seq->GetEffectHelperByIndex(-1), nullptr);
    // With two tracks, 2 is the first index past the end; it gives null just like a negative one.
    EXPECT_EQ(m_seq->GetEffectHelperByIndex(2), nullptr);

    // The setters pass the position on to each track, not just to the sequence.
    m_seq->SetFromPos({1, 0, 0});
    m_seq->SetToPos({0, 2, 0});
    for (EffectHelper* h : {a, b}) {
        EXPECT_EQ(h->m_fromPos, glm::vec3(1, 0, 0));
        EXPECT_EQ(h->m_toPos, glm::vec3(0, 2, 0));
    }

    // Creation has already hidden both markers, so they are switched on again to give
    // HideTestNodes something to do.
    m_startPos->SetActive(true);
    m_endPos->SetActive(true);
    m_seq->HideTestNodes();
    EXPECT_FALSE(m_startPos->activeSelf());
    EXPECT_FALSE(m_endPos->activeSelf());

    m_seq->SetHandle(42);
    EXPECT_EQ(m_seq->GetHandle(), 42);
    // The name is that of the game object, so the root is renamed with it.
    m_seq->SetName("Spell");
    EXPECT_EQ(m_root->name(), "Spell");
    EXPECT_EQ(m_seq->Name(), "Spell");

    // Null is accepted and does nothing.
    MovEffect::Unload(nullptr);
    Ref<GameObject> root(m_root);
    MovEffect::Unload(m_seq);
    // Unload only schedules the destruction. The root still exists when the call returns and is
    // gone after the next frame, from when on m_root and m_seq must not be used.
    EXPECT_TRUE(root);
    Run(FRAME);
    EXPECT_FALSE(root);
}

} // namespace
