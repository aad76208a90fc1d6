#pragma once
// UserStorage: the persistent singleton that counts application runs ("RunApp") and
// keeps the player's local best value per leaderboard slot in the preferences store.
// Reached through UserStorage::Instance(). Main thread only.
#include "app/Singleton.h"

#include <array>
#include <string>
#include <string_view>

class UserStorage : public Singleton<UserStorage> {
public:
    enum LEADERBOARD : int {
        TOP_SCORE = 0,
        TOP_L1 = 1,
        TOP_L2 = 2,
        TOP_L3 = 3,
        TOP_L4 = 4,
        TOP_L5 = 5,
        TOP_L6 = 6,
        TOP_L7 = 7,
        TOP_L8 = 8,
        TOP_L9 = 9,
        COUNT = 10,
    };

    static constexpr std::string_view RUN_APP = "RunApp";
    // The setting that holds the top-score leaderboard id, the preferences key of slot 0.
    static constexpr std::string_view TOP_SCORE_SETTING = "leaderboard.top_score";

    // Per slot, the preferences key of its best value (only TOP_SCORE has one).
    std::array<std::string, COUNT> m_leaderboardNames{};
    // Per slot, the best value known.
    std::array<int, COUNT> m_leaderboards{};
    int m_nRunApp = 0;         // application runs, this one included once started
    int m_nRunGame = 0;        // reserved
    int m_nRateRemainning = 0; // set at creation, read by nobody

    // The best value of a slot; 0 for a slot outside 0..COUNT-1 (logged).
    int GetLeaderboard(int nLeaderboard) const;
    // Keeps nScore when it beats the slot's best: in memory, and in the preferences
    // when the slot has a key. False, and nothing changed, otherwise.
    bool SubmitLeaderboard(int nLeaderboard, int nScore);

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;

private:
    static bool ValidSlot(int nLeaderboard, const char* operation);
};
