// The showcase used to film characters: it puts the character in use, shows the model
// that wears it with only its outfit, and plays one animation per request.
#include "data/CharacterSkin.h"
#include "data/TqSkin.h"
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "gameplay/level/SkinVideosRecord.h"
#include "gameplay/level/TqResourcesManager.h"

#include <gtest/gtest.h>

namespace {

class SkinVideosRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::Close();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        m_table = eng::GameObject::Create("Table")->AddComponent<TqResourcesManager>();
        for (int id = 0; id < 3; ++id) {
            CharacterSkin c;
            c.id = id;
            c.male = id == 1;
            c.InDailyReward = id == 2;
            m_table->m_characters.push_back(c);
        }
    }
    void TearDown() override { eng::Engine::ResetAll(); }

    eng::GameObject* Model(const char* name)
    {
        eng::GameObject* model = eng::GameObject::Create(name);
        for (int id = 0; id < 3; ++id) {
            eng::GameObject* outfit = eng::GameObject::Create(std::string("Outfit") + std::to_string(id));
            outfit->transform().SetParent(&model->transform(), false);
            outfit->AddComponent<TqSkin>()->m_id = id;
        }
        return model;
    }
    static bool OutfitShown(eng::GameObject* model, int id)
    {
        return model->transform().Find("Outfit" + std::to_string(id))->gameObject().activeSelf();
    }

    TqResourcesManager* m_table = nullptr;
};

TEST_F(SkinVideosRecordTest, ShowsTheModelThatWearsTheCharacterWithItsOutfitOnly)
{
    struct Case {
        int character;
        int model; // 0 male, 1 female, 2 daily
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 2}}) {
        eng::GameObject* models[] = {Model("Male"), Model("Female"), Model("Daily")};
        eng::GameObject* host = eng::GameObject::Create("Showcase");
        host->SetActive(false);
        auto* show = host->AddComponent<SkinVideosRecord>();
        show->m_rsManager = m_table;
        show->m_currentSkin = c.character;
        show->m_malePlayer = models[0];
        show->m_femalePlayer = models[1];
        show->m_dailyPlayer = models[2];
        host->SetActive(true); // created
        EXPECT_EQ(UserData::GetCurrCharacter(), c.character);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(models[m]->activeSelf(), m == c.model) << "character " << c.character << " model " << m;
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(OutfitShown(models[c.model], id), id == c.character);
        EXPECT_EQ(show->m_skins.size(), 3u);
        for (eng::GameObject* m : models)
            eng::DestroyImmediate(m);
        eng::DestroyImmediate(host);
    }
}

TEST_F(SkinVideosRecordTest, StatesPlayTheirShowcaseAnimation)
{
    EXPECT_EQ(SkinVideosRecord::StateToPlay(TqPlayer::KICK), "KICK_5");
    EXPECT_EQ(SkinVideosRecord::StateToPlay(TqPlayer::PUNCH), "PUNCH_2");
    EXPECT_EQ(SkinVideosRecord::StateToPlay(TqPlayer::IDLE), "IDLE");
}

} // namespace
