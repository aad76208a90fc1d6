#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "ui/PzChangeFont.h"
#include "ui/PzText.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class TextComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::ResetAll(); }
    void TearDown() override { Engine::ResetAll(); }
};

TEST_F(TextComponentsTest, PzTextPrefersThePlainLabelAndFallsBackToWhite)
{
    GameObject* both = GameObject::Create("Both");
    Text* plain = both->AddComponent<Text>();
    RichText* rich = both->AddComponent<RichText>();
    auto* pz = both->AddComponent<Pz::PzText>();
    pz->OnValidate();
    pz->SetText("7 / 9");
    pz->SetColor({1, 0, 0, 1});
    EXPECT_EQ(plain->text(), "7 / 9");
    EXPECT_EQ(rich->text(), "");
    EXPECT_EQ(pz->GetText(), "7 / 9");
    EXPECT_EQ(pz->GetColor(), glm::vec4(1, 0, 0, 1));

    GameObject* richOnly = GameObject::Create("Rich");
    RichText* label = richOnly->AddComponent<RichText>();
    auto* pzRich = richOnly->AddComponent<Pz::PzText>();
    pzRich->OnValidate();
    pzRich->SetText("<sprite=0> 10");
    EXPECT_EQ(label->text(), "<sprite=0> 10");

    auto* none = GameObject::Create("None")->AddComponent<Pz::PzText>();
    none->OnValidate();
    none->SetText("ignored");
    none->SetColor({0, 0, 0, 1});
    EXPECT_FALSE(none->GetText().has_value());
    EXPECT_EQ(none->GetColor(), glm::vec4(1.0f));
}

TEST_F(TextComponentsTest, PzTextFillsItsReferencesOnlyOnTheFirstValidation)
{
    GameObject* go = GameObject::Create("Label");
    auto* pz = go->AddComponent<Pz::PzText>();
    pz->OnValidate(); // no label yet: the references stay empty for good
    go->AddComponent<Text>();
    pz->OnValidate();
    EXPECT_FALSE(pz->m_validate);
    EXPECT_FALSE(pz->m_text);
    EXPECT_FALSE(pz->GetText().has_value());
}

TEST_F(TextComponentsTest, ChangeFontReachesEveryLabelOfItsKindActiveOrNot)
{
    Text* shown = GameObject::Create("Shown")->AddComponent<Text>();
    GameObject* hidden = GameObject::Create("Hidden");
    Text* hiddenText = hidden->AddComponent<Text>();
    hidden->SetActive(false);
    RichText* rich = GameObject::Create("Rich")->AddComponent<RichText>();
    const std::string richFont = rich->font();

    auto* change = GameObject::Create("Fonts")->AddComponent<Pz::PzChangeFont>();
    change->m_newFont = "DejaVu Sans Bold";
    change->ChangeFont();
    EXPECT_EQ(shown->font(), "DejaVu Sans Bold");
    EXPECT_EQ(hiddenText->font(), "DejaVu Sans Bold");
    EXPECT_EQ(rich->font(), richFont);

    auto* changeRich = GameObject::Create("RichFonts")->AddComponent<Pz::PzChangeTMPFont>();
    changeRich->m_newAsset = "Quicksand Bold";
    changeRich->ChangeFont();
    EXPECT_EQ(rich->font(), "Quicksand Bold");
    EXPECT_EQ(shown->font(), "DejaVu Sans Bold");
}

} // namespace
