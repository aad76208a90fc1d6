// Controller files and animators authored in templates.
#include "AnimTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/core/ObjectFile.h"

using namespace eng;
using animtest::AnimTest;
using animtest::ExpectNear;

namespace {

// Gives the tests one controller, "deco", and the three small clips it and the template override
// use. The tests run from reading the controller file, through a template whose Animator names it,
// to the messages for files that can't be read. The states are written in the order IDLE, DECO,
// PRE_KICK, KICK_1, and the tests address them by those positions, 0 to 3, so adding or moving a
// state here means changing the indices below. Loader messages are collected in m_errors, which an
// error-free test expects to stay empty.
class ControllerFileTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        WriteAsset("anims/deco/idle.json", R"({ "loop": true, "tracks": [ { "path": "Hat", "position": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] })");
        // A single key at time 0 holds the hat at y = 1, while the idle clip moves it along x and
        // the hat clip along z. The axis that moves therefore shows which clip is in use.
        WriteAsset("anims/deco/deco_01.json", R"({ "loop": true, "tracks": [ { "path": "Hat", "position": [[0, 0, 1, 0]] } ] })");
        // The z value climbs by 2 each second, so the hat's position reveals the clip time that
        // was sampled.
        WriteAsset("anims/deco/hat.json", R"({ "loop": true, "tracks": [ { "path": "Hat", "position": [[0, 0, 0, 0], [2, 0, 0, 4]] } ] })");
        // The default state is not the first one, and the blend lists threshold 1 before threshold
        // 0. Both are written that way round so that a loader that ignored the name or kept the
        // file order would fail the checks.
        WriteAsset("anims/controllers/deco.json", R"({
            "defaultState": "DECO",
            "parameters": { "PRE_KICK_RAN": 0.5 },
            "states": [
              { "name": "IDLE", "clip": "deco/idle" },
              { "name": "DECO", "clip": "deco/deco_01" },
              { "name": "PRE_KICK", "blend": { "parameter": "PRE_KICK_RAN", "motions": [
                  { "clip": "deco/idle", "threshold": 1 }, { "clip": "deco/deco_01", "threshold": 0 } ] } },
              { "name": "KICK_1", "clip": "deco/idle", "loop": false, "speed": 2,
                "exit": { "to": "IDLE", "duration": 0.5, "fixedDuration": true } } ] })");
    }
};

// Checks the loaded definition alone, with no Animator running. Names in the file have become
// indices by then: states, exit targets and blend parameters all refer to positions in the
// controller's own lists.
TEST_F(ControllerFileTest, ControllerFileDescribesStatesBlendsAndExits)
{
    const ControllerPtr c = AnimatorController::Load("deco");
    ASSERT_TRUE(c) << (m_errors.empty() ? "" : m_errors[0]);
    EXPECT_EQ(c->m_name, "deco");
    ASSERT_EQ(c->m_states.size(), 4u);
    // The name DECO has been resolved to its place in the state list.
    EXPECT_EQ(c->m_defaultState, 1);
    ASSERT_EQ(c->m_parameters.size(), 1u);
    EXPECT_FLOAT_EQ(c->m_parameters[0].defaultValue, 0.5f);

    const AnimatorStateDef& blend = c->m_states[2];
    // Index into m_parameters, where PRE_KICK_RAN is the sole entry.
    EXPECT_EQ(blend.blendParameter, 0);
    ASSERT_EQ(blend.motions.size(), 2u);
    EXPECT_EQ(blend.motions[0].clip->name(), "deco_01"); // sorted by threshold
    EXPECT_TRUE(blend.loop);                           // from its first clip

    const AnimatorStateDef& kick = c->m_states[3];
    // The idle clip file says it loops, so the false here comes from the state's own "loop" field,
    // which wins over the clip.
    EXPECT_FALSE(kick.loop);
    EXPECT_FLOAT_EQ(kick.speed, 2.0f);
    EXPECT_EQ(kick.exit.target, 0);
    // The exit in the file gives no time, so this pins the value the loader fills in.
    EXPECT_FLOAT_EQ(kick.exit.exitTime, 1.0f);
    EXPECT_TRUE(kick.exit.fixedDuration);
    EXPECT_TRUE(m_errors.empty());
}

// Follows an override from template text to a moved object. The Animator finds the controller by
// name, swaps the clip of the DECO state and plays it on the instance.
TEST_F(ControllerFileTest, TemplateAnimatorLoadsItsControllerAndClipOverrides)
{
    // The two override fields are written differently: "m_original" is the name of a clip the
    // controller uses, "m_clip" is a path below the anims folder.
    WriteAsset("Templates/Deco.json", R"({ "name": "Deco",
        "components": [ { "type": "Animator", "m_controller": "deco", "m_speed": 0.5,
                          "m_clipOverrides": [ { "m_original": "deco_01", "m_clip": "deco/hat" } ] } ],
        "children": [ { "name": "Hat" } ] })");
    GameObject* tpl = LoadTemplate("Templates/Deco");
    ASSERT_TRUE(tpl) << (m_errors.empty() ? "" : m_errors[0]);
    GameObject* deco = Instantiate(*tpl);
    auto* animator = deco->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_FLOAT_EQ(animator->speed(), 0.5f);
    // An override replaces the clip, not the state, so the default state keeps its name.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("DECO"));
    // The template gives a single override, yet deco_01 is found at index 1: the list also has a
    // place for the idle clip, which is not replaced.
    EXPECT_EQ(animator->GetClipOverrides()[1].clip->name(), "hat");

    Engine::RunFrames(60, 1.0f / 60.0f); // 1 s at speed 0.5: half way through the 2 s hat clip
    // Sixty frames of 1/60 s at speed 0.5 bring the clip to 0.5 s. Its z goes from 0 to 4 over 2
    // s, so the hat stands at 4 * 0.5 / 2 = 1. The clip it replaces would have left the hat at y =
    // 1.
    ExpectNear(deco->transform().Find("Hat")->localPosition(), {0, 0, 1}, 1e-3f);
    EXPECT_TRUE(m_errors.empty());
}

// A bad controller does not stop its template from loading. The error appears before any instance
// exists, and the instance then runs frames with a null controller.
TEST_F(ControllerFileTest, BrokenControllerIsReportedWhenTheTemplateLoads)
{
    WriteAsset("anims/controllers/typo.json", R"({ "states": [ { "name": "IDLE", "clip": "deco/idle", "sped": 1 } ] })");
    WriteAsset("Templates/Typo.json", R"({ "name": "Typo", "components": [ { "type": "Animator", "m_controller": "typo" } ] })");
    GameObject* tpl = LoadTemplate("Templates/Typo");
    ASSERT_TRUE(tpl);
    EXPECT_THAT(m_errors, ::testing::ElementsAre("anims/controllers/typo.json: states[0].sped: unknown field"));
    GameObject* copy = Instantiate(*tpl);
    Engine::RunFrames(2);
    EXPECT_FALSE(copy->GetComponent<Animator>()->controller());
    EXPECT_EQ(m_errors.size(), 1u); // once, not per instance
}

// One faulty controller file and the complete message expected for it, including the path to the
// field.
struct BrokenController {
    const char* text;
    const char* message;
};

// Each message starts with the file and, where a field is at fault, its path. List positions count
// from zero, so states[1].name is the second state's name.
TEST_F(ControllerFileTest, BrokenControllerFilesNameFileAndField)
{
    const BrokenController cases[] = {
        {R"({ "state": [] })", "anims/controllers/broken.json: state: unknown field"},
        {R"({ })", "anims/controllers/broken.json: a controller needs \"states\""},
        {R"({ "states": [] })", "anims/controllers/broken.json: states: a controller needs at least one state"},
        {R"({ "states": [ { "name": "A" } ] })",
         "anims/controllers/broken.json: states[0]: a state needs exactly one of \"clip\" and \"blend\""},
        {R"({ "states": [ { "name": "A", "clip": "deco/nope" } ] })",
         "anims/controllers/broken.json: states[0].clip: clip \"deco/nope\" could not be loaded"},
        {R"({ "states": [ { "name": "A", "blend": { "parameter": "X", "motions": [] } } ] })",
         "anims/controllers/broken.json: states[0].blend.parameter: unknown parameter \"X\" (declare it in \"parameters\")"},
        {R"({ "parameters": { "X": 0 }, "states": [ { "name": "A", "blend": { "parameter": "X", "motions": [] } } ] })",
         "anims/controllers/broken.json: states[0].blend.motions: a blend needs at least one motion"},
        {R"({ "states": [ { "name": "A", "clip": "deco/idle", "exit": { "to": "NOPE" } } ] })",
         "anims/controllers/broken.json: states[0].exit.to: unknown state \"NOPE\""},
        {R"({ "states": [ { "name": "A", "clip": "deco/idle" }, { "name": "A", "clip": "deco/idle" } ] })",
         "anims/controllers/broken.json: states[1].name: state \"A\" is declared twice"},
        {R"({ "defaultState": "B", "states": [ { "name": "A", "clip": "deco/idle" } ] })",
         "anims/controllers/broken.json: defaultState: unknown state \"B\""},
        {R"({ "parameters": { "P": "x" }, "states": [ { "name": "A", "clip": "deco/idle" } ] })",
         "anims/controllers/broken.json: parameters.P: expected a number, got a text"},
        {R"({ "states": [ { "name": "A", "clip": "deco/idle", "exit": { "to": "A", "duration": -1 } } ] })",
         "anims/controllers/broken.json: states[0].exit.duration: must not be negative"},
    };
    for (const BrokenController& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases reuse the name "broken", so the cache has to be emptied or a result from the
        // previous text could be returned.
        AnimatorController::ClearCache();
        WriteAsset("anims/controllers/broken.json", c.text);
        // Without this, a message left by an earlier case could satisfy the check below.
        m_errors.clear();
        EXPECT_FALSE(AnimatorController::Load("broken"));
        // Looks for the message among all those reported, as one fault can bring more than one: a
        // clip that can't be found is also reported by the clip loader itself.
        EXPECT_THAT(m_errors, ::testing::Contains(c.message));
    }
    m_errors.clear();
    EXPECT_FALSE(AnimatorController::Load("absent"));
    ASSERT_EQ(m_errors.size(), 1u);
    // Matches only the start, because the text goes on after the path.
    EXPECT_THAT(m_errors[0], ::testing::HasSubstr("animator controller \"absent\" not found (anims/controllers/absent.json"));
}

} // namespace
