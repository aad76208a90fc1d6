#include "GLTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlEventTranslator.h"

#include <SDL.h>

using namespace eng;
using namespace gltest;

namespace {

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetAll();
        Application::ResetQuit();
        Application::SetPaused(false);
        // Window and drawable start at the same size, so one window unit is one pixel unless a
        // test changes it.
        Metrics(540, 960, 540, 960);
    }
    void TearDown() override
    {
        Application::SetPaused(false);
        Application::ResetQuit();
        Engine::ResetAll();
    }
    void Metrics(float ww, float wh, float dw, float dh)
    {
        SdlEventTranslator::Metrics m;
        m.windowSize = {ww, wh};
        m.drawableSize = {dw, dh};
        m_events.SetMetrics(m);
    }
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the coordinates must go into the member that matches the type.
        // Motion ignores the button argument.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        m_events.Handle(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y running down.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        m_events.Handle(e);
    }
    void Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        m_events.Handle(e);
    }
    void Window(Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        m_events.Handle(e);
    }
    // Applies what was queued, as the engine does at the start of a frame.
    std::vector<PointerEvent> Apply()
    {
        // The flush has to come first: BeginFrame turns what is queued by then into this frame's
        // events, and anything later would wait for the next one.
        m_events.Flush();
        Input::BeginFrame();
        return Input::FramePointerEvents();
    }

    SdlEventTranslator m_events;
};

TEST_F(EventsTest, MouseLeftIsThePrimaryPointerInPixelsFromTheBottomLeft)
{
    Mouse(SDL_MOUSEMOTION, 10, 10);
    Mouse(SDL_MOUSEMOTION, 20, 20);
    Mouse(SDL_MOUSEMOTION, 100, 200);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT); // not the primary pointer
    auto events = Apply();
    // Six SDL events would be too many here: three motions become one move, the left press stays
    // and the right press adds nothing.
    ASSERT_EQ(events.size(), 2u) << "motion is coalesced to one move";
    EXPECT_EQ(events[0].phase, PointerPhase::Move);
    EXPECT_EQ(events[1].phase, PointerPhase::Down);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // SDL counts y from the top, the engine from the bottom: 960 - 200 = 760.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 760));
    EXPECT_EQ(Input::touchCount(), 1);

    Mouse(SDL_MOUSEBUTTONUP, 110, 190);
    Apply();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The release carries its own position, so the pointer moves to (110, 960 - 190) without a
    // motion event.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(110, 770));

    Mouse(SDL_MOUSEBUTTONUP, 110, 190); // a release without a press is dropped
    EXPECT_TRUE(Apply().empty());
}

TEST_F(EventsTest, HighDensityWindowsScaleToDrawablePixels)
{
    Metrics(270, 480, 540, 960);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Apply();
    // The drawable is twice the window's size: x is 100 * 2 = 200 and y is 960 - 200 * 2 = 560.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(200, 560));
}

TEST_F(EventsTest, TheFirstFingerLeadsAndOthersOnlyCount)
{
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Apply();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // From fractions to pixels: 0.5 * 540 = 270 across, and (1 - 0.25) * 960 = 720 up.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(270, 720));
    EXPECT_EQ(Input::touchCount(), 1);

    Finger(SDL_FINGERDOWN, 9, 0.1f, 0.9f);
    Finger(SDL_FINGERMOTION, 9, 0.2f, 0.8f);
    Apply();
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(270, 720)) << "a second finger never moves the pointer";
    EXPECT_TRUE(Input::GetMouseButton(0));

    // A move and a lift within one frame must both count: the release is reported at the new
    // position, and finger 9 is still down.
    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Apply();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(270, 480));
    EXPECT_EQ(Input::touchCount(), 1);

    // The other finger lifting ends the touch without a press of its own.
    Finger(SDL_FINGERUP, 9, 0.2f, 0.8f);
    auto events = Apply();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(m_events.fingers(), 0);
}

TEST_F(EventsTest, EscapeAndTheAndroidBackKeyAreTheBackKey)
{
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Apply();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Key(SDL_KEYDOWN, SDLK_ESCAPE, 1); // auto-repeat
    Key(SDL_KEYUP, SDLK_ESCAPE);
    // The repeat and the release arrive in one frame; the repeat must not register as a new press.
    Apply();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Apply();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(EventsTest, QuittingAndMinimisingReachTheApplication)
{
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(Application::isPaused());
    // Being minimised and lacking focus are tracked separately, and the application resumes only
    // when neither holds.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(Application::isPaused()) << "still without focus";
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(Application::isPaused());

    m_events.SetPauseOnFocusLoss(false);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Application::isPaused());

    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    m_events.Handle(background);
    EXPECT_TRUE(Application::isPaused());
    background.type = SDL_APP_DIDENTERFOREGROUND;
    m_events.Handle(background);
    // The last focus event was a loss, yet returning to the foreground resumes, because focus no
    // longer counts.
    EXPECT_FALSE(Application::isPaused());

    EXPECT_FALSE(Application::quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    m_events.Handle(quit);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(EventsTest, TheMouseWheelCountsNotchesInTheUsualDirection)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    m_events.Handle(wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // "natural" scrolling: turned back
    m_events.Handle(wheel);
    Apply();
    EXPECT_FLOAT_EQ(Input::scrollDelta(), 1.0f);
    Apply();
    EXPECT_FLOAT_EQ(Input::scrollDelta(), 0.0f) << "one frame's turn only";
}

TEST_F(EventsTest, PointerPositionsAreRelativeToTheLetterboxedPicture)
{
    SdlEventTranslator::Metrics m;
    m.windowSize = {400.0f, 300.0f};
    m.drawableSize = {800.0f, 600.0f}; // a high-density display
    m.pictureRect = {231.0f, 0.0f, 338.0f, 600.0f};
    m_events.SetMetrics(m);
    Mouse(SDL_MOUSEBUTTONDOWN, 200, 150);
    const auto events = Apply();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].position.x, 400.0f - 231.0f);
    EXPECT_FLOAT_EQ(events[0].position.y, 300.0f);
}

TEST(LetterboxFit, TheLargestRectangleOfTheAspectCentredInTheDrawable)
{
    const float portrait = 540.0f / 960.0f;
    EXPECT_EQ(Letterbox::Fit({540, 960}, portrait), glm::ivec4(0, 0, 540, 960));
    EXPECT_EQ(Letterbox::Fit({400, 300}, portrait), glm::ivec4(115, 0, 169, 300)) << "landscape: bars left and right";
    EXPECT_EQ(Letterbox::Fit({540, 1200}, portrait), glm::ivec4(0, 120, 540, 960)) << "taller: bars above and below";
    EXPECT_EQ(Letterbox::Fit({0, 0}, portrait), glm::ivec4(0, 0, 1, 1));
}

class ResizeTest : public GLTest {};

TEST_F(ResizeTest, ALandscapeWindowShowsThePortraitPictureBetweenBlackBars)
{
    PlainSky();
    Camera* cam = MakeCamera();
    MakeObject("Box", BuildBox({0.5f, 0.5f, 0.5f}), {0, 0, 0}, {MakeMaterial("red", {1, 0, 0, 1})});
    m_platform->SetWindowSize(400, 300);
    m_platform->PumpEvents();
    ASSERT_EQ(m_platform->drawableSize(), glm::ivec2(400, 300)) << "the offscreen driver resizes its surface";
    EXPECT_EQ(m_platform->picture(), glm::ivec4(115, 0, 169, 300));
    EXPECT_EQ(Screen::width, 169) << "the game sees the picture, never the window's shape";
    EXPECT_EQ(Screen::height, 300);

    m_platform->BeginFrame(); // drawing goes to the picture
    Frame();
    EXPECT_NEAR(cam->aspect(), 169.0f / 300.0f, 1e-4f);
    const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 84.5f, 1.0f);
    EXPECT_GT(PixelAt(centre).r, 240);

    m_platform->ComposeFrame();
    glFinish();
    EXPECT_GT(Pixel(115 + 84, 150).r, 240) << "the picture in the middle of the window";
    for (const int x : {5, 110, 290, 395}) {
        const Rgb bar = Pixel(x, 150);
        EXPECT_TRUE(bar.r == 0 && bar.g == 0 && bar.b == 0) << "x " << x << " is a black bar";
    }
    const Rgb sky = Pixel(120, 290);
    EXPECT_GT(sky.b, 100) << "the picture's sky reaches its left edge";

    // Back to the game's own shape: straight to the window again.
    m_platform->SetWindowSize(270, 480);
    m_platform->PumpEvents();
    EXPECT_EQ(m_platform->picture(), glm::ivec4(0, 0, 270, 480));
    EXPECT_EQ(Screen::width, 270);
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

class StretchedResizeTest : public GLTest {
protected:
    void ConfigurePlatform(PlatformConfig& config) override { config.letterbox = false; }
};

TEST_F(StretchedResizeTest, WithoutTheLetterboxTheScreenAndTheCameraFollowTheWindowSize)
{
    PlainSky();
    Camera* cam = MakeCamera();
    MakeObject("Box", BuildBox({0.5f, 0.5f, 0.5f}), {0, 0, 0}, {MakeMaterial("red", {1, 0, 0, 1})});
    Frame();
    EXPECT_NEAR(cam->aspect(), 540.0f / 960.0f, 1e-4f);

    m_platform->SetWindowSize(400, 300); // turned to landscape
    m_platform->PumpEvents();
    ASSERT_EQ(Screen::width, m_platform->drawableSize().x);
    ASSERT_EQ(Screen::height, m_platform->drawableSize().y);
    ASSERT_EQ(Screen::width, 400) << "the offscreen driver resizes its surface";
    Frame();
    EXPECT_NEAR(cam->aspect(), 400.0f / 300.0f, 1e-4f);
    const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 200.0f, 1.0f);
    EXPECT_NEAR(centre.y, 150.0f, 1.0f);
    EXPECT_GT(PixelAt(centre).r, 240);
    // The box keeps its size in height: the vertical field of view is kept.
    const glm::vec3 top = cam->WorldToScreenPoint({0, 0.25f, -0.25f});
    EXPECT_GT(Pixel(static_cast<int>(centre.x), static_cast<int>(top.y) - 2).r, 240);
}

} // namespace
