/*
 * Drives the character choice page through real taps and reads the outcome from the stored player
 * data, the audio pause state and which objects are active. The fixture picks character 0, opens
 * the page and collects its two cells before a test body runs. The tests then match the cells
 * against the unlock list, pick and confirm a character, and flip the vibration and sound
 * switches.
 */
#include "ScreensTestSupport.h"

#include "engine/audio/AudioListener.h"
#include "data/UnlockRules.h"
#include "engine/ui/Image.h"
#include "ui/screens/TqUICharacterNode.h"
#include "ui/screens/UICharacterSelect.h"

using namespace screenstest;

namespace {

class CharacterSelectTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Must follow the base set-up, which wipes the player data and would erase this choice.
        UserData::SetCurrCharacter(0); // as the level scene does before opening it
        UIHandler* handler = StartPages({"UIs/UICharacterSelect"});
        ASSERT_NE(handler, nullptr);
        page = handler->GetMenu<UICharacterSelect>();
        ASSERT_NE(page, nullptr);
        page->Enable(true);
        Settle();
        cells = page->gameObject().GetComponentsInChildren<TqUICharacterNode>(true);
        ASSERT_EQ(cells.size(), 2u);
    }
    void TearDown() override
    {
        // The sound switch pauses the global listener, which outlives the page, so the pause is
        // lifted for the next test.
        eng::AudioListener::SetPause(false);
        ScreensTest::TearDown();
    }
    // Reads inverted: the frame is active on the cell that is not picked, so with character 0
    // current it is cell 1 that shows it.
    static bool FrameShown(const TqUICharacterNode* cell) { return Shown(cell->m_selectedFrame.Get()); }

    UICharacterSelect* page = nullptr;
    std::vector<TqUICharacterNode*> cells;
};

TEST_F(CharacterSelectTest, OffersTheFreeCharactersWithTheirPictures)
{
    EXPECT_TRUE(UIHandler::I()->HaveModalNode());
    for (const TqUICharacterNode* cell : cells) {
        SCOPED_TRACE(cell->m_id);
        EXPECT_EQ(cell->gameObject().name(), "CharacterButton" + std::to_string(cell->m_id));
        EXPECT_TRUE(UserData::IsCharacterOwned(cell->m_id)) << "a first-run choice must be free";
        const int index = UnlockRules::FindCharacter(m_resources->m_characters, cell->m_id);
        // A negative index has to stop the test here, since the cast to size_t below would turn it
        // into a huge one.
        ASSERT_GE(index, 0);
        const eng::Image* pic = cell->transform().Find("Pic")->gameObject().GetComponent<eng::Image>();
        EXPECT_EQ(pic->sprite(), m_resources->m_characters[static_cast<size_t>(index)].icon);
    }
}

TEST_F(CharacterSelectTest, PickingACellSelectsItAndConfirmCloses)
{
    EXPECT_EQ(TqUICharacterNode::CurrCharacter.Get(), cells[0]) << "cell 0 starts selected";
    EXPECT_FALSE(FrameShown(cells[0]));
    EXPECT_TRUE(FrameShown(cells[1]));

    ASSERT_TRUE(Press("CharacterButton1"));
    Frame();
    EXPECT_EQ(UserData::GetCurrCharacter(), 1);
    EXPECT_TRUE(FrameShown(cells[0]));
    EXPECT_FALSE(FrameShown(cells[1]));

    ASSERT_TRUE(Press("CharacterButton0"));
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);

    ASSERT_TRUE(Press("SelectedButton"));
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf());
    EXPECT_EQ(UserData::GetCurrCharacter(), 0);
}

TEST_F(CharacterSelectTest, SwitchesWorkAsOnTheSettingsPopUp)
{
    EXPECT_FALSE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_FALSE(Shown(page->m_soundOffIcon.Get()));
    ASSERT_TRUE(Press("VibrateButton"));
    ASSERT_TRUE(Press("SoundButton"));
    EXPECT_FALSE(UserData::IsVibrateOn());
    EXPECT_FALSE(Pz::PzMusicSave::SoundIsOn);
    // With a default of 1, a 0 can come only from a stored value, so this proves the switch was
    // saved and not just flipped in memory.
    EXPECT_EQ(eng::Prefs::GetInt(Pz::PzMusicSave::SOUND_ON, 1), 0);
    EXPECT_TRUE(eng::AudioListener::pause());
    EXPECT_TRUE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_TRUE(Shown(page->m_soundOffIcon.Get()));
    EXPECT_EQ(UserData::GetCurrCharacter(), 0) << "no switch picks a character";
}

} // namespace
