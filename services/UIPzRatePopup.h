#pragma once
// UIPzRatePopup: the two-step rating prompt. Asked often enough, it first asks whether
// the player likes the game; a player who says yes is asked, once, a few requests
// later, to rate it on the store. How many requests each question waits for comes
// from the remote configuration store; what was asked is kept in the preferences.
// Nothing in the game opens it by itself: callers use ShowRatePopup().
#include "engine/core/Routine.h"
#include "ui/UIPage.h"

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

namespace Pz {

class UIPzRatePopup : public UIPage {
public:
    static constexpr const char* PZ_GAME_RATED = "PZ_GAME_RATED";
    static constexpr const char* PZ_GAME_LIKE = "PZ_GAME_DO_YOU_LIKE";
    static constexpr const char* RATE_TEXT = "Do you like {0} ?";
    static constexpr const char* GAME_NAME = "Vantrel";

    static inline eng::Ref<UIPzRatePopup> _i;
    // Requests since the start of the run, or since the like question.
    static inline int RateCount = 0;

    eng::Ref<eng::Image> m_gamIcon;
    eng::Ref<eng::Image> m_gamIconRate;
    eng::Ref<eng::TextGraphic> m_rateText;
    eng::Ref<eng::GameObject> m_doYouLikeBar;
    eng::Ref<eng::GameObject> m_rateBar;
    bool m_likeShown = false;
    bool m_rateShown = false;

    // False without the page; else a request, and whether a question is now on screen.
    static bool ShowRatePopup();

    // True: one more request, which may put a question up and stop game time.
    // False: closes the page and gives back the time it stopped.
    void Enable(bool bEnable) override;
    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;
    // Neither question comes again.
    void SetRated();

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static eng::Routine AskUntilShown();
    bool m_holdsTime = false;
};

// No in-app review is asked of the platform: the prompt opens the store page instead.
class NativeReviewRequest {
public:
    static bool RequestReview() { return false; }
};

// Kept for callers that name it; it carries nothing.
class ShowRatePopup {};

} // namespace Pz
