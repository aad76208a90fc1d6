#include "data/UserData.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace {

// A cached preference. `loaded` is separate from the value because -1 is a real value of
// the current character ("none chosen"), which must not send every read to the store.
struct CachedInt {
    int value = -1;
    bool loaded = false;
};

CachedInt _currentLevel;
CachedInt CurrentCharacter;
CachedInt _diamonds;
CachedInt _currentBottle;

// Empty until SetVibrateHandler provides one; Vibrate does nothing until then.
std::function<void()> g_vibrate;

// A stored number as the game may use it. The store is outside data (hand-edited,
// damaged, written by another build): a number outside lo..hi becomes the nearest end
// of the range, a text that spells a whole number becomes that number, anything else
// the default; each correction is written back, so it is logged once.
int ReadStored(std::string_view key, int def, int lo, int hi)
{
    if (!eng::Prefs::HasKey(key))
        return def;
    const int a = eng::Prefs::GetInt(key, INT_MIN), b = eng::Prefs::GetInt(key, INT_MAX);
    int64_t value = def;
    std::string what;
    if (a == b) {
        value = a;
    } else if (const std::string text = eng::Prefs::GetString(key, "\x01"); text != "\x01") {
        int parsed = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (ec == std::errc() && end == text.data() + text.size()) {
            value = parsed;
            what = "the text \"" + text + "\"";
        } else {
            what = "the text \"" + text.substr(0, 40) + (text.size() > 40 ? "..." : "") + "\", not a number";
        }
    } else {
        what = "a value that is neither a 32-bit number nor a text";
    }
    const int64_t sound = std::clamp<int64_t>(value, lo, hi);
    if (!what.empty() || sound != value) {
        if (what.empty())
            what = std::to_string(value);
        eng::Log::Error("UserData: stored " + std::string(key) + " is " + what + "; using " + std::to_string(sound));
        eng::Prefs::SetInt(key, static_cast<int>(sound));
    }
    return static_cast<int>(sound);
}

int ReadCached(CachedInt& cache, std::string_view key, int def, int lo = INT_MIN, int hi = INT_MAX)
{
    if (!cache.loaded) {
        cache.value = ReadStored(key, def, lo, hi);
        cache.loaded = true;
    }
    return cache.value;
}

void WriteCached(CachedInt& cache, std::string_view key, int value)
{
    cache.value = value;
    // Marks the cache as filled even if nothing was read before, so the next read does not go to
    // the store.
    cache.loaded = true;
    eng::Prefs::SetInt(key, value);
}

// Only a stored 1 counts as set; a missing key or another number reads as not set.
bool IsFlagSet(std::string_view key) { return eng::Prefs::GetInt(key, 0) == 1; }

// Counters stop at the ends of the 32-bit range instead of wrapping round.
int ClampToInt(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Current level + 1, as text; the level number shown and reported is one-based.
int64_t LevelNumber() { return int64_t(UserData::GetCurrLevel()) + 1; }

} // namespace

// Replaces the first "{0}" only: "a_{0}" with 3 becomes "a_3". A pattern without it comes back
// unchanged, so all ids would share one key.
std::string UserData::FormatKey(std::string_view pattern, int n)
{
    std::string key(pattern);
    const size_t at = key.find("{0}");
    if (at != std::string::npos)
        key.replace(at, 3, std::to_string(n));
    return key;
}

// ---- level progress ----

int UserData::GetCurrLevel() { return ReadCached(_currentLevel, CURR_LEVEL, 0, 0, MAX_LEVEL); }
void UserData::SetCurrLevel(int lvl) { WriteCached(_currentLevel, CURR_LEVEL, std::clamp(lvl, 0, MAX_LEVEL)); }

bool UserData::NextLevel()
{
    // The sum is made in 64 bits because adding 1 to INT_MAX as an int would be undefined; here
    // the level stays at INT_MAX.
    SetCurrLevel(ClampToInt(int64_t(GetCurrLevel()) + 1));
    // The remembered level and the random objects belong to the level just finished. Writing -1
    // makes them read as if never stored.
    SetLastLevelPlaying(-1);
    ResetRandomObj();
    eng::Prefs::SetInt(CURR_LEVEL_FIRST_TIME, 1);
    return true;
}

// True from a NextLevel call until ResetFirstTimePlay.
bool UserData::IsFirstTimePlay() { return eng::Prefs::GetInt(CURR_LEVEL_FIRST_TIME, 0) != 0; }
void UserData::ResetFirstTimePlay() { eng::Prefs::SetInt(CURR_LEVEL_FIRST_TIME, 0); }

std::string UserData::GetCurrLevelID()
{
    const int64_t number = LevelNumber();
    // Padding works on the digits without the sign, so the zeros land behind the minus: level 6
    // gives "007", level -5 gives "-004". Numbers of three or more digits stay as they are.
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    if (number < 0)
        digits.insert(0, 1, '-');
    std::string id(LEVEL_PREFIX);
    // LEVEL_PREFIX must contain "{0}"; otherwise find returns npos and replace throws.
    id.replace(id.find("{0}"), 3, digits);
    return id;
}

std::string UserData::GetID() { return std::to_string(LevelNumber()); }
std::string UserData::GetCurrLevelIDNumber() { return GetID(); }

int UserData::GetBestScore() { return ReadStored(BEST_SCORE, 0, 0, INT_MAX); }

bool UserData::SetBestScore(int score)
{
    // An equal score is no new best, and since a missing best reads as 0, a first score of 0 is
    // not stored.
    if (score <= GetBestScore())
        return false;
    eng::Prefs::SetInt(BEST_SCORE, score);
    return true;
}

bool UserData::IsOldVersion() { return eng::Prefs::GetInt(NEW_VERSION, 0) == 0; }
void UserData::SetNewVersion() { eng::Prefs::SetInt(NEW_VERSION, 1); }
bool UserData::IsTUTShown() { return IsFlagSet(TUT_HAND_SHOWN); }
void UserData::SetTUTShown() { eng::Prefs::SetInt(TUT_HAND_SHOWN, 1); }
bool UserData::IsNotifiShown() { return IsFlagSet(NOTI_SHOWN); }
void UserData::SetNotifiShown() { eng::Prefs::SetInt(NOTI_SHOWN, 1); }

void UserData::IncreasePlayGame() { eng::Prefs::SetInt(PLAY_GAMES, ClampToInt(int64_t(GetPlayGamesTime()) + 1)); }
int UserData::GetPlayGamesTime() { return ReadStored(PLAY_GAMES, 0, 0, INT_MAX); }

// ---- diamonds ----

int UserData::GetDiamonds() { return ReadCached(_diamonds, DIAMOND_NUMBER, 0, 0, INT_MAX); }
void UserData::SetDiamonds(int diamonds) { WriteCached(_diamonds, DIAMOND_NUMBER, diamonds < 0 ? 0 : diamonds); }
// A balance near the top of the range stays there rather than wrapping to a negative
// number, which SetDiamonds would turn into 0.
void UserData::AddDiamonds(int add) { SetDiamonds(ClampToInt(int64_t(GetDiamonds()) + add)); }
void UserData::RemoveDiamonds(int remove) { SetDiamonds(ClampToInt(int64_t(GetDiamonds()) - remove)); }

// ---- characters and bottle skins ----

// Whether the id names a character of the game is known to the character table, which
// checks it (TqResourcesManager); here only "none" (-1) and ids are told apart.
int UserData::GetCurrCharacter() { return ReadCached(CurrentCharacter, CURR_CHARACTER, -1, -1, INT_MAX); }
void UserData::SetCurrCharacter(int c) { WriteCached(CurrentCharacter, CURR_CHARACTER, c); }

bool UserData::IsCharacterOwned(int id)
{
    // These two need no stored flag, so they are owned even with an empty store.
    if (id == 0 || id == 1)
        return true;
    return IsFlagSet(FormatKey(CHARACTER_OWNED, id));
}

void UserData::SetCharacterOwned(int id, bool setCurrent)
{
    // An owned character returns here even when setCurrent is true; use SetCurrCharacter to switch
    // to one already owned.
    if (IsCharacterOwned(id))
        return;
    eng::Prefs::SetInt(FormatKey(CHARACTER_OWNED, id), 1);
    if (setCurrent)
        SetCurrCharacter(id);
}

int UserData::GetCurrentBottle() { return ReadCached(_currentBottle, SKINS_CURRENT, 0, 0, BOTTLE_SKIN_COUNT - 1); }
void UserData::SetCurrentBottle(int current) { WriteCached(_currentBottle, SKINS_CURRENT, current); }

bool UserData::IsBottleOwned(int id)
{
    if (id == 0)
        return true;
    return IsFlagSet(FormatKey(SKINS_OWNED, id));
}

void UserData::SetBottleOwned(int id, bool setCurrent)
{
    // As with characters, setCurrent takes effect only when the skin is newly owned.
    if (IsBottleOwned(id))
        return;
    eng::Prefs::SetInt(FormatKey(SKINS_OWNED, id), 1);
    if (setCurrent)
        SetCurrentBottle(id);
}

bool UserData::IsAllBottleUnlocked()
{
    // Runs over the fixed number of ids instead of the skin table, so daily-gift skins count here,
    // unlike in UnlockRules::IsAllBottleUnlocked.
    for (int id = 0; id < BOTTLE_SKIN_COUNT; ++id) {
        if (!IsBottleOwned(id))
            return false;
    }
    return true;
}

// ---- daily counters ----

int UserData::GetConsecutiveDays() { return ReadStored(CONSECUTIVE_DAYS, 0, 0, MAX_CONSECUTIVE_DAYS); }

void UserData::IncreaseConsecutiveDays()
{
    // A stored value outside the cycle (hand-edited or corrupt) starts it again at day 1.
    const int days = GetConsecutiveDays();
    // The count runs from 1 to MAX_CONSECUTIVE_DAYS: one below the maximum still steps up to it,
    // and the maximum itself goes back to 1.
    eng::Prefs::SetInt(CONSECUTIVE_DAYS, days >= 0 && days < MAX_CONSECUTIVE_DAYS ? days + 1 : 1);
}

std::string UserData::GetLastDay() { return eng::Prefs::GetString(LAST_DAY, ""); }
void UserData::SetLastDay(std::string_view lastDay) { eng::Prefs::SetString(LAST_DAY, lastDay); }

// ---- random levels and layouts ----

int UserData::GetLastLevelPlaying() { return eng::Prefs::GetInt(LAST_LEVEL_PLAYING, -1); }
void UserData::SetLastLevelPlaying(int v) { eng::Prefs::SetInt(LAST_LEVEL_PLAYING, v); }

// Slots are numbered from 0 in code but from 1 in the keys, so id 0 uses the key ending in the
// number 1 substitution; an unwritten slot reads as -1.
int UserData::GetLastRandomLevel(int id) { return eng::Prefs::GetInt(FormatKey(LAST_5_RANDOM_LEVEL, id + 1), -1); }
void UserData::SetLastRandomLevel(int id, int lvl) { eng::Prefs::SetInt(FormatKey(LAST_5_RANDOM_LEVEL, id + 1), lvl); }

void UserData::SetLastRandomLevel(int lvl)
{
    std::array<int, MAX_LEVELS_RANDOM> slots{};
    for (int i = 0; i < MAX_LEVELS_RANDOM; ++i) {
        // The values are copied first because the shift below overwrites slot i + 1 before
        // reaching it; reading the store at that point would spread slot 0 over all the others.
        slots[i] = GetLastRandomLevel(i);
        // -1 marks a free slot, so a level stored as -1 would look like an empty one.
        if (slots[i] == -1) {
            SetLastRandomLevel(i, lvl);
            return;
        }
    }
    // Full: everything moves one slot back, the oldest falls out, the new one goes first.
    for (int i = 0; i < MAX_LEVELS_RANDOM - 1; ++i)
        SetLastRandomLevel(i + 1, slots[i]);
    SetLastRandomLevel(0, lvl);
}

std::array<int, UserData::RECENT_RANDOM_LEVELS> UserData::GetLastRandomLevels()
{
    // Slots not filled yet appear as -1, which callers have to skip.
    std::array<int, RECENT_RANDOM_LEVELS> levels{};
    for (int i = 0; i < RECENT_RANDOM_LEVELS; ++i)
        levels[i] = GetLastRandomLevel(i);
    return levels;
}

int UserData::GetRandomObjNumber()
{
    // A draw below 0.1 gives 2 outright; otherwise the result is MIN_RANDOM_OBJECTS or one more,
    // as the upper end of the range is excluded.
    if (eng::Random::Value() < 0.1f)
        return 2;
    return eng::Random::Range(MIN_RANDOM_OBJECTS, MIN_RANDOM_OBJECTS + 2);
}

int UserData::GetRandomObj(int id) { return eng::Prefs::GetInt(FormatKey(RANDOM_OBJECTS, id + 1), -1); }
void UserData::SetRandomObj(int id, int objIndex) { eng::Prefs::SetInt(FormatKey(RANDOM_OBJECTS, id + 1), objIndex); }

void UserData::ResetRandomObj()
{
    // Covers each slot, including those the finished level did not use, so no old object index
    // carries over.
    for (int i = 0; i < MAX_RANDOM_OBJECTS; ++i)
        SetRandomObj(i, -1);
}

int UserData::GetLastBottleIndex() { return eng::Prefs::GetInt(LAST_BOTTLE_INDEX, 0); }
void UserData::SetLastBottleIndex(int index) { eng::Prefs::SetInt(LAST_BOTTLE_INDEX, index); }

// ---- vibration ----

bool UserData::IsVibrateOn() { return eng::Prefs::GetInt(PZ_VIBRATE, 1) == 1; }

void UserData::SwitchVibrate()
{
    // A missing setting counts as on, so the first switch stores 0. Stored values other than 1
    // count as off and become 1.
    eng::Prefs::SetInt(PZ_VIBRATE, eng::Prefs::GetInt(PZ_VIBRATE, 1) == 1 ? 0 : 1);
    // Runs after the new value is stored, so the player feels a buzz when switching on and none
    // when switching off.
    Vibrate();
}

void UserData::Vibrate()
{
    // Calling an empty std::function would throw, hence the second test.
    if (IsVibrateOn() && g_vibrate)
        g_vibrate();
}

void UserData::SetVibrateHandler(std::function<void()> handler) { g_vibrate = std::move(handler); }

// Empties the caches without touching the store; the next read of each value fetches it again.
void UserData::ResetCaches()
{
    _currentLevel = {};
    CurrentCharacter = {};
    _diamonds = {};
    _currentBottle = {};
}
