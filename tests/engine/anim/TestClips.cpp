// Clip files: sampling between keys and the messages for broken files.
#include "AnimTestSupport.h"

#include "engine/core/MathUtil.h"

using namespace eng;
using animtest::AnimTest;
using animtest::ExpectNear;

namespace {

// Loads one clip from JSON text and samples its tracks directly, with no player or scene object,
// so only the file reader and the interpolation are involved. The tests after it cover the clip's
// length and name, then the messages for files that are broken or absent. Key times are in seconds
// and come first in each key.
TEST_F(AnimTest, ClipFileSamplesLinearlyAndSphericallyBetweenKeys)
{
    // A rotation key is time, x, y, z, w, so the second Hips key is a 90 degree turn about y. The
    // scale track starts at 0.5 s rather than 0, which leaves a stretch before its first key to
    // test.
    WriteAsset("anims/player/walk.json", R"({
        // comments are allowed in data files
        "loop": true,
        "tracks": [
          { "path": "Hips", "position": [[0, 0, 0, 0], [1, 2, 4, 0]],
            "rotation": [[0, 0, 0, 0, 1], [1, 0, 0.7071068, 0, 0.7071068]] },
          { "path": "Hips/LegL", "euler": [[0, 0, 0, 0], [2, 0, 360, 0]],
            "scale": [[0.5, 1, 1, 1], [1.5, 3, 3, 3]] }
        ],
        "curves": [ { "name": "alpha", "keys": [[0, 0], [2, 1]] } ] })");
    const ClipPtr clip = AnimationClip::Load("player/walk");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "walk"); // defaults to the file name
    EXPECT_TRUE(clip->isLooping());
    EXPECT_FLOAT_EQ(clip->length(), 2.0f); // the last key of any track
    // Compares pointers: a second load of the same path returns the same clip object, so a change
    // made through one user would be seen by the others.
    EXPECT_EQ(clip, AnimationClip::Load("player/walk")); // shared

    const TransformTrack& hips = clip->m_tracks[0];
    // A quarter of the way from (0, 0, 0) to (2, 4, 0).
    ExpectNear(AnimationClip::Sample(hips.position, 0.25f), {0.5f, 1.0f, 0.0f});
    ExpectNear(AnimationClip::Sample(hips.position, 5.0f), {2.0f, 4.0f, 0.0f}); // held after the last key
    // Half way between no turn and 90 degrees about y is 45 degrees.
    EXPECT_NEAR(Angle(AnimationClip::SampleRotation(hips, 0.5f), EulerToQuat({0, 45, 0})), 0.0f, 0.05f);

    // Euler keys interpolate angle by angle: 0 -> 360 over 2 s is a full turn, a
    // quarter of it at 0.5 s (a quaternion pair would not turn at all).
    const TransformTrack& leg = clip->m_tracks[1];
    EXPECT_NEAR(Angle(AnimationClip::SampleRotation(leg, 0.5f), EulerToQuat({0, 90, 0})), 0.0f, 0.05f);
    ExpectNear(AnimationClip::Sample(leg.scale, 0.0f), glm::vec3(1.0f)); // held before the first key
    // Time 1.0 lies midway between the keys at 0.5 and 1.5, giving (1 + 3) / 2 = 2.
    ExpectNear(AnimationClip::Sample(leg.scale, 1.0f), glm::vec3(2.0f));
    EXPECT_FLOAT_EQ(AnimationClip::Sample(clip->m_curves[0].keys, 1.0f), 0.5f);
}

// Covers the cases where name or length does not simply follow from the file name or the last key.
TEST_F(AnimTest, ClipLengthNameAndPoseOnlyClips)
{
    // The file is called pose, but the "name" field wins over the file name.
    WriteAsset("anims/pose.json", R"({ "name": "deco_01", "tracks": [ { "path": "", "position": [[0, 1, 2, 3]] } ] })");
    WriteAsset("anims/long.json", R"({ "length": 3, "tracks": [ { "path": "Hips", "position": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] })");
    const ClipPtr pose = AnimationClip::Load("pose");
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->name(), "deco_01");
    EXPECT_FLOAT_EQ(pose->length(), 1.0f); // a single pose times as one second
    const ClipPtr longer = AnimationClip::Load("long");
    ASSERT_TRUE(longer);
    // The last key is at 1 s, so the 3 can only come from the "length" field.
    EXPECT_FLOAT_EQ(longer->length(), 3.0f); // an explicit length beats the keys
}

// One faulty clip file and the one message expected for it.
struct BrokenClip {
    const char* text;
    const char* message;
};

TEST_F(AnimTest, BrokenClipFilesGiveOneMessageNamingFileAndField)
{
    const BrokenClip cases[] = {
        {"{ not json", "anims/broken.json: not valid JSON (line 1, column 4: syntax error while parsing object key - invalid literal)"},
        {"[1, 2]", "anims/broken.json: expected an object at the top, got an array"},
        {R"({ "loop": 1 })", "anims/broken.json: loop: expected true or false, got a number"},
        {R"({ "lenght": 1 })", "anims/broken.json: lenght: unknown field"},
        {R"({ "tracks": [ { "path": "Hips", "position": [[0, 0, 0, 0], [1, 2, 3]] } ] })",
         "anims/broken.json: tracks[0].position[1]: expected [time, x, y, z]"},
        {R"({ "tracks": [ { "path": "Hips", "posiiton": [] } ] })", "anims/broken.json: tracks[0].posiiton: unknown field"},
        {R"({ "tracks": [ { "path": "Hips", "scale": [[1, 1, 1, 1], [0.5, 2, 2, 2]] } ] })",
         "anims/broken.json: tracks[0].scale[1]: keys must be in time order"},
        {R"({ "tracks": [ { "path": "Hips", "rotation": [[0, 0, 0, 0, 0]] } ] })",
         "anims/broken.json: tracks[0].rotation[0]: a rotation quaternion must not be zero"},
        {R"({ "tracks": [ { "rotation": [], "euler": [] } ] })",
         "anims/broken.json: tracks[0]: give either \"rotation\" (quaternions) or \"euler\" (degrees), not both"},
        {R"({ "tracks": [ { "path": "A" }, { "path": "A" } ] })", "anims/broken.json: tracks[1].path: \"A\" has a track already"},
        {R"({ "curves": [ { "name": "alpha", "keys": [[0, "x"]] } ] })",
         "anims/broken.json: curves[0].keys[0]: expected [time, value]"},
        {R"({ "length": -1 })", "anims/broken.json: length: must not be negative"},
        {R"({ "length": 1e400 })", "anims/broken.json: not valid JSON (line 1, column 17: a number out of range)"},
        {R"({ "tracks": [ { "path": "Hips", "position": [[0, 0, 5e38, 0]] } ] })",
         "anims/broken.json: not valid JSON (line 1, column 57: a number out of range)"},
        {"{ \"tracks\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
         "anims/broken.json: not valid JSON (line 1, column 140: nested deeper than 128 levels)"},
        {R"({ "tracks": [ { "path": "Hips", "position": [[0, 0, )", "anims/broken.json: not valid JSON (line 1, column 53: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal)"},
    };
    for (const BrokenClip& c : cases) {
        SCOPED_TRACE(c.text);
        AnimationClip::ClearCache();
        WriteAsset("anims/broken.json", c.text);
        m_errors.clear();
        EXPECT_FALSE(AnimationClip::Load("broken"));
        EXPECT_THAT(m_errors, ::testing::ElementsAre(c.message));
        EXPECT_FALSE(AnimationClip::Load("broken"));
        EXPECT_EQ(m_errors.size(), 1u); // reported once, not on every use
    }
}

TEST_F(AnimTest, MissingClipNamesTheFileAndUnsafePathsAreRefused)
{
    EXPECT_FALSE(AnimationClip::Load("nothing/here"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], ::testing::HasSubstr("animation clip \"nothing/here\" not found (anims/nothing/here.json"));
    // Only the null result is checked for a path that climbs out of the folder; the message count
    // was taken before this call.
    EXPECT_FALSE(AnimationClip::Load("../../etc/passwd"));
}

} // namespace
