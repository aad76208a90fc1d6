/*
 * Gives tests a known engine state, quick ways to build interface objects, and input with a fixed
 * time step. A test derives from UITest, builds a canvas and puts objects under its transform,
 * makes an event system if it sends input, then queues pointer events and runs frames before it
 * checks results. Engine, screen, sprite catalogue and font metrics are global state shared
 * between tests, which is why SetUp puts them in order first.
 */
#pragma once
// Shared fixture of the interface toolkit tests: a clean engine on a 1080x1920 screen,
// and builders for canvases, rectangles, images and buttons.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"

#include <gtest/gtest.h>

#include <string>

namespace uitest {

// A failure is reported at the lines in here and not at the caller's; SCOPED_TRACE in the test
// shows which call it was.
inline void ExpectNear(const glm::vec2& expected, const glm::vec2& actual, float tol = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
}

inline void ExpectNear(const glm::vec3& expected, const glm::vec3& actual, float tol = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

class UITest : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it before it creates objects, because the
    // reset comes first.
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Screen::SetSize(1080, 1920);
        eng::SpriteCatalog::Clear();
        // Drops metrics an earlier test may have set; the width tests count on the monospace ones
        // after this.
        eng::FontMetrics::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        // Clears the engine while the fixture's members still exist, so button listeners that
        // point to them are gone before they are.
        eng::Engine::ResetAll();
        eng::Screen::SetSize(540, 960);
    }

    // An overlay canvas matching 1080x1920 by width, with the standard raycaster.
    static eng::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, eng::Transform* parent = nullptr)
    {
        // The default null parent makes the canvas a root object.
        eng::RectTransform* rt = eng::RectTransform::Create(name, parent);
        auto* canvas = rt->gameObject().AddComponent<eng::Canvas>();
        rt->gameObject().AddComponent<eng::CanvasScaler>();
        rt->gameObject().AddComponent<eng::GraphicRaycaster>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }

    static eng::RectTransform* MakeRect(const std::string& name, eng::Transform& parent, glm::vec2 anchorMin,
                                        glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size)
    {
        eng::RectTransform* rt = eng::RectTransform::Create(name, &parent);
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        // The size delta equals the size only when both anchors coincide. With anchors apart it is
        // added to the span between them: x anchors 0 and 1 with a delta of 0 give the parent's
        // full width.
        rt->SetSizeDelta(size);
        return rt;
    }

    // A centred box (reference pixels) carrying an image.
    static eng::Image* MakeImage(const std::string& name, eng::Transform& parent, glm::vec2 position, glm::vec2 size)
    {
        // With anchors and pivot in the middle, the position is the offset of the box's centre
        // from the parent's centre.
        eng::RectTransform* rt = MakeRect(name, parent, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), position, size);
        return rt->gameObject().AddComponent<eng::Image>();
    }

    // A button whose click count is kept in *clicks.
    static eng::Button* MakeButton(const std::string& name, eng::Transform& parent, glm::vec2 position, glm::vec2 size,
                                   int* clicks)
    {
        eng::Image* image = MakeImage(name, parent, position, size);
        auto* button = image->gameObject().AddComponent<eng::Button>();
        // The listener keeps the raw pointer, so the counter must outlive the button. Null gives a
        // button that counts nothing.
        if (clicks)
            button->onClick().AddListener([clicks] { ++*clicks; });
        return button;
    }

    // SetUp does not make one, so tests that send taps or drags call this themselves.
    static eng::EventSystem* MakeEventSystem()
    {
        return eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    }

    // The step is fixed and independent of the real clock: 60 frames are one second for inertia
    // and animations.
    static void Frame() { eng::Engine::Frame(1.0f / 60.0f); }
    static void Frames(int n) { eng::Engine::RunFrames(n, 1.0f / 60.0f); }
    static void Tap(const glm::vec2& screenPoint)
    {
        // The tap is only queued here; the frame after it lets the result be checked on return.
        eng::Input::QueueTap(screenPoint);
        Frame();
    }
    // Only queues the event. Nothing reacts until the caller runs Frame, and the last field is 0
    // for Up and 1 for the other phases.
    static void Pointer(eng::PointerPhase phase, const glm::vec2& screenPoint)
    {
        eng::Input::QueuePointer({phase, screenPoint, phase == eng::PointerPhase::Up ? 0 : 1});
    }
};

} // namespace uitest
