// Animation, the simple clip player used by user-interface pieces.
#include "AnimTestSupport.h"

#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/Animation.h"
#include "engine/core/ObjectFile.h"

using namespace eng;
using animtest::AnimTest;
using animtest::ExpectNear;

namespace {

// Puts an Animation component with two clips on the test character. HandAnimNoLoop slides the hips
// from x = 0 to 1 in 0.5 s and does not loop; Idle raises the left leg from y = 0 to 2 in 1 s and
// loops. They move different objects, so a test can tell which clip was applied. The order of
// adding matters, since the first clip becomes the default. Tests step time either with whole
// engine frames or by calling Advance on the player.
class LegacyTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        m_player = m_root->AddComponent<Animation>();
        m_player->AddClip(Slide("HandAnimNoLoop", "Hips", {0, 0, 0}, {1, 0, 0}, 0.5f, false));
        m_player->AddClip(Slide("Idle", "Hips/LegL", {0, 0, 0}, {0, 2, 0}, 1.0f, true));
    }
    Animation* m_player = nullptr;
};

TEST_F(LegacyTest, OnceClipEndsOnItsLastFrameAndStopsPlaying)
{
    ASSERT_TRUE(m_player->Play("HandAnimNoLoop"));
    int framesPlaying = 0;
    // The limit of 100 frames keeps the test from hanging if the clip never stops.
    while (m_player->IsPlaying("HandAnimNoLoop") && framesPlaying < 100) {
        Engine::Frame(0.125f);
        ++framesPlaying;
    }
    EXPECT_EQ(framesPlaying, 4); // 0.5 s at 0.125 s a frame; the frame that reaches the end stops it
    EXPECT_FALSE(m_player->isPlaying());
    ExpectNear(Hips(), {1, 0, 0}); // the last frame stays
}

TEST_F(LegacyTest, PlayRestartsFromTheBeginningAndStopsTheOtherClips)
{
    m_player->Play("Idle");
    // Advance moves this player by itself, without an engine frame. The leg rises 2 units a
    // second, so 0.25 s gives 0.5.
    m_player->Advance(0.25f);
    ExpectNear(m_leg->transform().localPosition(), {0, 0.5f, 0});
    m_player->Play("HandAnimNoLoop");
    EXPECT_FALSE(m_player->IsPlaying("Idle"));
    m_player->Advance(0.25f);
    ExpectNear(Hips(), {0.5f, 0, 0});
    m_player->Play("HandAnimNoLoop"); // again: from the start, not from where it was
    EXPECT_FLOAT_EQ(m_player->GetState("HandAnimNoLoop")->time, 0.0f);
    m_player->Stop();
    EXPECT_FALSE(m_player->isPlaying());
    // The time step is given to a player that is no longer playing, to show that nothing is
    // sampled.
    m_player->Advance(0.25f);
    ExpectNear(Hips(), {0.5f, 0, 0}); // a stopped player leaves the pose alone

    // An unknown name returns false and gives a warning that names both the object and the clip.
    EXPECT_FALSE(m_player->Play("Missing"));
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_EQ(m_warnings[0], "Animation on \"Char\": clip \"Missing\" could not be found");
    EXPECT_TRUE(m_player->Play()); // the first clip added is the default
    EXPECT_TRUE(m_player->IsPlaying("HandAnimNoLoop"));
}

// One wrap mode, the single step to advance by, and the pose and playing flag expected afterwards.
struct WrapCase {
    WrapMode mode;
    float time;
    float x;      // expected hips x (the clip goes 0 -> 1 in 0.5 s)
    bool playing; // after the step
};

TEST_F(LegacyTest, WrapModesDecideWhatHappensAtTheEnd)
{
    // The clip lasts 0.5 s, so 0.625 s overshoots by 0.125 s. Loop starts over and reaches 0.125 /
    // 0.5 = 0.25; PingPong turns back to 0.375 s, which is 0.75. Once stops on the last frame at
    // 1, while ClampForever holds that frame and still counts as playing.
    const WrapCase cases[] = {
        {WrapMode::Loop, 0.625f, 0.25f, true},      {WrapMode::PingPong, 0.625f, 0.75f, true},
        {WrapMode::ClampForever, 2.0f, 1.0f, true}, {WrapMode::Once, 0.625f, 1.0f, false},
        {WrapMode::Default, 0.625f, 1.0f, false}, // the clip does not loop: once
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        m_player->SetWrapMode(c.mode);
        // Play goes back to time zero, so no case depends on where the one before it ended.
        m_player->Play("HandAnimNoLoop");
        m_player->Advance(c.time);
        EXPECT_NEAR(Hips().x, c.x, 1e-4f);
        EXPECT_EQ(m_player->isPlaying(), c.playing);
    }
    // With the player back on Default this clip would play once, so the looping below can only
    // come from the state.
    m_player->SetWrapMode(WrapMode::Default);
    m_player->GetState("HandAnimNoLoop")->wrapMode = WrapMode::Loop; // a state's own mode wins
    m_player->Play("HandAnimNoLoop");
    m_player->Advance(0.625f);
    EXPECT_NEAR(Hips().x, 0.25f, 1e-4f);
}

// Covers two kinds of float curve: "alpha" is just read back from the player, while "panelAlpha"
// is bound to an object path and a registered property, whose setter is called with the sampled
// value.
TEST_F(LegacyTest, AlphaChannelIsReadableAndReachesARegisteredProperty)
{
    // Static so that the lambda can reach it without a capture; it outlives one run of the test,
    // hence the clear.
    static std::vector<std::pair<std::string, float>> fades;
    fades.clear();
    AnimatedProperties::Register("TestCanvasAlpha", [](GameObject& go, float v) { fades.emplace_back(go.name(), v); });
    auto clip = std::make_shared<AnimationClip>();
    clip->m_name = "FadeIn";
    clip->AddCurveKey("alpha", 0.0f, 0.0f).AddCurveKey("alpha", 1.0f, 1.0f);
    FloatCurve& bound = clip->Curve("panelAlpha");
    bound.path = "Hips";
    bound.property = "TestCanvasAlpha";
    bound.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    // The keys above were assigned directly, so this comes after the last of them and before the
    // player gets the clip.
    clip->Finish();
    m_player->AddClip(clip);

    EXPECT_FLOAT_EQ(m_player->GetFloat("alpha", -1.0f), -1.0f); // nothing sampled yet
    m_player->Play("FadeIn");
    m_player->Advance(0.25f);
    EXPECT_FLOAT_EQ(m_player->GetFloat("alpha"), 0.25f);
    // One Advance gives one call, for the bound curve only. It falls from 1 to 0 over 1 s, so 0.25
    // s gives 0.75.
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].first, "Hips");
    EXPECT_FLOAT_EQ(fades[0].second, 0.75f);
    EXPECT_FLOAT_EQ(m_player->GetFloat("nothing", 7.0f), 7.0f);
    // The registry is static and not part of the fixture, so the test replaces its own setter
    // before it ends.
    AnimatedProperties::Register("TestCanvasAlpha", nullptr);
}

// Nothing calls Play on the default clip here: creating the instance starts it, and so does
// activating the object again.
TEST_F(LegacyTest, TemplatePlayerPlaysItsDefaultClipWheneverItIsShown)
{
    // The empty path addresses the object that carries the player, so the popup itself is scaled.
    WriteAsset("anims/ui/pop.json", R"({ "name": "Pop", "tracks": [ { "path": "", "scale": [[0, 0, 0, 0], [0.5, 1, 1, 1]] } ] })");
    WriteAsset("anims/ui/spin.json", R"({ "loop": true, "tracks": [ { "path": "", "euler": [[0, 0, 0, 0], [1, 0, 0, 360]] } ] })");
    WriteAsset("Templates/Popup.json", R"({ "name": "Popup",
        "components": [ { "type": "Animation", "m_clip": "ui/pop", "m_clips": ["ui/spin"], "m_updateMode": 1 } ] })");
    GameObject* tpl = LoadTemplate("Templates/Popup");
    ASSERT_TRUE(tpl) << (m_errors.empty() ? "" : m_errors[0]);
    GameObject* popup = Instantiate(*tpl);
    auto* player = popup->GetComponent<Animation>();
    EXPECT_EQ(player->GetClipCount(), 2);
    EXPECT_EQ(player->defaultClip(), "Pop");
    EXPECT_TRUE(player->IsPlaying("Pop"));

    Time::timeScale = 0.0f; // runs on unscaled time, as set in the template
    Engine::RunFrames(15, 1.0f / 60.0f);
    // Fifteen frames make 0.25 s, half of the 0.5 s pop.
    ExpectNear(popup->transform().localScale(), glm::vec3(0.5f), 1e-4f);
    popup->SetActive(false);
    popup->SetActive(true); // shown again: the pop replays from the start
    Engine::RunFrames(6, 1.0f / 60.0f);
    // Six frames make 0.1 s, and 0.1 / 0.5 = 0.2. Had the clip carried on from 0.25 s, the scale
    // would be 0.7.
    ExpectNear(popup->transform().localScale(), glm::vec3(0.2f), 1e-4f);
    // The time scale is global, so it is put back by hand.
    Time::timeScale = 1.0f;
    EXPECT_TRUE(player->Play("spin"));
    EXPECT_TRUE(m_errors.empty());
}

} // namespace
