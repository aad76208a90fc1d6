#pragma once
// The single access point to the player's progress, over the preferences store.
// Every setter writes through at once; level, character, diamonds and bottle skin are
// also cached in memory from their first read on. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <string_view>

class UserData {
public:
    // Preferences keys; "{0}" stands for a number (see FormatKey).
    static constexpr std::string_view CURR_LEVEL = "CURR_LEVEL";
    static constexpr std::string_view CURR_LEVEL_FIRST_TIME = "CURR_LEVEL_FIRST_TIME";
    static constexpr std::string_view BEST_SCORE = "BEST_SCORE";
    static constexpr std::string_view DIAMOND_NUMBER = "DIAMOND_NUMBER";
    static constexpr std::string_view CURR_CHARACTER = "CURR_CHARACTER";
    static constexpr std::string_view CHARACTER_OWNED = "CHARACTER_OWNED_{0}";
    static constexpr std::string_view SKINS_CURRENT = "SKINS_CURRENT";
    static constexpr std::string_view SKINS_OWNED = "SKINS_OWNED_{0}";
    static constexpr std::string_view CONSECUTIVE_DAYS = "CONSECUTIVE_DAYS";
    static constexpr std::string_view LAST_DAY = "LAST_DAY";
    static constexpr std::string_view NEW_VERSION = "NEW_VERSION";
    static constexpr std::string_view PZ_VIBRATE = "PZ_VIBRATE";
    static constexpr std::string_view TUT_HAND_SHOWN = "TUT_HAND_SHOWN";
    static constexpr std::string_view NOTI_SHOWN = "NOTI_SHOWN";
    static constexpr std::string_view LAST_BOTTLE_INDEX = "LAST_BOTTLE_INDEX";
    static constexpr std::string_view LAST_LEVEL_PLAYING = "LAST_LEVEL_PLAYING";
    static constexpr std::string_view LAST_5_RANDOM_LEVEL = "LAST_5_RANDOM_LEVEL_{0}";
    static constexpr std::string_view RANDOM_OBJECTS = "RANDOM_OBJECTS_{0}";
    static constexpr std::string_view PLAY_GAMES = "PLAY_GAMES";

    static constexpr std::string_view LEVEL_PREFIX = "Level-{0}";
    static constexpr int MAX_LEVELS_RANDOM = 7;  // slots of the recent-random-levels list
    static constexpr int MAX_RANDOM_OBJECTS = 5; // slots of the random-object list
    static constexpr int MIN_RANDOM_OBJECTS = 3;
    static constexpr int RECENT_RANDOM_LEVELS = 5; // slots GetLastRandomLevels reports
    static constexpr int BOTTLE_SKIN_COUNT = 12;   // bottle skin ids 0 to 11
    static constexpr int MAX_CONSECUTIVE_DAYS = 9;
    // The highest level index kept (level number 1,000,000): far beyond any player, and
    // low enough that level and score arithmetic cannot overflow.
    static constexpr int MAX_LEVEL = 999999;

    // `pattern` with "{0}" replaced by the decimal text of n ("SKINS_OWNED_{0}", 3 -> "SKINS_OWNED_3").
    static std::string FormatKey(std::string_view pattern, int n);

    // Level progress
    static int GetCurrLevel();
    static void SetCurrLevel(int lvl);
    static bool NextLevel();
    static bool IsFirstTimePlay();
    static void ResetFirstTimePlay();
    static std::string GetCurrLevelID();       // "Level-001" for level 0; at least three digits
    static std::string GetID();                // current level + 1 in decimal
    static std::string GetCurrLevelIDNumber(); // same as GetID
    static int GetBestScore();
    static bool SetBestScore(int score);
    static bool IsOldVersion();
    static void SetNewVersion();
    static bool IsTUTShown();
    static void SetTUTShown();
    static bool IsNotifiShown();
    static void SetNotifiShown();
    static void IncreasePlayGame();
    static int GetPlayGamesTime();

    // Diamonds: never negative
    static int GetDiamonds();
    static void SetDiamonds(int diamonds);
    static void AddDiamonds(int add);
    static void RemoveDiamonds(int remove);

    // Characters and bottle skins; characters 0 and 1 and bottle skin 0 are free
    static int GetCurrCharacter();
    static void SetCurrCharacter(int c);
    static bool IsCharacterOwned(int id);
    static void SetCharacterOwned(int id, bool setCurrent);
    static int GetCurrentBottle();
    static void SetCurrentBottle(int current);
    static bool IsBottleOwned(int id);
    static void SetBottleOwned(int id, bool setCurrent);
    static bool IsAllBottleUnlocked();

    // Daily counters
    static int GetConsecutiveDays();
    static void IncreaseConsecutiveDays();
    static std::string GetLastDay();
    static void SetLastDay(std::string_view lastDay);

    // Random levels and layouts
    static int GetLastLevelPlaying();
    static void SetLastLevelPlaying(int v);
    static int GetLastRandomLevel(int id);
    static void SetLastRandomLevel(int id, int lvl);
    static void SetLastRandomLevel(int lvl); // appends to the recent list
    static std::array<int, RECENT_RANDOM_LEVELS> GetLastRandomLevels();
    static int GetRandomObjNumber();
    static int GetRandomObj(int id);
    static void SetRandomObj(int id, int objIndex);
    static void ResetRandomObj();
    static int GetLastBottleIndex();
    static void SetLastBottleIndex(int index);

    // Vibration
    static bool IsVibrateOn();
    static void SwitchVibrate();
    static void Vibrate();

    // The device's single short vibration. The platform layer installs it at start;
    // until then Vibrate does nothing.
    static void SetVibrateHandler(std::function<void()> handler);

    // Test and support tools only: forgets the four caches, so the next reads go to the
    // preferences store again (after the store was swapped or edited behind our back).
    static void ResetCaches();
};
