/*
 * Checks that a canvas in camera mode is laid out, scaled and hit-tested through its camera
 * instead of straight in screen pixels. A small test camera supplies a projection and its inverse:
 * the projection shows where the canvas corners land, the inverse gives the expected hit distance.
 * Both read the screen size when called, so the test sets it before it measures.
 */
#include "UITestSupport.h"

#include "engine/core/Reflect.h"
#include "engine/ui/EventCamera.h"

#include <cmath>

using namespace eng;
using namespace uitest;

namespace {

// A pinhole camera looking along +z from its object's position, 60 degrees high.
class PinholeCamera : public Behaviour, public EventCamera {
public:
    float m_depth = 0.0f;
    static float TanHalf() { return std::tan(30.0f * DEG2RAD); }
    static glm::vec2 Size() { return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const override
    {
        const glm::vec3 d = world - transform().position();
        const glm::vec2 half = Size() * 0.5f;
        // Both axes scale by half.y because TanHalf belongs to the vertical angle; half.x would
        // stretch x on a screen that is not square. The returned z is the distance along +z in
        // world units. It is also the divisor, so the point must not lie in the camera's own
        // plane.
        return {half.x + d.x / (d.z * TanHalf()) * half.y, half.y + d.y / (d.z * TanHalf()) * half.y, d.z};
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& s) const override
    {
        const glm::vec2 half = Size() * 0.5f;
        return transform().position() +
               glm::vec3((s.x - half.x) / half.y * s.z * TanHalf(), (s.y - half.y) / half.y * s.z * TanHalf(), s.z);
    }
    void ScreenPointToRay(const glm::vec2& s, glm::vec3& origin, glm::vec3& direction) const override
    {
        origin = transform().position();
        direction = glm::normalize(ScreenToWorldPoint({s, 1.0f}) - origin);
    }
    float depth() const override { return m_depth; }
};

glm::vec3 ScreenToWorld(const PinholeCamera& cam, const glm::vec2& s, float z) { return cam.ScreenToWorldPoint({s, z}); }

TEST_F(UITest, CameraCanvasCoversTheScreenThroughItsCamera)
{
    Screen::SetSize(540, 960);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetPosition({1, 2, -5});
    auto* cam = camObject->AddComponent<PinholeCamera>();

    Canvas* canvas = MakeCanvas("Canvas");
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(10.0f);
    EXPECT_EQ(canvas->worldCamera(), cam);
    EXPECT_EQ(canvas->GetComponent<GraphicRaycaster>()->eventCamera(), cam);

    // The root rectangle's corners sit on the screen's corners, planeDistance away.
    const auto corners = canvas->rectTransform()->GetWorldCorners();
    ExpectNear(glm::vec3(0, 0, 10), cam->WorldToScreenPoint(corners[0]), 1e-2f);
    ExpectNear(glm::vec3(540, 960, 10), cam->WorldToScreenPoint(corners[2]), 1e-2f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

    int clicks = 0;
    MakeButton("Button", canvas->transform(), {200, 0}, {200, 200}, &clicks);
    EventSystem* es = MakeEventSystem();
    // The offset of 200 canvas units is 100 pixels at scale 0.5, so the button spans x 320 to 420.
    // This tap hits its middle and the later one at 170 misses.
    Tap({270 + 100, 480});
    EXPECT_EQ(clicks, 1);
    const RaycastResult& hit = es->pointerEventData().pointerCurrentRaycast;
    // Distance is measured along the ray, not along z: the point lies about 1.2 to the side at
    // depth 10, which gives about 10.07.
    EXPECT_NEAR(hit.distance, glm::length(glm::vec3(ScreenToWorld(*cam, {370, 480}, 10.0f) - glm::vec3(1, 2, -5))), 1e-2f);
    Tap({270 - 100, 480});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(es->IsPointerOverGameObject());

    // The camera moves: the canvas follows it at the next frame.
    camObject->transform().SetPosition({0, 0, 0});
    Tap({370, 480});
    EXPECT_EQ(clicks, 2);

    // Without its camera a camera canvas behaves as an overlay.
    canvas->SetWorldCamera(nullptr);
    EXPECT_EQ(canvas->GetComponent<GraphicRaycaster>()->eventCamera(), nullptr);
    ExpectNear(glm::vec3(270, 480, 0), canvas->transform().position());
}

} // namespace

ENG_REGISTER_COMPONENT(PinholeCamera)
