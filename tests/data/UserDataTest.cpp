#include "data/PzMusicSave.h"
#include "data/UserData.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

namespace {

using eng::Prefs;
using Pz::PzMusicSave;

// A fresh install: an empty store of its own and cold caches.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Store and caches are cleared together, because a cached value outlives a change in the
        // store, as CachedValuesAreNotReadAgain shows.
        Prefs::DeleteAll(); // in memory: no Open
        UserData::ResetCaches();
        PzMusicSave::ResetCaches();
        UserData::SetVibrateHandler(nullptr);
        PzMusicSave::SetAudioPauseHandler(nullptr);
    }
    void TearDown() override
    {
        UserData::ResetCaches();
        PzMusicSave::ResetCaches();
        // Handlers set by the tests hold references to locals of the test body. Those locals are
        // gone by now, so the handlers have to go before anything calls them.
        UserData::SetVibrateHandler(nullptr);
        PzMusicSave::SetAudioPauseHandler(nullptr);
        Prefs::DeleteAll();
    }
};

// An empty store must be playable as it is. Where 0 would be a valid index, "nothing there" reads
// as -1, and the free items count as owned although no key exists for them.
TEST_F(UserDataTest, AFreshInstallReadsTheDefaults)
{
    EXPECT_EQ(UserData::GetCurrLevel(), 0);
    EXPECT_FALSE(UserData::IsFirstTimePlay());
    EXPECT_EQ(UserData::GetBestScore(), 0);
    EXPECT_EQ(UserData::GetDiamonds(), 0);
    EXPECT_EQ(UserData::GetCurrCharacter(), -1);
    EXPECT_EQ(UserData::GetCurrentBottle(), 0);
    EXPECT_TRUE(UserData::IsCharacterOwned(0));
    EXPECT_TRUE(UserData::IsCharacterOwned(1));
    EXPECT_FALSE(UserData::IsCharacterOwned(2));
    EXPECT_TRUE(UserData::IsBottleOwned(0));
    EXPECT_FALSE(UserData::IsBottleOwned(1));
    EXPECT_FALSE(UserData::IsAllBottleUnlocked());
    EXPECT_EQ(UserData::GetConsecutiveDays(), 0);
    EXPECT_EQ(UserData::GetLastDay(), "");
    EXPECT_TRUE(UserData::IsOldVersion());
    EXPECT_TRUE(UserData::IsVibrateOn());
    EXPECT_FALSE(UserData::IsTUTShown());
    EXPECT_FALSE(UserData::IsNotifiShown());
    EXPECT_EQ(UserData::GetLastBottleIndex(), 0);
    EXPECT_EQ(UserData::GetLastLevelPlaying(), -1);
    EXPECT_EQ(UserData::GetLastRandomLevels(), (std::array<int, 5>{-1, -1, -1, -1, -1}));
    for (int i = 0; i < UserData::MAX_RANDOM_OBJECTS; ++i)
        EXPECT_EQ(UserData::GetRandomObj(i), -1);
    EXPECT_EQ(UserData::GetPlayGamesTime(), 0);
    // SoundIsOn and MusicIsOn are plain static members, so Init has to fill them from the store
    // before they are read.
    PzMusicSave::Init();
    EXPECT_TRUE(PzMusicSave::SoundIsOn);
    EXPECT_TRUE(PzMusicSave::MusicIsOn);
}

TEST_F(UserDataTest, LevelIdsAreZeroPaddedToThreeDigits)
{
    struct Case {
        int level;
        const char* id;
        const char* number;
    };
    const Case cases[] = {
        {0, "Level-001", "1"},     {8, "Level-009", "9"},        {44, "Level-045", "45"},
        {98, "Level-099", "99"},   {99, "Level-100", "100"},     {999, "Level-1000", "1000"},
        // Out of range: kept at the nearest level there is.
        {-1, "Level-001", "1"},    {-6, "Level-001", "1"},       {INT_MAX, "Level-1000000", "1000000"},
    };
    for (const auto& c : cases) {
        UserData::SetCurrLevel(c.level);
        EXPECT_EQ(UserData::GetCurrLevelID(), c.id) << c.level;
        EXPECT_EQ(UserData::GetID(), c.number) << c.level;
        EXPECT_EQ(UserData::GetCurrLevelIDNumber(), c.number) << c.level;
    }
}

TEST_F(UserDataTest, LevelsAreStoredUnderTheirKeys)
{
    UserData::SetCurrLevel(6);
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL", 0), 6);
    UserData::SetLastLevelPlaying(31);
    // Slots count from 0 in the calls and from 1 in the keys: slot 0 is stored under
    // RANDOM_OBJECTS_1 and slot 4 under RANDOM_OBJECTS_5.
    UserData::SetRandomObj(0, 4);
    UserData::SetRandomObj(4, 2);
    EXPECT_EQ(Prefs::GetInt("RANDOM_OBJECTS_1", -1), 4);
    EXPECT_EQ(Prefs::GetInt("RANDOM_OBJECTS_5", -1), 2);

    // Moving on does more than add 1 to the level: it also sets the last level played and the
    // random objects back to -1, so the values 31, 4 and 2 set above must not carry over into
    // level 7.
    EXPECT_TRUE(UserData::NextLevel());
    EXPECT_EQ(UserData::GetCurrLevel(), 7);
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL", 0), 7);
    EXPECT_EQ(UserData::GetLastLevelPlaying(), -1);
    for (int i = 0; i < UserData::MAX_RANDOM_OBJECTS; ++i)
        EXPECT_EQ(UserData::GetRandomObj(i), -1) << i;
    // NextLevel raises this flag, and reading it does not lower it: it is still 1 in the store on
    // the next line and stays so until ResetFirstTimePlay.
    EXPECT_TRUE(UserData::IsFirstTimePlay());
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL_FIRST_TIME", 0), 1);
    UserData::ResetFirstTimePlay();
    EXPECT_FALSE(UserData::IsFirstTimePlay());
}

TEST_F(UserDataTest, BestScoreOnlyRises)
{
    // The result tells whether the score became the new best. An equal score does not count, so
    // the second 50 returns false just as 49 does.
    EXPECT_TRUE(UserData::SetBestScore(50));
    EXPECT_FALSE(UserData::SetBestScore(50));
    EXPECT_FALSE(UserData::SetBestScore(49));
    EXPECT_EQ(Prefs::GetInt("BEST_SCORE", 0), 50);
    EXPECT_FALSE(UserData::SetBestScore(0)); // fresh store: 0 is not above the default 0 either
}

TEST_F(UserDataTest, DiamondsNeverGoNegativeNorWrap)
{
    struct Step {
        enum { SET, ADD, REMOVE } op;
        int amount;
        // The balance expected after the step, not the change made by it.
        int balance;
    };
    // The steps share one running balance, so their order matters. Removing 101 from 100 stops at
    // 0, and a negative amount works the other way round: adding -400 to 1000 leaves 600, and
    // removing -50 makes it 650. At the top the balance sticks at INT_MAX. Removing INT_MIN needs
    // care, because its negation does not fit an int.
    const Step steps[] = {
        {Step::ADD, 120, 120},          {Step::REMOVE, 20, 100},        {Step::REMOVE, 101, 0},
        {Step::REMOVE, 5, 0},           {Step::SET, -30, 0},            {Step::SET, 1000, 1000},
        {Step::ADD, -400, 600},         {Step::REMOVE, -50, 650},       {Step::SET, INT_MAX, INT_MAX},
        {Step::ADD, 1, INT_MAX},        {Step::REMOVE, INT_MIN, INT_MAX}, {Step::REMOVE, INT_MAX, 0},
        {Step::ADD, INT_MIN, 0},
    };
    for (const auto& s : steps) {
        switch (s.op) {
        case Step::SET: UserData::SetDiamonds(s.amount); break;
        case Step::ADD: UserData::AddDiamonds(s.amount); break;
        case Step::REMOVE: UserData::RemoveDiamonds(s.amount); break;
        }
        EXPECT_EQ(UserData::GetDiamonds(), s.balance) << int(s.op) << " " << s.amount;
        // The fallback -7 can never be a balance, so a key that was not written fails here even
        // when 0 is expected.
        EXPECT_EQ(Prefs::GetInt("DIAMOND_NUMBER", -7), s.balance);
    }
}

TEST_F(UserDataTest, FreeItemsNeedNoKeyAndOthersNeedExactlyOne)
{
    struct Case {
        int id;
        bool character;
        bool bottle;
    };
    // Characters and bottles have separate keys for the same id, so 5 is an owned character but
    // not an owned bottle.
    Prefs::SetInt("CHARACTER_OWNED_5", 1);
    Prefs::SetInt("CHARACTER_OWNED_6", 2); // only 1 means owned
    Prefs::SetInt("CHARACTER_OWNED_-3", 1);
    Prefs::SetInt("SKINS_OWNED_1", 1);
    Prefs::SetInt("SKINS_OWNED_2", 0);
    Prefs::SetInt("SKINS_OWNED_-1", 1);
    // Free means exactly ids 0 and 1 for characters and id 0 for bottles, not everything below a
    // limit: -3 and -1 are owned only where a key says so, and bottle 1 is owned here through its
    // key alone.
    const Case cases[] = {
        {0, true, true}, {1, true, true}, {2, false, false}, {5, true, false},
        {6, false, false}, {-3, true, false}, {-1, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserData::IsCharacterOwned(c.id), c.character) << c.id;
        EXPECT_EQ(UserData::IsBottleOwned(c.id), c.bottle) << c.id;
    }
    // Free items were never written.
    EXPECT_FALSE(Prefs::HasKey("CHARACTER_OWNED_0"));
    EXPECT_FALSE(Prefs::HasKey("CHARACTER_OWNED_1"));
    EXPECT_FALSE(Prefs::HasKey("SKINS_OWNED_0"));
}

TEST_F(UserDataTest, OwningSelectsOnlyWhatWasNotOwnedYet)
{
    // The second argument asks for the item to be selected as well. It takes effect only when the
    // call changes the item from not owned to owned.
    UserData::SetCurrCharacter(3);
    UserData::SetCharacterOwned(1, true); // free: owned already, nothing happens
    EXPECT_EQ(UserData::GetCurrCharacter(), 3);
    EXPECT_FALSE(Prefs::HasKey("CHARACTER_OWNED_1"));

    // With false the character becomes owned but the current one stays, so 3 is still selected.
    UserData::SetCharacterOwned(7, false);
    EXPECT_TRUE(UserData::IsCharacterOwned(7));
    EXPECT_EQ(UserData::GetCurrCharacter(), 3);

    UserData::SetCharacterOwned(8, true);
    EXPECT_EQ(UserData::GetCurrCharacter(), 8);
    EXPECT_EQ(Prefs::GetInt("CURR_CHARACTER", 0), 8);

    UserData::SetCharacterOwned(7, true); // owned already: not even selected
    EXPECT_EQ(UserData::GetCurrCharacter(), 8);

    // Bottles follow the same rule: 0 is free and therefore leaves 4 selected, while 9 is new and
    // becomes current.
    UserData::SetCurrentBottle(4);
    UserData::SetBottleOwned(0, true);
    EXPECT_EQ(UserData::GetCurrentBottle(), 4);
    UserData::SetBottleOwned(9, true);
    EXPECT_EQ(UserData::GetCurrentBottle(), 9);
    EXPECT_EQ(Prefs::GetInt("SKINS_CURRENT", 0), 9);
    EXPECT_EQ(Prefs::GetInt("SKINS_OWNED_9", 0), 1);
}

TEST_F(UserDataTest, AllBottlesUnlockedNeedsEverySkinUpToEleven)
{
    // Owns bottles 1 to 10, one short of the full set. Bottle 0 needs no key.
    for (int id = 1; id < 11; ++id)
        UserData::SetBottleOwned(id, false);
    EXPECT_FALSE(UserData::IsAllBottleUnlocked());
    UserData::SetBottleOwned(11, false);
    EXPECT_TRUE(UserData::IsAllBottleUnlocked());
    // Taking one key away in the store shows at once, so ownership is looked up on each call and
    // not cached like the current bottle.
    Prefs::SetInt("SKINS_OWNED_5", 0);
    EXPECT_FALSE(UserData::IsAllBottleUnlocked());
}

TEST_F(UserDataTest, ConsecutiveDaysRunFromOneToNineAndRecoverFromBadValues)
{
    // The counter cycles through 1 to 9: 8 goes to 9 and 9 back to 1. Stored values outside the
    // cycle, such as 12 or -4, also restart at 1 instead of being counted on.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {8, 9}, {9, 1}, {12, 1}, {-4, 1}};
    for (const auto& [from, to] : cases) {
        // Writing the key directly works between rounds because the counter is read from the store
        // again each time.
        Prefs::SetInt("CONSECUTIVE_DAYS", from);
        UserData::IncreaseConsecutiveDays();
        EXPECT_EQ(UserData::GetConsecutiveDays(), to) << from;
    }
    UserData::SetLastDay("2024-03-09");
    EXPECT_EQ(Prefs::GetString("LAST_DAY", ""), "2024-03-09");
    EXPECT_EQ(UserData::GetLastDay(), "2024-03-09");
}

// Reads all seven slots one at a time, since GetLastRandomLevels returns just the first five. A
// slot never written reads as -1.
std::array<int, 7> RecentList()
{
    std::array<int, 7> slots{};
    for (int i = 0; i < 7; ++i)
        slots[i] = UserData::GetLastRandomLevel(i);
    return slots;
}

TEST_F(UserDataTest, RecentRandomLevelsFillThenRotate)
{
    for (int lvl = 20; lvl < 27; ++lvl)
        UserData::SetLastRandomLevel(lvl);
    EXPECT_EQ(RecentList(), (std::array<int, 7>{20, 21, 22, 23, 24, 25, 26}));
    // Despite the 5 in the key name there are seven slots, numbered from 1 in the store, so slot 6
    // ends up under the key ending in 7.
    EXPECT_EQ(Prefs::GetInt("LAST_5_RANDOM_LEVEL_1", 0), 20);
    EXPECT_EQ(Prefs::GetInt("LAST_5_RANDOM_LEVEL_7", 0), 26);

    UserData::SetLastRandomLevel(40); // full: to the front, the old slot 6 falls out
    EXPECT_EQ(RecentList(), (std::array<int, 7>{40, 20, 21, 22, 23, 24, 25}));
    // Each further level shifts the rest by one again, so once the list is full the newest is at
    // the front: 24 is now last and 25 has dropped out.
    UserData::SetLastRandomLevel(41);
    EXPECT_EQ(RecentList(), (std::array<int, 7>{41, 40, 20, 21, 22, 23, 24}));
    EXPECT_EQ(UserData::GetLastRandomLevels(), (std::array<int, 5>{41, 40, 20, 21, 22}));
}

TEST_F(UserDataTest, ANewRecentLevelTakesTheFirstEmptySlot)
{
    // The form with an index writes straight to that slot and shifts nothing.
    UserData::SetLastRandomLevel(0, 30);
    UserData::SetLastRandomLevel(1, 31);
    UserData::SetLastRandomLevel(3, 33); // slot 2 is a hole
    // A slot counts as empty when it reads -1, and the first such slot wins over the end of the
    // list. 50 therefore lands in slot 2, ahead of the older 33, and the next one, 51, goes to
    // slot 4.
    UserData::SetLastRandomLevel(50);
    EXPECT_EQ(RecentList(), (std::array<int, 7>{30, 31, 50, 33, -1, -1, -1}));
    UserData::SetLastRandomLevel(51);
    EXPECT_EQ(RecentList(), (std::array<int, 7>{30, 31, 50, 33, 51, -1, -1}));
}

TEST_F(UserDataTest, RandomObjectCountIsTwoThreeOrFour)
{
    eng::Random::InitState(1234);
    // Indexed by the drawn number itself, so entries 0 and 1 stay unused.
    std::array<int, 5> counts{};
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        const int n = UserData::GetRandomObjNumber();
        // This has to be an ASSERT placed before the count, because a number above 4 would write
        // past the end of the array.
        ASSERT_TRUE(n >= 2 && n <= 4) << n;
        ++counts[n];
    }
    // About 10 % twos and the rest split evenly; wide bounds, the draws are seeded.
    EXPECT_NEAR(counts[2], draws * 0.1, draws * 0.03);
    // In numbers: 400 twos give or take 120, and 1800 each of threes and fours give or take 200.
    EXPECT_NEAR(counts[3], draws * 0.45, draws * 0.05);
    EXPECT_NEAR(counts[4], draws * 0.45, draws * 0.05);
}

TEST_F(UserDataTest, OneTimeFlagsAndCounters)
{
    UserData::SetNewVersion();
    EXPECT_FALSE(UserData::IsOldVersion());
    UserData::SetTUTShown();
    EXPECT_TRUE(UserData::IsTUTShown());
    UserData::SetNotifiShown();
    EXPECT_TRUE(UserData::IsNotifiShown());
    // Planted after SetTUTShown and still seen by the next call, so this flag is not cached.
    Prefs::SetInt("TUT_HAND_SHOWN", 2); // only 1 counts as shown
    EXPECT_FALSE(UserData::IsTUTShown());
    UserData::IncreasePlayGame();
    UserData::IncreasePlayGame();
    EXPECT_EQ(UserData::GetPlayGamesTime(), 2);
    UserData::SetLastBottleIndex(3);
    EXPECT_EQ(Prefs::GetInt("LAST_BOTTLE_INDEX", 0), 3);
}

TEST_F(UserDataTest, ValuesOfTheWrongTypeReadAsTheDefault)
{
    Prefs::SetString("PZ_VIBRATE", "0");
    Prefs::SetString("CHARACTER_OWNED_4", "1");
    Prefs::SetString("LAST_5_RANDOM_LEVEL_1", "9");
    Prefs::SetInt("LAST_DAY", 20240309);
    EXPECT_TRUE(UserData::IsVibrateOn());
    EXPECT_FALSE(UserData::IsCharacterOwned(4));
    EXPECT_EQ(UserData::GetLastRandomLevel(0), -1);
    EXPECT_EQ(UserData::GetLastDay(), "");
}

// Progress read from a damaged or hand-edited store: each value becomes the nearest one
// the game can use, is written back, and is reported once.
TEST_F(UserDataTest, AbsurdStoredProgressIsCorrectedWrittenBackAndLoggedOnce)
{
    const struct {
        const char* key;
        std::function<void()> store;
        std::function<int()> read;
        int expect;
        const char* says; // in the one error line; nullptr: no line
    } cases[] = {
        {"CURR_LEVEL", [] { Prefs::SetInt("CURR_LEVEL", INT_MAX); }, UserData::GetCurrLevel, UserData::MAX_LEVEL,
         "stored CURR_LEVEL is 2147483647; using 999999"},
        {"CURR_LEVEL", [] { Prefs::SetInt("CURR_LEVEL", 1000000000); }, UserData::GetCurrLevel, UserData::MAX_LEVEL,
         "is 1000000000; using 999999"},
        {"CURR_LEVEL", [] { Prefs::SetInt("CURR_LEVEL", -5); }, UserData::GetCurrLevel, 0, "is -5; using 0"},
        {"CURR_LEVEL", [] { Prefs::SetString("CURR_LEVEL", "12"); }, UserData::GetCurrLevel, 12, "is the text \"12\"; using 12"},
        {"CURR_LEVEL", [] { Prefs::SetString("CURR_LEVEL", "twelve"); }, UserData::GetCurrLevel, 0,
         "is the text \"twelve\", not a number; using 0"},
        {"CURR_LEVEL", [] { Prefs::SetInt("CURR_LEVEL", 44); }, UserData::GetCurrLevel, 44, nullptr},
        {"DIAMOND_NUMBER", [] { Prefs::SetInt("DIAMOND_NUMBER", -300); }, UserData::GetDiamonds, 0, "is -300; using 0"},
        {"DIAMOND_NUMBER", [] { Prefs::SetString("DIAMOND_NUMBER", "500"); }, UserData::GetDiamonds, 500, "using 500"},
        {"BEST_SCORE", [] { Prefs::SetInt("BEST_SCORE", -1); }, UserData::GetBestScore, 0, "is -1; using 0"},
        {"PLAY_GAMES", [] { Prefs::SetInt("PLAY_GAMES", INT_MIN); }, UserData::GetPlayGamesTime, 0, "using 0"},
        {"CONSECUTIVE_DAYS", [] { Prefs::SetInt("CONSECUTIVE_DAYS", 40); }, UserData::GetConsecutiveDays,
         UserData::MAX_CONSECUTIVE_DAYS, "is 40; using 9"},
        {"CURR_CHARACTER", [] { Prefs::SetInt("CURR_CHARACTER", -7); }, UserData::GetCurrCharacter, -1, "is -7; using -1"},
        {"SKINS_CURRENT", [] { Prefs::SetInt("SKINS_CURRENT", 99); }, UserData::GetCurrentBottle, 11, "is 99; using 11"},
        {"SKINS_CURRENT", [] { Prefs::SetString("SKINS_CURRENT", "x"); }, UserData::GetCurrentBottle, 0, "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Prefs::DeleteAll();
        UserData::ResetCaches();
        c.store();
        datatest::LogCapture log;
        EXPECT_EQ(c.read(), c.expect);
        EXPECT_EQ(c.read(), c.expect);
        EXPECT_EQ(Prefs::GetInt(c.key, -123), c.expect) << "written back";
        UserData::ResetCaches();
        EXPECT_EQ(c.read(), c.expect);
        if (c.says) {
            ASSERT_EQ(log.Lines().size(), 1u) << "once, not on every read";
            EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST_F(UserDataTest, LevelAndDiamondArithmeticSaturates)
{
    UserData::SetCurrLevel(UserData::MAX_LEVEL);
    UserData::NextLevel();
    EXPECT_EQ(UserData::GetCurrLevel(), UserData::MAX_LEVEL);
    EXPECT_EQ(UserData::GetID(), "1000000");
    UserData::SetDiamonds(INT_MAX - 1);
    UserData::AddDiamonds(1000);
    EXPECT_EQ(UserData::GetDiamonds(), INT_MAX);
    UserData::RemoveDiamonds(INT_MAX);
    UserData::RemoveDiamonds(INT_MAX);
    EXPECT_EQ(UserData::GetDiamonds(), 0);
}

TEST_F(UserDataTest, CachedValuesAreNotReadAgain)
{
    Prefs::SetInt("CURR_LEVEL", 3);
    Prefs::SetInt("DIAMOND_NUMBER", 40);
    Prefs::SetInt("SKINS_CURRENT", 2);
    // The current character's default -1 ("none chosen") is cached too.
    EXPECT_EQ(UserData::GetCurrLevel(), 3);
    EXPECT_EQ(UserData::GetDiamonds(), 40);
    EXPECT_EQ(UserData::GetCurrCharacter(), -1);
    EXPECT_EQ(UserData::GetCurrentBottle(), 2);

    // Changed behind the caches' back: the cached values stay the truth.
    Prefs::SetInt("CURR_LEVEL", 30);
    Prefs::SetInt("DIAMOND_NUMBER", 400);
    // The character needs this check most, because its cached value equals its default. If -1 also
    // stood for "not loaded yet", the getter would pick up 5 here.
    Prefs::SetInt("CURR_CHARACTER", 5);
    Prefs::SetInt("SKINS_CURRENT", 7);
    EXPECT_EQ(UserData::GetCurrLevel(), 3);
    EXPECT_EQ(UserData::GetDiamonds(), 40);
    EXPECT_EQ(UserData::GetCurrCharacter(), -1);
    EXPECT_EQ(UserData::GetCurrentBottle(), 2);

    // Once the caches are dropped, the next call of each getter goes back to the store and finds
    // the values planted above.
    UserData::ResetCaches();
    EXPECT_EQ(UserData::GetCurrLevel(), 30);
    EXPECT_EQ(UserData::GetDiamonds(), 400);
    EXPECT_EQ(UserData::GetCurrCharacter(), 5);
    EXPECT_EQ(UserData::GetCurrentBottle(), 7);
}

TEST_F(UserDataTest, SettersWriteCacheAndStoreTogether)
{
    UserData::SetCurrCharacter(6);
    UserData::SetCurrentBottle(3);
    UserData::SetDiamonds(77);
    // Forces the getters back to the store, so a setter that had updated only its cache would fail
    // below.
    UserData::ResetCaches();
    EXPECT_EQ(UserData::GetCurrCharacter(), 6);
    EXPECT_EQ(UserData::GetCurrentBottle(), 3);
    EXPECT_EQ(UserData::GetDiamonds(), 77);
}

TEST_F(UserDataTest, SwitchingVibrationOnBuzzesOnce)
{
    int buzzes = 0;
    UserData::SetVibrateHandler([&buzzes] { ++buzzes; });
    UserData::Vibrate();
    EXPECT_EQ(buzzes, 1);
    UserData::SwitchVibrate(); // off: silent
    EXPECT_FALSE(UserData::IsVibrateOn());
    // The fallback 1 is the opposite of what is expected, so the test fails if the switch was
    // never stored.
    EXPECT_EQ(Prefs::GetInt("PZ_VIBRATE", 1), 0);
    UserData::Vibrate();
    EXPECT_EQ(buzzes, 1);
    UserData::SwitchVibrate(); // on: buzzes at once
    EXPECT_TRUE(UserData::IsVibrateOn());
    EXPECT_EQ(buzzes, 2);
    Prefs::SetInt("PZ_VIBRATE", 5); // anything but 1 is off, and switches to on
    EXPECT_FALSE(UserData::IsVibrateOn());
    UserData::SwitchVibrate();
    EXPECT_EQ(Prefs::GetInt("PZ_VIBRATE", 0), 1);
}

TEST_F(UserDataTest, MusicSaveReadsAndStoresTheSwitches)
{
    std::vector<bool> pauses;
    PzMusicSave::SetAudioPauseHandler([&pauses](bool paused) { pauses.push_back(paused); });
    PzMusicSave::Init();
    // With both switches on, Init reports once that the audio is not paused.
    EXPECT_EQ(pauses, std::vector<bool>{false});

    PzMusicSave::ToggleSound();
    EXPECT_FALSE(PzMusicSave::SoundIsOn);
    EXPECT_EQ(Prefs::GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(pauses.size(), 1u); // toggling leaves the audio to the caller
    PzMusicSave::ToggleMusic();
    EXPECT_FALSE(PzMusicSave::MusicIsOn);
    EXPECT_EQ(Prefs::GetInt("MUSIC_ON", 1), 0);

    // Init has to find the two stored zeros again. With both switches off it now reports true,
    // which makes the second entry in the list.
    PzMusicSave::ResetCaches();
    PzMusicSave::Init();
    EXPECT_FALSE(PzMusicSave::SoundIsOn);
    EXPECT_FALSE(PzMusicSave::MusicIsOn);
    EXPECT_EQ(pauses, (std::vector<bool>{false, true}));

    PzMusicSave::ToggleSound();
    EXPECT_EQ(Prefs::GetInt("SOUND_ON", 0), 1);
    Prefs::SetInt("MUSIC_ON", 7); // only 1 is on
    PzMusicSave::Init();
    EXPECT_TRUE(PzMusicSave::SoundIsOn);
    EXPECT_FALSE(PzMusicSave::MusicIsOn);
}

} // namespace
