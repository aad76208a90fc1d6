// What the player sees while aiming on the first levels: the centre of every target
// circle in use is either clear of the character on screen or seen through it (the
// character faded), and the bottles already kicked do not stand in the view.
#include "tests/play/PlayTestSupport.h"

#include "engine/render/MeshRenderer.h"
#include "gameplay/aim/TqCharacterFade.h"

#include <string>
#include <vector>

namespace {

using playtest::LevelPlayTest;

// The screen rectangle (min x, min y, max x, max y) of the drawn meshes under an object,
// projected by the main camera; empty (min > max) when nothing of it is drawn.
glm::vec4 ScreenRect(const eng::GameObject& object)
{
    glm::vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
    const eng::Camera* camera = eng::Camera::main();
    if (!camera)
        return r;
    for (const eng::MeshRenderer* mesh : object.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!mesh->enabled() || !mesh->drawMesh())
            continue;
        const eng::Bounds b = mesh->bounds();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                   (i & 4) ? b.max().z : b.min().z);
            const glm::vec3 s = camera->WorldToScreenPoint(corner);
            if (s.z > 0.0f)
                r = glm::vec4(glm::min(glm::vec2(r), glm::vec2(s)), glm::max(glm::vec2(r.z, r.w), glm::vec2(s)));
        }
    }
    return r;
}

bool Inside(const glm::vec4& r, const glm::vec3& p) { return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w; }

// Every drawn mesh of the character is see-through at most `alpha`.
bool SeenThrough(const eng::GameObject& character, float alpha)
{
    bool any = false;
    for (const eng::MeshRenderer* mesh : character.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!mesh->enabled() || !mesh->drawMesh())
            continue;
        for (const eng::MaterialPtr& m : mesh->sharedMaterials()) {
            if (!m || !m->isTransparent() || m->colour().a > alpha)
                return false;
            any = true;
        }
    }
    return any;
}

bool Opaque(const eng::GameObject& character)
{
    for (const eng::MeshRenderer* mesh : character.GetComponentsInChildren<eng::MeshRenderer>(true))
        for (const eng::MaterialPtr& m : mesh->sharedMaterials())
            if (m && (m->isTransparent() || m->colour().a < 1.0f))
                return false;
    return true;
}

class AimFramingTest : public LevelPlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(AimFramingTest, TheTargetIsSeenPastOrThroughTheCharacterAndKickedBottlesLeaveTheView)
{
    const int n = GetParam();
    UserData::SetCurrLevel(n);
    eng::SceneManager::LoadScene(TqLevelLoader::GetLoadLevelScene());
    ASSERT_TRUE(RunUntil([] { return Manager() != nullptr; }, 30)) << Errors();
    TqLevelManager* lm = Manager();
    ASSERT_TRUE(RunUntil([&] { return lm->m_player.Get() != nullptr; }, 30));
    ASSERT_TRUE(TapToPlay()) << Errors();
    const eng::GameObject& character = lm->m_player->gameObject();
    ASSERT_NE(character.GetComponent<TqCharacterFade>(), nullptr);

    const int objects = lm->m_lvlBottleLenght;
    int covered = 0, checked = 0;
    for (int aims = 0; !lm->IsFinished() && lm->m_bottleCount < objects; ++aims) {
        ASSERT_LT(aims, objects) << "more aims than objects";
        const int before = lm->m_bottleCount;
        ASSERT_TRUE(WaitFacing()) << "object " << before;
        ASSERT_TRUE(RunUntil([&] { return Aim()->IsMarkerShown() && Aim()->IsSweepingX(); }, 300));
        for (int i = 0; i < 12; ++i)
            Frame(); // the fade takes about a tenth of a second
        const glm::vec4 body = ScreenRect(character);
        for (const TqTargetHandler* circle : Aim()->GetActiveTargets()) {
            const glm::vec3 c = circle->transform().position();
            ++checked;
            if (Inside(body, c)) {
                ++covered;
                EXPECT_TRUE(SeenThrough(character, 0.5f))
                    << "object " << before << ": the circle at (" << c.x << ", " << c.y << ") is behind the opaque character";
            }
        }
        // What was kicked before this aim is out of the picture.
        for (const TqBottle* b : lm->m_currLevel->gameObject().GetComponentsInChildren<TqBottle>()) {
            if (!b->IsBottle() || !b->IsRemoved())
                continue;
            const glm::vec4 r = ScreenRect(b->gameObject());
            const bool onScreen = r.x <= r.z && r.z > 0.0f && r.x < eng::Screen::width && r.w > 0.0f &&
                                  r.y < eng::Screen::height;
            EXPECT_FALSE(onScreen) << "object " << before << ": kicked " << b->gameObject().name() << " still stands in view";
        }
        if (!AimPerfect() && lm->m_bottleCount == before)
            FAIL() << "object " << before << " of " << objects << "\n" << Errors();
        ASSERT_TRUE(WaitForHit(before)) << Errors();
    }
    EXPECT_GT(checked, 0);
    std::printf("level %d: %d circle(s) checked, %d behind the character\n", n + 1, checked, covered);
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    EXPECT_TRUE(RunUntil([&] { return Opaque(character); }, 60)) << "no aim, no fade";
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, AimFramingTest, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param + 1); });

} // namespace
