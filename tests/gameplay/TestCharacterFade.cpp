// TqCharacterFade over a real aim: a box "character" between the camera and the circle
// fades, keeps following what is put on its meshes while it stays faded, and gives its
// own materials back.
#include "AimTestSupport.h"

#include "gameplay/aim/TqCharacterFade.h"

#include <memory>

namespace aimtest {
namespace {

class CharacterFadeTest : public AimTest {
protected:
    void SetUp() override
    {
        AimTest::SetUp();
        BuildAim();
        TqBottle* bottle = AddBottle(0.0f);
        // Two meshes between the camera (z -10) and the bottle's circle: one of one slot,
        // one of two.
        m_character = eng::GameObject::Create("Character");
        m_character->transform().SetPosition(glm::vec3(0.0f, 2.0f, -5.0f));
        m_body = AddPart("Body", 1);
        m_legs = AddPart("Legs", 2);
        m_fade = m_character->AddComponent<TqCharacterFade>();
        BeginAim({bottle});
        Frames(30); // a fade takes about 0.15 s
    }

    eng::MeshRenderer* AddPart(const std::string& name, int slots)
    {
        eng::GameObject* part = eng::GameObject::Create(name, &m_character->transform());
        part->AddComponent<eng::MeshFilter>()->SetSharedMesh(eng::BuildBox(glm::vec3(3.0f, 3.0f, 0.5f)));
        auto* mesh = part->AddComponent<eng::MeshRenderer>();
        std::vector<eng::MaterialPtr> materials;
        for (int i = 0; i < slots; ++i)
            materials.push_back(Own(name + std::to_string(i)));
        mesh->SetSharedMaterials(materials);
        return mesh;
    }

    eng::MaterialPtr Own(const std::string& name)
    {
        auto m = std::make_shared<eng::Material>(name);
        m->SetColour(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
        m_own.push_back(m);
        return m;
    }

    // The slot holds a faded copy of `original` with the fade's alpha.
    static ::testing::AssertionResult FadedCopyOf(const eng::MaterialPtr& slot, const eng::MaterialPtr& original)
    {
        if (!slot || slot == original || !slot->isTransparent())
            return ::testing::AssertionFailure() << "not a transparent copy: " << (slot ? slot->name() : "null");
        const glm::vec4 want(original->colour().r, original->colour().g, original->colour().b,
                             original->colour().a * TqCharacterFade::FADED_ALPHA);
        if (slot->colour() != want)
            return ::testing::AssertionFailure() << slot->name() << " has alpha " << slot->colour().a;
        return ::testing::AssertionSuccess();
    }

    eng::GameObject* m_character = nullptr;
    eng::MeshRenderer* m_body = nullptr;
    eng::MeshRenderer* m_legs = nullptr;
    TqCharacterFade* m_fade = nullptr;
    std::vector<eng::MaterialPtr> m_own;
};

TEST_F(CharacterFadeTest, FollowsWhatIsPutOnItsMeshesWhileFadedAndGivesItsOwnBack)
{
    ASSERT_TRUE(m_fade->CoversATarget()) << "the boxes stand over the circle";
    ASSERT_FLOAT_EQ(m_fade->alpha(), TqCharacterFade::FADED_ALPHA);
    EXPECT_TRUE(FadedCopyOf(m_body->sharedMaterials()[0], m_own[0]));
    EXPECT_TRUE(FadedCopyOf(m_legs->sharedMaterials()[0], m_own[1]));
    EXPECT_TRUE(FadedCopyOf(m_legs->sharedMaterials()[1], m_own[2]));

    // A skin swap while faded: the new material is faded in its turn, the other slot
    // keeps its copy.
    const eng::MaterialPtr skin = Own("Skin");
    m_legs->SetSharedMaterials({skin, m_legs->sharedMaterials()[1]});
    Frame();
    EXPECT_TRUE(FadedCopyOf(m_legs->sharedMaterials()[0], skin));
    EXPECT_TRUE(FadedCopyOf(m_legs->sharedMaterials()[1], m_own[2]));

    // An original that changes colour: its copy follows.
    m_own[0]->SetColour(glm::vec4(1.0f, 0.0f, 0.0f, 0.8f));
    Frame();
    EXPECT_TRUE(FadedCopyOf(m_body->sharedMaterials()[0], m_own[0]));

    // A part that comes while faded is faded too.
    eng::MeshRenderer* hat = AddPart("Hat", 1);
    Frame();
    EXPECT_TRUE(FadedCopyOf(hat->sharedMaterials()[0], m_own.back()));

    // Nothing covered any more: every mesh has its own material again.
    m_character->transform().SetPosition(glm::vec3(50.0f, 2.0f, -5.0f));
    Frames(30);
    EXPECT_FLOAT_EQ(m_fade->alpha(), 1.0f);
    EXPECT_EQ(m_body->sharedMaterials()[0], m_own[0]);
    EXPECT_EQ(m_legs->sharedMaterials()[0], skin);
    EXPECT_EQ(m_legs->sharedMaterials()[1], m_own[2]);
    EXPECT_EQ(hat->sharedMaterials()[0], m_own.back());
    EXPECT_TRUE(m_errors.empty()) << Errors();
}

} // namespace
} // namespace aimtest
