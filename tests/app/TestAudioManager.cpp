#include "AppTestSupport.h"

#include "app/PzAudioManager.h"
#include "app/PzSoundManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectFile.h"

#include <set>

namespace {

using Pz::PzAudioManager;
using Pz::SoundDesc;

// Every id the game plays, with the real sound patches behind them.
const std::vector<std::string> GAME_SOUND_IDS = {
    "Win", "Lose", "PerfectHit", "WaterImpactBig", "ContentHit01", "ContentHit02", "ContentHit03", "Incorrect",
    "TargetLocked", "BottleMovIn", "Coins", "Click", "click", "PlayerAttackShort01", "PlayerAttackShort02",
    "PlayerAttackShort03", "PlayerMeleeWhoosh01", "PlayerMeleeWhoosh02", "PlayerMeleeWhoosh03",
    "PlayerMeleeWhoosh04", "BottleImpact01", "BottleImpact02", "BottleImpact03", "CapPop01", "CapPop02"};

// Id and clip get the same name, so CountPlays, which goes by clip, can be asked with the id
// unless a test changes the clip afterwards.
SoundDesc Desc(const std::string& name, float volume = 1.0f, float volumeVariance = 0.0f, float pitch = 1.0f,
               float pitchVariance = 0.0f)
{
    SoundDesc d;
    d.name = name;
    d.clip = name;
    d.volume = volume;
    d.volumeVariance = volumeVariance;
    d.pitch = pitch;
    d.pitchVariance = pitchVariance;
    return d;
}

class AudioManagerTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Scenes go to the temporary folder; sounds and the player's template are the real ones.
        const std::filesystem::path real = m_oldAssets;
        std::filesystem::create_directory_symlink(std::filesystem::absolute(real / "sounds"), m_assets / "sounds");
        std::filesystem::create_directory_symlink(std::filesystem::absolute(real / "Audio"), m_assets / "Audio");
        eng::SoundBank::Clear();
        eng::AudioSystem::Init(true);
        eng::AudioSystem::Null()->SetRecording(true);
        eng::AudioListener::SetPause(false);
        PzAudioManager::SetVolumeFactor(1.0f);
    }
    void TearDown() override
    {
        eng::AudioSystem::Shutdown();
        PzAudioManager::SetVolumeFactor(1.0f);
        AppTest::TearDown();
        eng::SoundBank::Clear();
    }

    // A live player with the given table, past its first frame.
    PzAudioManager* MakePlayer(std::vector<SoundDesc> table)
    {
        eng::GameObject* go = eng::GameObject::Create("AudioManager");
        auto* player = go->AddComponent<PzAudioManager>();
        // The table is filled in after the component is added but before its first frame.
        player->sounds = std::move(table);
        Frames(1);
        // Drops anything recorded during the first frame, so a test's counts start from zero.
        Null().ClearRecord();
        return player;
    }
    // Ten distinct one-shot ids A0..A9 plus the ones given.
    static std::vector<SoundDesc> TenShots(std::vector<SoundDesc> extra = {})
    {
        // All ten share the clip "Win", so CountPlays("Win") gives their combined number of
        // starts, while the distinct ids let SourceOf follow them one by one.
        std::vector<SoundDesc> t;
        for (int i = 0; i < 10; ++i) {
            SoundDesc d = Desc("A" + std::to_string(i));
            d.clip = "Win"; // long enough to still be playing a few frames later
            t.push_back(d);
        }
        t.insert(t.end(), extra.begin(), extra.end());
        return t;
    }
    static eng::NullBackend& Null() { return *eng::AudioSystem::Null(); }
    // Index of the source a description last played on, -1 for none.
    static int SourceOf(const PzAudioManager& p, const std::string& id)
    {
        // Compares the source stored in the description with the player's list, so the result
        // tells where the id was last started, not whether it is still playing there.
        for (const SoundDesc& d : p.sounds)
            if (d.name == id)
                for (size_t i = 0; i < p.audioSources().size(); ++i)
                    if (d.source.Get() == p.audioSources()[i].Get())
                        return static_cast<int>(i);
        return -1;
    }
    static size_t SourceComponents(const eng::GameObject& go)
    {
        // Counts the components on the object itself, independent of the player's list, which
        // would reveal a second set of sources that the list no longer holds.
        std::vector<eng::AudioSource*> all;
        go.GetComponents(all);
        return all.size();
    }
    static int PlayingCount(const PzAudioManager& p)
    {
        int n = 0;
        for (const auto& s : p.audioSources())
            n += s->isPlaying() ? 1 : 0;
        return n;
    }
};

TEST_F(AudioManagerTest, TemplateHoldsEveryGameSoundWithAudibleUnclippedLevels)
{
    eng::GameObject* tpl = eng::LoadTemplate("Audio/AudioManager");
    ASSERT_NE(tpl, nullptr);
    auto* player = tpl->GetComponent<PzAudioManager>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(CountLogged("PzAudioManager"), 0) << "the table passes its own validation";

    std::set<std::string> ids;
    for (const SoundDesc& d : player->sounds) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(ids.insert(d.name).second) << "listed twice";
        // A clip that cannot be loaded would otherwise show up only as a sound that stays silent
        // in the game.
        EXPECT_NE(eng::SoundBank::Get(d.clip), nullptr);
        // The loudest draw stays below the source's clamp, so the spread is never flattened.
        EXPECT_GT(d.volume * (1.0f - d.volumeVariance / 2.0f), 0.0f);
        EXPECT_LE(d.volume * (1.0f + d.volumeVariance / 2.0f), 1.0f);
        EXPECT_GT(d.pitch * (1.0f - d.pitchVariance / 2.0f), 0.5f);
        EXPECT_LT(d.pitch * (1.0f + d.pitchVariance / 2.0f), 2.0f);
    }
    for (const std::string& id : GAME_SOUND_IDS)
        EXPECT_EQ(ids.count(id), 1u) << id;
}

// One good entry followed by three kinds of mistake: a repeated id, an empty name and a clip
// without a patch. The messages carry the object's name and the zero-based index, so the author of
// a table can find the entry.
TEST_F(AudioManagerTest, TableMistakesAreReportedWithTheirEntry)
{
    std::filesystem::create_directories(m_assets / "Broken");
    std::ofstream(m_assets / "Broken" / "Audio.json") << R"({"name": "Sfx", "components": [{"type": "PzAudioManager",
        "sounds": [{"name": "Win", "clip": "Win"}, {"name": "Win", "clip": "Lose"},
                   {"name": "", "clip": "Win"}, {"name": "Boom", "clip": "NoSuchPatch"}]}]})";
    // Mistakes in the table are logged but do not keep the template from loading.
    ASSERT_NE(eng::LoadTemplate("Broken/Audio"), nullptr);
    EXPECT_TRUE(Logged(eng::LogLevel::Error,
                       "PzAudioManager on \"Sfx\": sounds[1] \"Win\" repeats an earlier id and is never played"));
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "PzAudioManager on \"Sfx\": sounds[2] \"\" has no name"));
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "PzAudioManager on \"Sfx\": sounds[3] \"Boom\" names clip "
                                             "\"NoSuchPatch\", which cannot be loaded"));
    // The first holder of a repeated id stays valid; the complaint goes to the later entry alone.
    EXPECT_EQ(CountLogged("sounds[0]"), 0);
}

// Both scenes contain the player's template, so the second load creates a rival while the first
// player is still alive.
TEST_F(AudioManagerTest, FirstPlayerPersistsAcrossScenesAndLaterOnesRemoveThemselves)
{
    const std::string holder = R"({"name": "AudioManager", "template": "Audio/AudioManager"})";
    WriteScene("Boot", holder);
    WriteScene("Game", holder);
    eng::SceneManager::LoadScene("Boot");
    // Two frames: the scene activates at the end of the first, and its objects get their first
    // frame in the second.
    Frames(2);
    PzAudioManager* first = PzAudioManager::instance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->audioSources().size(), 10u);
    for (const auto& src : first->audioSources()) {
        EXPECT_FALSE(src->isPlaying());
        EXPECT_FALSE(src->playOnAwake());
    }

    eng::SceneManager::LoadScene("Game");
    Frames(2);
    EXPECT_EQ(PzAudioManager::instance(), first) << "the first player survives, the one in the new scene goes";
    EXPECT_EQ(eng::FindObjectsOfType<PzAudioManager>().size(), 1u);
    // Counted on the object rather than in the player's list, so sources added a second time would
    // be noticed.
    EXPECT_EQ(SourceComponents(first->gameObject()), 10u) << "sources are made once";

    // Switching the object off and on again replays nothing.
    PzAudioManager::Play("Win");
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    EXPECT_EQ(Null().CountPlays("Win"), 1);
    // Switching off ended the sound, and switching on did not resume it: one start recorded, none
    // playing.
    EXPECT_EQ(PlayingCount(*first), 0);

    // Destroying the player stops its loops and leaves the run without one.
    PzAudioManager::Play("BottleMovIn", 1.0f, 0.0f, true);
    ASSERT_EQ(PlayingCount(*first), 1);
    // Fetched before the destruction, while the loop list can still be read. The pointer may be
    // used until the frame ends and not after it.
    const eng::AudioSource* loopSrc = first->loopAudios().at(0).source.Get();
    eng::Destroy(&first->gameObject());
    // Destroy takes effect at the end of the frame, so the loop is still playing here; the stop
    // shows after Frames(1).
    EXPECT_TRUE(loopSrc->isPlaying());
    Frames(1);
    EXPECT_EQ(PzAudioManager::instance(), nullptr);
    EXPECT_EQ(Null().activeCount(), 0u);
    PzAudioManager::Play("Win");
    EXPECT_EQ(Null().CountPlays("Win"), 1) << "no player: nothing plays";
}

// A sound may be asked for between AddComponent and the player's first frame. The sources have to
// exist by then, and the first frame must not make ten more.
TEST_F(AudioManagerTest, PlayRequestedBeforeThePlayersFirstFrameStillSounds)
{
    eng::GameObject* go = eng::GameObject::Create("AudioManager");
    auto* player = go->AddComponent<PzAudioManager>();
    player->sounds = {Desc("Coins")};
    PzAudioManager::Play("Coins");
    EXPECT_EQ(Null().CountPlays("Coins"), 1);
    Frames(1);
    EXPECT_EQ(player->audioSources().size(), 10u);
    EXPECT_EQ(SourceComponents(*go), 10u);
}

TEST_F(AudioManagerTest, VolumeAndPitchSpreadWithinTheirVariancesAndScaleByBothFactors)
{
    MakePlayer({Desc("Coins", 0.5f, 0.4f, 1.0f, 0.2f), Desc("Win", 0.8f)});
    PzAudioManager::SetVolumeFactor(0.5f);
    EXPECT_FLOAT_EQ(PzAudioManager::VolumeFactor(), 0.5f);
    // The minima start above and the maxima below the expected values, so the first record
    // replaces them.
    float vMin = 1.0f, vMax = 0.0f, pMin = 8.0f, pMax = 0.0f;
    for (int i = 0; i < 200; ++i)
        PzAudioManager::Play("Coins", 2.0f);
    for (const eng::PlayRecord& r : Null().record()) {
        vMin = std::min(vMin, r.volume);
        vMax = std::max(vMax, r.volume);
        pMin = std::min(pMin, r.pitch);
        pMax = std::max(pMax, r.pitch);
    }
    // 0.5 x (1 +- 0.2) x 0.5 x 2, pitch 1 x (1 +- 0.1).
    EXPECT_GE(vMin, 0.4f - 1e-6f);
    EXPECT_LE(vMax, 0.6f + 1e-6f);
    // The outer limits alone would also pass without any variance. These inner ones demand that
    // the draws come close to both ends: 0.42 and 0.58 lie a tenth of the range inside 0.4 and
    // 0.6.
    EXPECT_LT(vMin, 0.42f);
    EXPECT_GT(vMax, 0.58f);
    EXPECT_GE(pMin, 0.9f - 1e-6f);
    EXPECT_LE(pMax, 1.1f + 1e-6f);
    EXPECT_LT(pMin, 0.92f);
    EXPECT_GT(pMax, 1.08f);

    // Without variance the result is exact: 0.8 x 0.5 (call) x 0.5 (global) = 0.2, at the
    // description's own pitch.
    Null().ClearRecord();
    PzAudioManager::Play("Win", 0.5f);
    ASSERT_EQ(Null().record().size(), 1u);
    EXPECT_FLOAT_EQ(Null().record()[0].volume, 0.8f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(Null().record()[0].pitch, 1.0f);
    EXPECT_FALSE(Null().record()[0].loop);
}

// Sources are used in the order 0 to 9, then 0 again, whether or not the sound there has finished.
// The eleventh request therefore replaces A0.
TEST_F(AudioManagerTest, ElevenPlaysGoRoundTheTenSourcesAndCutTheFirstOff)
{
    PzAudioManager* p = MakePlayer(TenShots({Desc("Coins")}));
    for (int i = 0; i < 10; ++i)
        PzAudioManager::Play("A" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SourceOf(*p, "A" + std::to_string(i)), i);
    EXPECT_EQ(PlayingCount(*p), 10);

    PzAudioManager::Play("Coins");
    EXPECT_EQ(SourceOf(*p, "Coins"), 0);
    // Eleven starts but ten active voices: the replaced sound was really stopped and not left
    // running without a source.
    EXPECT_EQ(Null().activeCount(), 10u) << "the first sound was cut off";
    EXPECT_EQ(p->audioSources()[0]->clipName(), "Coins");
    EXPECT_EQ(Null().record().size(), 11u);
}

// Three reasons for silence: sound switched off, an unknown id and an id in the wrong case.
TEST_F(AudioManagerTest, SoundsThatMustNotPlayLeaveEverySourceAlone)
{
    PzAudioManager* p = MakePlayer(TenShots());
    Pz::PzMusicSave::SoundIsOn = false;
    PzAudioManager::Play("A0");
    Pz::PzMusicSave::SoundIsOn = true;
    PzAudioManager::Play("Nope");
    PzAudioManager::Play("a0"); // ids are case sensitive
    EXPECT_TRUE(Null().record().empty());
    // A refused request does not use up a turn; otherwise A0 would land on a later source below.
    EXPECT_EQ(p->audioSourceIndex(), 0);

    PzAudioManager::Play("A0");
    EXPECT_EQ(SourceOf(*p, "A0"), 0) << "turning sound on affects the next sound";
}

TEST_F(AudioManagerTest, InaudibleSoundIsSkippedWithoutSilencingItsSourceForLater)
{
    struct Case {
        const char* what;
        float descVolume;
        float factor;
        float volumeFactor;
    };
    const Case cases[] = {
        {"description at volume 0", 0.0f, 1.0f, 1.0f},
        {"call factor 0", 1.0f, 0.0f, 1.0f},
        {"global factor 0", 1.0f, 1.0f, 0.0f},
        {"negative factor", 1.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::ResetRunState();
        eng::AudioSystem::Init(true);
        eng::AudioSystem::Null()->SetRecording(true);
        SoundDesc quiet = Desc("Quiet", c.descVolume);
        quiet.clip = "Coins";
        PzAudioManager* p = MakePlayer(TenShots({quiet}));
        PzAudioManager::Play("A0"); // source 0 is busy with A0
        for (int i = 1; i < 10; ++i)
            PzAudioManager::Play("A" + std::to_string(i));

        PzAudioManager::SetVolumeFactor(c.volumeFactor);
        PzAudioManager::Play("Quiet", c.factor); // source 0's turn
        PzAudioManager::SetVolumeFactor(1.0f);
        EXPECT_EQ(Null().CountPlays("Win"), 10);
        EXPECT_EQ(Null().record().size(), 10u) << "nothing was started";
        EXPECT_TRUE(p->audioSources()[0]->isPlaying()) << "the sound on that source was not cut off";

        // The next ten sounds, one on each source, all play at their own level.
        Null().ClearRecord();
        for (int i = 0; i < 10; ++i)
            PzAudioManager::Play("A" + std::to_string(i));
        EXPECT_EQ(Null().record().size(), 10u);
        for (const eng::PlayRecord& r : Null().record())
            EXPECT_FLOAT_EQ(r.volume, 1.0f);
    }
}

// The two starts of the loop land on sources 0 and 2, with the one-shot A1 between them on source
// 1. A stop ends one start, the oldest, so callers have to pair their stops with their starts.
TEST_F(AudioManagerTest, LoopingIdStartedTwiceStopsOneStartPerStopOldestFirst)
{
    PzAudioManager* p = MakePlayer(TenShots({Desc("BottleMovIn")}));
    PzAudioManager::Play("BottleMovIn", 1.0f, 0.0f, true);
    PzAudioManager::Play("A1");
    PzAudioManager::Play("BottleMovIn", 1.0f, 0.0f, true);
    ASSERT_EQ(p->loopAudios().size(), 2u);
    eng::AudioSource* first = p->audioSources()[0].Get();
    eng::AudioSource* second = p->audioSources()[2].Get();
    EXPECT_TRUE(first->loop());

    PzAudioManager::StopLoopSound("BottleMovIn");
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(p->audioSources()[1]->isPlaying());
    PzAudioManager::StopLoopSound("BottleMovIn");
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(p->loopAudios().empty());
    // A surplus stop must not fall back on some other sound, so A1 is checked once more.
    PzAudioManager::StopLoopSound("BottleMovIn"); // nothing left: no effect
    EXPECT_TRUE(p->audioSources()[1]->isPlaying());
}

// The sounds sit on sources 0 (running loop), 1 (one-shot) and 2 (loop waiting for its delay).
// StopAllSounds ends both loops, the waiting one included, and leaves the one-shot.
TEST_F(AudioManagerTest, StopAllSoundsEndsLoopsAndLetsOneShotsPlayOn)
{
    PzAudioManager* p = MakePlayer(TenShots({Desc("Coins"), Desc("BottleMovIn")}));
    PzAudioManager::Play("Coins", 1.0f, 0.0f, true);
    PzAudioManager::Play("A1");
    PzAudioManager::Play("BottleMovIn", 1.0f, 0.5f, true); // still waiting for its delay
    PzAudioManager::StopAllSounds();
    EXPECT_TRUE(p->loopAudios().empty());
    EXPECT_FALSE(p->audioSources()[0]->isPlaying());
    EXPECT_TRUE(p->audioSources()[1]->isPlaying());
    EXPECT_FALSE(p->audioSources()[2]->isPlaying());
    // One second, twice the 0.5 s delay, so a start that had survived the stop would have been
    // recorded by now.
    Frames(60);
    EXPECT_EQ(Null().CountPlays("BottleMovIn"), 0) << "a stopped delayed loop never starts";
}

// When source 0 comes round again, the loop's entry has to be removed along with its sound. A
// stale entry would make a later StopLoopSound or StopAllSounds stop A0, which now owns the
// source.
TEST_F(AudioManagerTest, LoopCutOffByAReusedSourceIsForgottenAndItsStopCutsNothingElse)
{
    PzAudioManager* p = MakePlayer(TenShots({Desc("BottleMovIn")}));
    PzAudioManager::Play("BottleMovIn", 1.0f, 0.0f, true); // source 0
    for (int i = 1; i < 10; ++i)
        PzAudioManager::Play("A" + std::to_string(i));
    PzAudioManager::Play("A0"); // source 0 again: the loop is cut off
    EXPECT_TRUE(p->loopAudios().empty());
    PzAudioManager::StopLoopSound("BottleMovIn");
    PzAudioManager::StopAllSounds();
    EXPECT_EQ(PlayingCount(*p), 10) << "A0 plays on where the loop was";
    // The loop flag has to be cleared on reuse, or the one-shot would repeat without end.
    EXPECT_FALSE(p->audioSources()[0]->loop());
}

// The delay of 0.05 s equals three frames. Two frames (0.033 s) are too early and four (0.067 s)
// are enough; the third is not tested, because rounding decides whether it counts as reached.
TEST_F(AudioManagerTest, DelayedSoundStartsWhenItsTimeHasPassed)
{
    MakePlayer({Desc("PerfectHit"), Desc("Coins")});
    PzAudioManager::Play("PerfectHit", 1.0f, 0.05f);
    PzAudioManager::Play("Coins", 1.0f, -1.0f);
    EXPECT_EQ(Null().CountPlays("PerfectHit"), 0);
    EXPECT_EQ(Null().CountPlays("Coins"), 1) << "a delay of 0 or less plays at once";
    Frames(2);
    EXPECT_EQ(Null().CountPlays("PerfectHit"), 0);
    Frames(2);
    EXPECT_EQ(Null().CountPlays("PerfectHit"), 1);
}

// The two shortcuts use ids that differ in case alone, so both must be in the table and must not
// be merged. The order of the records tells which call played which.
TEST_F(AudioManagerTest, ClickShortcutsPlayTheirOwnIds)
{
    MakePlayer({Desc("Click"), Desc("click")});
    Pz::PzSoundManager::Click();
    PzAudioManager::ButtonClicked();
    ASSERT_EQ(Null().record().size(), 2u);
    EXPECT_EQ(Null().record()[0].clip, "Click");
    EXPECT_EQ(Null().record()[1].clip, "click");
}

// The number has no leading zero: the result is "Hit1", not "Hit01". An id such as ContentHit01
// would need the zero in the prefix.
TEST_F(AudioManagerTest, RandomAppendsAPlainNumberFromOneToCount)
{
    std::set<std::string> seen;
    // With three choices, 200 draws make it practically certain that each number turns up, while
    // the exact set comparison rejects a 0 or a 4.
    for (int i = 0; i < 200; ++i)
        seen.insert(PzAudioManager::Random("Hit", 3));
    EXPECT_EQ(seen, (std::set<std::string>{"Hit1", "Hit2", "Hit3"}));
    EXPECT_EQ(PzAudioManager::Random("Hit", 1), "Hit1");
    // A count of 0 gives the same result as a count of 1 instead of an invalid range.
    EXPECT_EQ(PzAudioManager::Random("Hit", 0), "Hit1");
    EXPECT_EQ(PzAudioManager::Random("Big", 12).substr(0, 3), "Big");
}

} // namespace
