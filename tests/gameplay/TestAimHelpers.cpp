/*
 * Drives a swipe tracker, a set of direction arrows and a hand that carries bottles away through
 * real engine frames, then checks the state they leave behind. Touch input is queued first and
 * takes effect in the next frame, where a driver component steps the tracker and stores its answer
 * for the test to read. The grab tests wire a handler, a hand and a bottle together in code and
 * step frames until the hand changes state; the last test takes the same pair from a template.
 * Scene objects belong to the engine, so each test starts and ends with a full engine reset.
 */
#include "gameplay/aim/TqArrows.h"
#include "gameplay/aim/TqGrabHandler.h"
#include "gameplay/aim/TqTouchControl.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqGrabHand.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One frame at 60 Hz, so the 600-frame limits in the loops below allow ten seconds of play.
constexpr float DT = 1.0f / 60.0f;

// Steps a touch tracker once per frame and keeps what each step returned.
class TouchDriver : public eng::Behaviour {
public:
    TqTouchControl m_control;
    std::vector<bool> m_results;
    // The tracker is stepped once per frame, so the last entry of m_results belongs to the frame
    // that has just run.
    void Update() override { m_results.push_back(m_control.OnUpdate()); }
};

class TouchControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        // Pointer positions are pixels on this screen; the button test depends on its centre being
        // (270, 480).
        eng::Screen::SetSize(540, 960);
        m_driver = eng::GameObject::Create("Touch")->AddComponent<TouchDriver>();
    }
    void TearDown() override { eng::Engine::ResetAll(); }

    // Queues one event and runs one frame, so the tracker has already handled it when this
    // returns. The last field is the number of fingers down: 0 on release, otherwise 1.
    static void Pointer(eng::PointerPhase phase, glm::vec2 p)
    {
        eng::Input::QueuePointer({phase, p, phase == eng::PointerPhase::Up ? 0 : 1});
        eng::Engine::Frame(DT);
    }
    TqTouchControl& Control() { return m_driver->m_control; }
    // Needs at least one frame since SetUp, because back() on an empty vector is undefined.
    // Pointer runs that frame.
    bool Last() const { return m_driver->m_results.back(); }

    TouchDriver* m_driver = nullptr;
};

TEST_F(TouchControlTest, SwipeDirections)
{
    struct Case {
        glm::vec2 move;
        TqArrows::Dir dir;
        bool decided; // past the threshold on either axis
    };
    // A swipe is decided once either axis moves more than 25 pixels, and the longer axis then
    // gives the direction: (-40, 10) is Left because 40 beats 10. Equal lengths give Invalid even
    // when decided, and (25, 25) stays undecided because 25 is not above the threshold.
    const Case cases[] = {
        {{0, 40}, TqArrows::Up, true},        {{0, -40}, TqArrows::Down, true},
        {{-40, 10}, TqArrows::Left, true},    {{40, -10}, TqArrows::Right, true},
        {{30, 30}, TqArrows::Invalid, true},  {{-30, -30}, TqArrows::Invalid, true}, // exact diagonal
        {{26, 0}, TqArrows::Right, true},     {{25, 25}, TqArrows::Invalid, false},  // not past 25
        {{10, -20}, TqArrows::Invalid, false},
    };
    glm::vec2 start(200.0f, 300.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move.x << ", " << c.move.y);
        Pointer(eng::PointerPhase::Down, start);
        EXPECT_TRUE(Control().IsTouched());
        EXPECT_FALSE(Last());
        Pointer(eng::PointerPhase::Move, start + c.move);
        EXPECT_FALSE(Last()); // the move is seen, judged next step
        // The tracker judges the position it saw one step earlier, so this extra 100 pixels must
        // not change the result. For (10, -20) the pointer is now 110 pixels across, yet the step
        // still reports no swipe.
        Pointer(eng::PointerPhase::Move, start + c.move + glm::vec2(100.0f, 0.0f));
        EXPECT_EQ(Last(), c.decided);
        EXPECT_EQ(Control().GetSwipeDir(), c.dir);
        if (c.decided) { // the direction is fixed until release
            EXPECT_EQ(glm::vec2(Control().GetDir()), c.move);
        }
        EXPECT_NEAR(Control().GetHorizontalValMove(), std::fabs(Control().GetDir().x), 1e-6f);
        Pointer(eng::PointerPhase::Up, start);
        // Release makes the step return true for undecided swipes too, and clears the direction
        // and start point so that the next case begins fresh.
        EXPECT_TRUE(Last());
        EXPECT_FALSE(Control().IsTouched());
        EXPECT_EQ(Control().GetDir(), glm::vec3(0.0f));
        EXPECT_EQ(Control().m_touchStartPos, glm::vec3(0.0f));
    }
}

TEST_F(TouchControlTest, TimeSinceTouchAndReset)
{
    EXPECT_EQ(Control().GetTimeSinceTouch(), TqTouchControl::NEVER_TOUCHED);
    EXPECT_FALSE(Control().IsTouched());
    Pointer(eng::PointerPhase::Down, glm::vec2(100.0f, 100.0f));
    // Thirty frames after the press make half a second; the frame that handled the press itself
    // does not count.
    eng::Engine::RunFrames(30, DT);
    EXPECT_NEAR(Control().GetTimeSinceTouch(), 30 * DT, 1e-4f);
    EXPECT_FALSE(Control().IsTwoFingerTouched());
    // Queued directly because Pointer can only report zero fingers or one.
    eng::Input::QueuePointer({eng::PointerPhase::Move, glm::vec2(100.0f, 100.0f), 2});
    eng::Engine::Frame(DT);
    EXPECT_TRUE(Control().IsTwoFingerTouched());
    // No release was sent, so only ResetMe can have ended the touch checked below.
    Control().ResetMe();
    EXPECT_FALSE(Control().IsTouched());
    EXPECT_EQ(Control().GetSwipeDir(), TqArrows::Invalid);
}

TEST_F(TouchControlTest, PressOnAButtonDoesNotStartTracking)
{
    eng::RectTransform* canvasRect = eng::RectTransform::Create("Canvas");
    canvasRect->gameObject().AddComponent<eng::Canvas>();
    canvasRect->gameObject().AddComponent<eng::CanvasScaler>();
    canvasRect->gameObject().AddComponent<eng::GraphicRaycaster>();
    eng::RectTransform* buttonRect = eng::RectTransform::Create("Button", canvasRect);
    buttonRect->SetSizeDelta(glm::vec2(300.0f, 300.0f)); // centred: 150 px square at (270, 480)
    buttonRect->gameObject().AddComponent<eng::Image>();
    buttonRect->gameObject().AddComponent<eng::Button>();
    eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    eng::Engine::Frame(DT);

    Pointer(eng::PointerPhase::Down, glm::vec2(270.0f, 480.0f));
    EXPECT_FALSE(Control().IsTouched());
    Pointer(eng::PointerPhase::Up, glm::vec2(270.0f, 480.0f));
    // The button covers y from 405 to 555, so a press at y 100 misses it and must start a touch.
    // This also shows that the refused press left nothing blocking the next one.
    Pointer(eng::PointerPhase::Down, glm::vec2(270.0f, 100.0f)); // off the button
    EXPECT_TRUE(Control().IsTouched());
}

// ---------------------------------------------------------------- arrows

TEST(Arrows, ExactlyTheCurrentArrowIsShown)
{
    eng::Engine::ResetAll();
    // A fixed seed makes the 200 random draws below repeatable.
    eng::Random::InitState(3);
    auto* arrows = eng::GameObject::Create("Arrows")->AddComponent<TqArrows>();
    EXPECT_EQ(arrows->GetCurrentDir(), TqArrows::Invalid);
    // Arrows are added in index order because the position in m_arrows is the direction value that
    // shows it.
    for (int k = 0; k < TqArrows::Count; ++k)
        arrows->m_arrows.emplace_back(eng::GameObject::Create("Arrow", &arrows->transform()));
    auto shown = [&] {
        std::vector<int> out;
        for (int k = 0; k < TqArrows::Count; ++k)
            if (arrows->m_arrows[static_cast<size_t>(k)]->activeSelf())
                out.push_back(k);
        return out;
    };
    arrows->SetDir(TqArrows::Left);
    EXPECT_EQ(shown(), std::vector<int>{TqArrows::Left});
    arrows->SetDir(TqArrows::Invalid);
    EXPECT_TRUE(shown().empty());
    std::vector<int> seen(TqArrows::Count, 0);
    for (int i = 0; i < 200; ++i) {
        arrows->RandomDir();
        // Has to be an ASSERT: with an Invalid direction no arrow would be shown, and the test
        // must stop before that value is used as an index.
        ASSERT_EQ(shown(), std::vector<int>{arrows->GetCurrentDir()});
        ++seen[static_cast<size_t>(arrows->GetCurrentDir())];
    }
    // More than 20 hits in 200 draws proves that no direction is left out, without asking for an
    // even spread.
    for (int k = 0; k < TqArrows::Count; ++k)
        EXPECT_GT(seen[static_cast<size_t>(k)], 20) << k;
    eng::Engine::ResetAll();
}

// ---------------------------------------------------------------- grab hand

class GrabHandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::GameObject* handlerObj = eng::GameObject::Create("GrabHandler");
        // The handler stays inactive until m_hand is set, so code that runs on activation already
        // finds its hand.
        handlerObj->SetActive(false);
        m_handler = handlerObj->AddComponent<TqGrabHandler>();
        eng::GameObject* hand = eng::GameObject::Create("Hand", &handlerObj->transform());
        m_handler->m_hand = hand->AddComponent<TqGrabHand>();
        handlerObj->SetActive(true);
        // The bottle starts below a level object, so a null parent later proves that it was taken
        // out of the level.
        m_level = eng::GameObject::Create("Level");
        eng::GameObject* bottleObj = eng::GameObject::Create("Bottle", &m_level->transform());
        bottleObj->transform().SetPosition(glm::vec3(1.0f, 0.0f, 2.0f));
        m_bottle = bottleObj->AddComponent<TqBottle>();
    }
    void TearDown() override { eng::Engine::ResetAll(); }
    eng::GameObject& Hand() const { return m_handler->m_hand->gameObject(); }

    TqGrabHandler* m_handler = nullptr;
    TqBottle* m_bottle = nullptr;
    eng::GameObject* m_level = nullptr;
};

TEST_F(GrabHandTest, ReachesInCarriesTheBottleBackAndHidesIt)
{
    EXPECT_FALSE(Hand().activeSelf()); // hidden from creation
    const glm::vec3 grab = m_bottle->transform().position() + glm::vec3(0.0f, 0.15f, 0.0f);
    const glm::vec3 centre(1.0f, 7.0f, -8.0f); // straight back towards the camera; height unused
    m_handler->ShowGrabHand(m_bottle, centre);
    // The way back is the horizontal line from bottle to centre with a slight fixed drop, so the
    // centre's height of 7 plays no part. From the grab point (1, 0.15, 2), five units along it
    // give a start near (1, 0.1, -3).
    glm::vec3 d(0.0f, -0.1f, -10.0f);
    d = glm::normalize(d);
    const glm::vec3 start = grab + d * 5.0f;
    EXPECT_NEAR(glm::distance(Hand().transform().position(), start), 0.0f, 1e-4f);
    EXPECT_FALSE(Hand().activeSelf()); // shown at the end of the frame
    eng::Engine::Frame(DT);
    EXPECT_TRUE(Hand().activeSelf());

    int frames = 0;
    glm::vec3 reached = Hand().transform().position(); // where the hand was when it grabbed
    // The grab shows as a change of parent. The hand may already move on in the frame that grabs,
    // so its position is saved before each frame and the last saved one is compared with the grab
    // point.
    while (m_bottle->transform().parent() != &Hand().transform() && frames++ < 600) {
        reached = Hand().transform().position();
        eng::Engine::Frame(DT);
    }
    ASSERT_EQ(m_bottle->transform().parent(), &Hand().transform());
    EXPECT_LE(glm::distance(reached, grab), 0.1f);
    EXPECT_GT(frames, 5);
    const glm::vec3 offset = m_bottle->transform().position() - Hand().transform().position();
    frames = 0;
    while (Hand().activeSelf() && frames++ < 600) {
        eng::Engine::Frame(DT);
        // In the frame that hides the hand the bottle has also been let go, so the offset no
        // longer applies.
        if (Hand().activeSelf()) { // carried along
            EXPECT_NEAR(glm::distance(m_bottle->transform().position() - Hand().transform().position(), offset),
                        0.0f, 1e-4f);
        }
    }
    ASSERT_FALSE(Hand().activeSelf());
    EXPECT_LE(glm::distance(Hand().transform().position(), start), 0.1f);
    EXPECT_FALSE(m_bottle->gameObject().activeSelf());
    EXPECT_EQ(m_bottle->transform().parent(), nullptr);
}

TEST_F(GrabHandTest, AHandAlreadyAtTheBottleGrabsOnTheFirstStep)
{
    // The hand is put five units away, but the routine starts from wherever it is at the
    // end of the frame: here already at the grab point, so it grabs without reaching and,
    // being home as well, drops the bottle out of the scene in the same step.
    const glm::vec3 grab = m_bottle->transform().position() + glm::vec3(0.0f, 0.15f, 0.0f);
    m_handler->ShowGrabHand(m_bottle, glm::vec3(1.0f, 0.0f, -8.0f));
    // An offset of 0.05 lies inside the 0.1 arrival tolerance, so the hand counts as there without
    // matching the point exactly.
    Hand().transform().SetPosition(grab + glm::vec3(0.0f, 0.05f, 0.0f));
    eng::Engine::Frame(DT);
    EXPECT_FALSE(m_bottle->gameObject().activeSelf());
    EXPECT_EQ(m_bottle->transform().parent(), nullptr);
    EXPECT_FALSE(Hand().activeSelf());
}

TEST_F(GrabHandTest, ABottleDestroyedOnTheWayIsDroppedSafely)
{
    m_handler->ShowGrabHand(m_bottle, glm::vec3(1.0f, 0.0f, -8.0f));
    eng::Engine::Frame(DT);
    // One frame has run, so the hand is already on its way when its bottle goes. The fixture's
    // m_bottle dangles from here on and must not be used again.
    eng::DestroyImmediate(&m_bottle->gameObject());
    eng::Engine::RunFrames(300, DT);
    EXPECT_FALSE(Hand().activeSelf());
}

TEST(GrabHandTemplate, LoadsWithItsHandHidden)
{
    eng::Engine::ResetAll();
    // The asset directory outlives an engine reset, so the old value is kept and put back at the
    // end.
    const std::string oldAssets = eng::Resources::AssetDir();
    eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
    eng::GameObject* tpl = eng::LoadTemplate("Templates/GrabHand");
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* copy = eng::Instantiate(*tpl);
    auto* handler = copy->GetComponent<TqGrabHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->m_hand);
    // The hand must be a separate object from the root, because hiding it would otherwise
    // deactivate the handler as well.
    EXPECT_NE(&handler->m_hand->gameObject(), copy);
    EXPECT_FALSE(handler->m_hand->gameObject().activeSelf());
    eng::UnloadAllTemplates();
    eng::Engine::ResetAll();
    eng::Resources::SetAssetDir(oldAssets);
}

} // namespace
