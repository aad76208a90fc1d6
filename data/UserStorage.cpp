/*
 * Counts application runs and keeps a best score per leaderboard slot, in memory and in the
 * preferences store. Awake must run before Start: it loads the stored count that Start then raises
 * by one and writes back. Awake gives a preferences key to TOP_SCORE only, and SubmitLeaderboard
 * uses that key to store a new best at once.
 */
#include "data/UserStorage.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"

#include <climits>

ENG_REGISTER_COMPONENT(UserStorage)

void UserStorage::Reflect(eng::Fields& f)
{
    f.Field("m_nRunApp", m_nRunApp);
    f.Field("m_nRunGame", m_nRunGame);
    f.Field("m_nRateRemainning", m_nRateRemainning);
}

void UserStorage::Awake()
{
    m_nRateRemainning = 10;
    m_nRunApp = eng::Prefs::GetInt(RUN_APP, 0);
    m_leaderboardNames[TOP_SCORE] = eng::Settings::GetString(TOP_SCORE_SETTING);
    if (m_leaderboardNames[TOP_SCORE].empty())
        eng::Log::Warning("UserStorage: setting \"" + std::string(TOP_SCORE_SETTING) +
                          "\" is not set; the best score is kept in memory only");
    else
        m_leaderboards[TOP_SCORE] = eng::Prefs::GetInt(m_leaderboardNames[TOP_SCORE], 0);
}

void UserStorage::Start()
{
    if (m_nRunApp < INT_MAX) // a counter at its limit stays there rather than wrap negative
        ++m_nRunApp;
    eng::Prefs::SetInt(RUN_APP, m_nRunApp);
}

// Keeps both leaderboard methods from indexing outside the arrays: -1 or 10 is logged and refused.
bool UserStorage::ValidSlot(int nLeaderboard, const char* operation)
{
    if (nLeaderboard >= 0 && nLeaderboard < COUNT)
        return true;
    eng::Log::Error(std::string("UserStorage::") + operation + ": no leaderboard slot " + std::to_string(nLeaderboard));
    return false;
}

int UserStorage::GetLeaderboard(int nLeaderboard) const
{
    return ValidSlot(nLeaderboard, "GetLeaderboard") ? m_leaderboards[nLeaderboard] : 0;
}

// A tie is no new best: over a best of 50, 50 returns false and 51 is kept. An unused slot holds
// 0, so a score of 0 or less is refused there.
bool UserStorage::SubmitLeaderboard(int nLeaderboard, int nScore)
{
    if (!ValidSlot(nLeaderboard, "SubmitLeaderboard") || nScore <= m_leaderboards[nLeaderboard])
        return false;
    m_leaderboards[nLeaderboard] = nScore;
    // A slot without a key stays in memory: an empty preferences key would be shared by all.
    if (!m_leaderboardNames[nLeaderboard].empty())
        eng::Prefs::SetInt(m_leaderboardNames[nLeaderboard], nScore);
    return true;
}
