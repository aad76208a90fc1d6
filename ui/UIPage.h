#pragma once
// UIPage: the base of every screen and pop-up. A page is a canvas that fades in and out
// through its canvas group (whose touch-blocking switch is the page's enabled state),
// stacks by its canvas's sorting order, slides its UIMovHelper elements, routes every
// button press under it to OnButtonClicked (dispatch by the button object's name) and
// answers the back key once it is nearly shown.
//
// States: inactive (object off); shown but disabled (fading out, touches pass through;
// it switches itself off below 0.01); enabled (fading in, touches taken); enabled under
// a modal page (its raycaster off, see UIHandler::OnMenuEnable). Every page starts
// hidden. Page components go last on their object: creation switches the object off,
// which ends the activation of the components after it.
#include "app/PreSet.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Button;
class Canvas;
class CanvasGroup;
class Image;
} // namespace eng

class RadiusRaycaster;
class UIMovHelper;
enum class MB : int32_t; // answer codes, UIPzMessageBox.h

class UIPage : public Pz::PreSet {
public:
    static constexpr const char* DARK_PANEL = "DarkPanel";
    static constexpr int TOP_SORTING_ORDER = 32767; // reserved for pages that always stay on top
    static constexpr float BACK_KEY_FACTOR = 0.9f;
    static constexpr float HIDE_FACTOR = 0.01f;
    static constexpr float WHEEL_STEP = 160.0f; // list travel per wheel notch (canvas units, half a cell)

    bool m_validate = false;                       // editor: the next validation pass runs SetUp(true)
    eng::Ref<eng::CanvasGroup> m_canvasGroup;
    eng::Ref<eng::Image> m_darkBG;                 // the backdrop, direct child "DarkPanel"
    std::vector<eng::Ref<UIMovHelper>> m_moveUIs;
    std::vector<eng::Ref<eng::Button>> m_buttons;  // every button under the page, inactive ones too
    eng::Ref<eng::Canvas> m_canvas;
    eng::Ref<RadiusRaycaster> m_raycaster;
    bool m_dontUseRaycaster = false;               // never takes touches nor the back key
    bool m_dontChangeOrder = false;                // keeps its sorting order when enabled
    float m_fTransitionFactor = 0.0f;              // 0 hidden, 1 fully shown
    float m_fVelocity = 0.0f;
    float m_fSmoothDampTime = 0.15f;
    int m_index = -1;                              // position among the manager's pages
    float m_timer = 0.0f;                          // seconds since last enabled

    float TransitionFactor() const { return m_fTransitionFactor; }
    void SetTransitionFactor(float f) { m_fTransitionFactor = f; }

    void Reflect(eng::Fields& f) override;
    // Page creation: set-up, factor and alpha 0, disabled and hidden, buttons wired.
    // Subclasses that override it call this one.
    void Awake() override;
    void OnValidate() override;
    // Fills each missing reference from the page's object and children (all of them
    // when editor is true).
    void SetUp(bool editor) override;
    // The page transition; subclasses that override it call this one first.
    void Update() override;

    virtual void Enable(bool bEnable);
    virtual bool IsModalUI() const;
    // The base logs the name and plays the click sound; pages call it, then dispatch
    // with IsName.
    virtual void OnButtonClicked(eng::Button& button);
    // The message box's answer to a box this page opened.
    virtual void OnMessageReceiver(MB mbSent, const std::string& id);
    // The back key (Escape, the phone's back gesture) while this page is the top one.
    // The base plays the click sound.
    virtual void OnBackButtonDown();

    bool IsEnabled() const;
    void Show(bool bShow);
    // Disabled and hidden at once (no fade out): how a page closes itself.
    virtual void Close();
    void SetSortingOrder(int sortingOrder);
    int GetSortingOrder() const;
    // The manager's next sorting order, unless the order is reserved (32767) or fixed.
    void UpdateSortingOrder();
    void EnableRaycaster();
    void DisableRaycaster();
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    // Exact, case-sensitive comparison of the button object's name.
    static bool IsName(const eng::Button& b, std::string_view bname);
    // Collects the buttons when reset or none are known, then gives each exactly one
    // click listener: OnButtonClicked(button).
    void UpdateButtonOnClickedListenter(bool reset);
    // Topmost first: -1 when m1 has the higher canvas order, 0 when equal, else 1.
    static int SortingOrderSort(const UIPage* m1, const UIPage* m2);

private:
    void TakeBackKey();
    void TakeWheel(float notches);
    bool m_created = false;
    // Enable() came before creation (a page inactive in its file, opened by the
    // manager): creation keeps that state instead of hiding the page again.
    bool m_hasEarlyState = false;
    bool m_earlyEnable = false;
};
