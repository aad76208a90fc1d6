#include "RenderTestSupport.h"

#include "engine/core/MathUtil.h"
#include "engine/core/ObjectFile.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/Plane.h"

using namespace eng;
using namespace rendertest;

namespace {

struct Pose {
    glm::vec3 position;
    glm::vec3 euler;
    float fov;
    bool ortho;
};

// Poses like the game's rig: tilted down at the row of bottles, turned aside, rolled.
const Pose POSES[] = {
    {{0, 0, 0}, {0, 0, 0}, 60, false},
    {{0, 3.2f, -6}, {18, 0, 0}, 50, false},
    {{1.5f, 2, -4}, {25, -20, 5}, 70, false},
    {{-3, 1, 2}, {-10, 135, 0}, 35, false},
    {{0, 5, -5}, {45, 10, 0}, 60, true},
};

TEST_F(RenderTest, WorldScreenAndViewportRoundTrip)
{
    const glm::vec3 points[] = {{0, 0, 0}, {0.4f, 1.2f, 0.5f}, {-1.5f, 0.2f, 2}, {2, -0.5f, 8}, {0.1f, 2.5f, -1}};
    for (const Pose& pose : POSES) {
        Camera* cam = MakeCamera(pose.position, pose.euler);
        cam->SetFieldOfView(pose.fov);
        cam->SetOrthographic(pose.ortho);
        for (const glm::vec3& p : points) {
            const glm::vec3 s = cam->WorldToScreenPoint(p);
            if (s.z <= cam->nearClipPlane())
                continue; // behind the camera: no image to return from
            EXPECT_TRUE(Near(cam->ScreenToWorldPoint(s), p, 1e-3f)) << "pose fov " << pose.fov;
            EXPECT_TRUE(Near(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p, 1e-3f));
            // The ray through the screen image passes through the point itself.
            const Ray ray = cam->ScreenPointToRay(s);
            const float along = glm::dot(p - ray.origin, ray.direction);
            EXPECT_GT(along, 0.0f);
            EXPECT_TRUE(Near(ray.GetPoint(along), p, 1e-3f));
        }
        Engine::ResetAll();
    }
}

TEST_F(RenderTest, ScreenCentreLooksAlongTheCameraForward)
{
    for (const Pose& pose : POSES) {
        Camera* cam = MakeCamera(pose.position, pose.euler);
        cam->SetOrthographic(pose.ortho);
        const glm::vec3 forward = cam->transform().forward();
        const Ray ray = cam->ScreenPointToRay({270, 480, 0});
        EXPECT_TRUE(Near(ray.direction, forward));
        EXPECT_TRUE(Near(ray.origin, pose.position + forward * cam->nearClipPlane()));
        EXPECT_TRUE(Near(cam->WorldToScreenPoint(pose.position + forward * 7.0f), {270, 480, 7}, 1e-2f));
        EXPECT_TRUE(Near(cam->ScreenToWorldPoint({270, 480, 4}), pose.position + forward * 4.0f, 1e-4f));
        Engine::ResetAll();
    }
}

TEST_F(RenderTest, LeftHandedScreenConventions)
{
    Camera* cam = MakeCamera();
    cam->SetFieldOfView(90); // tan(45) = 1: the top edge at height z
    const float aspect = 540.0f / 960.0f;
    EXPECT_FLOAT_EQ(cam->aspect(), aspect);
    // +x is screen right, +y screen up, and the origin is the bottom-left corner.
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 5, 5}), {270, 960, 5}, 1e-2f));
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({5 * aspect, 0, 5}), {540, 480, 5}, 1e-2f));
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({-5 * aspect, -5, 5}), {0, 0, 5}, 1e-2f));
    EXPECT_TRUE(Near(cam->WorldToViewportPoint({-2.5f * aspect, 2.5f, 5}), {0.25f, 0.75f, 5}));
    const Ray corner = cam->ScreenPointToRay({0, 0, 0});
    EXPECT_LT(corner.direction.x, 0.0f);
    EXPECT_LT(corner.direction.y, 0.0f);
    EXPECT_GT(corner.direction.z, 0.0f);

    // Turned to look along +x, the camera's right (-z) is screen right.
    cam->transform().SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(cam->transform().forward(), {1, 0, 0}));
    EXPECT_GT(cam->WorldToScreenPoint({5, 0, -1}).x, 270.0f);
    // A camera pitched down by a positive x angle sees the ground ahead above the centre.
    cam->transform().SetEulerAngles({30, 0, 0});
    EXPECT_LT(cam->transform().forward().y, 0.0f);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, 10}).y, 960.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 10}).y, 480.0f);
}

TEST_F(RenderTest, MatricesAreLeftHandedWithOpenGlDepth)
{
    Camera* cam = MakeCamera({1, 2, 3}, {10, 20, 0});
    cam->SetNearClipPlane(0.5f);
    cam->SetFarClipPlane(50);
    const glm::vec3 f = cam->transform().forward();
    const glm::mat4 vp = cam->viewProjectionMatrix();
    auto ndcZ = [&](float distance) {
        const glm::vec4 c = vp * glm::vec4(glm::vec3(1, 2, 3) + f * distance, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcZ(0.5f), -1.0f, 1e-4f);
    EXPECT_NEAR(ndcZ(50.0f), 1.0f, 1e-4f);
    EXPECT_LT(ndcZ(5.0f), ndcZ(6.0f)) << "depth grows along +z (forward)";
    // View space: x right, y up, z forward, scale ignored.
    cam->transform().SetLocalScale({3, 3, 3});
    const glm::vec4 v = cam->worldToCameraMatrix() * glm::vec4(cam->transform().position() + f * 2.0f + cam->transform().right(), 1);
    EXPECT_TRUE(Near(glm::vec3(v), {1, 0, 2}));
    EXPECT_TRUE(Near(glm::vec3(cam->cameraToWorldMatrix() * glm::vec4(1, 0, 2, 1)), glm::vec3(1, 2, 3) + f * 2.0f + cam->transform().right()));
}

TEST_F(RenderTest, OrthographicProjection)
{
    Camera* cam = MakeCamera({0, 1, -10});
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(5);
    const float aspect = 540.0f / 960.0f;
    // The size is half the view height, whatever the distance.
    for (float z : {1.0f, 10.0f, 40.0f}) {
        EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 6, z - 10}), {270, 960, z}, 1e-2f));
        EXPECT_TRUE(Near(cam->WorldToScreenPoint({5 * aspect, 1, z - 10}), {540, 480, z}, 1e-2f));
        EXPECT_TRUE(Near(cam->ScreenToWorldPoint({0, 0, z}), {-5 * aspect, -4, z - 10}, 1e-3f));
    }
    // Rays run parallel to the view direction from the near plane.
    const Ray a = cam->ScreenPointToRay({0, 0, 0}), b = cam->ScreenPointToRay({540, 960, 0});
    EXPECT_TRUE(Near(a.direction, {0, 0, 1}));
    EXPECT_TRUE(Near(b.direction, {0, 0, 1}));
    EXPECT_TRUE(Near(b.origin - a.origin, {10 * aspect, 10, 0}, 1e-3f));
}

TEST_F(RenderTest, ViewportRectMapsScreenPixels)
{
    Camera* cam = MakeCamera();
    cam->SetRect({0.5f, 0.25f, 0.5f, 0.5f}); // right half, middle of the height
    EXPECT_EQ(cam->pixelRect(), glm::vec4(270, 240, 270, 480));
    EXPECT_FLOAT_EQ(cam->aspect(), 270.0f / 480.0f);
    // Viewport points are relative to the rect, screen points to the whole screen.
    EXPECT_TRUE(Near(cam->ViewportToScreenPoint({0, 0, 1}), {270, 240, 1}));
    EXPECT_TRUE(Near(cam->ScreenToViewportPoint({405, 480, 2}), {0.5f, 0.5f, 2}));
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 0, 3}), {405, 480, 3}, 1e-3f));
    // A rect past the screen's edge is cut to it; an explicit aspect wins until reset.
    cam->SetRect({0.8f, -0.5f, 0.5f, 1.0f});
    EXPECT_LT(glm::length(cam->rect() - glm::vec4(0.8f, 0, 0.2f, 0.5f)), 1e-6f);
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_NEAR(cam->aspect(), (0.2f * 540) / (0.5f * 960), 1e-5f);
}

TEST_F(RenderTest, PointsBehindOrInTheCameraPlaneStayFinite)
{
    Camera* cam = MakeCamera();
    EXPECT_LT(cam->WorldToViewportPoint({0, 0, -3}).z, 0.0f);
    const glm::vec3 inPlane = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
    EXPECT_EQ(inPlane.z, 0.0f);
    // Degenerate lens values are pulled into range instead of producing NaNs.
    cam->SetFieldOfView(0);
    cam->SetNearClipPlane(0);
    cam->SetFarClipPlane(-5);
    const glm::mat4 p = cam->projectionMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(std::isfinite(p[c][r]));
    EXPECT_GE(cam->fieldOfView(), 0.01f);
}

TEST_F(RenderTest, MainCameraIsTheTaggedEnabledOne)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::main(), other) << "no tagged camera: the first enabled one";
    Camera* tagged = MakeCamera({}, {}, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other);
    tagged->SetEnabled(true);
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), other);
    tagged->gameObject().SetActive(true);
    DestroyImmediate(&tagged->gameObject());
    EXPECT_EQ(Camera::main(), other);
    DestroyImmediate(other);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, AllCamerasInDepthOrder)
{
    Camera* a = MakeCamera();
    Camera* b = MakeCamera();
    Camera* c = MakeCamera();
    a->SetDepth(5);
    b->SetDepth(-1);
    c->SetDepth(5);
    EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(b, a, c)) << "equal depths keep enable order";
}

TEST_F(RenderTest, ScreenPointToRayMeetsAPlaneWhereScreenToWorldPointLands)
{
    // The game turns a tap into a world point on the plane z = bottle depth by casting
    // the ray from the main camera; that point must sit under the tap.
    Camera* cam = MakeCamera({0, 3, -6}, {18, 0, 0});
    const Plane plane({0, 0, 1}, glm::vec3(0, 0, 1.5f));
    for (const glm::vec2 tap : {glm::vec2(270, 480), glm::vec2(40, 900), glm::vec2(500, 100)}) {
        const Ray ray = cam->ScreenPointToRay(glm::vec3(tap, 0));
        float enter = 0;
        ASSERT_TRUE(plane.Raycast(ray, enter));
        const glm::vec3 hit = ray.GetPoint(enter);
        EXPECT_NEAR(hit.z, 1.5f, 1e-4f);
        EXPECT_TRUE(Near(cam->WorldToScreenPoint(hit), glm::vec3(tap, cam->WorldToScreenPoint(hit).z), 1e-2f));
    }
    // Parallel rays give distance 0 and no hit.
    const Plane side({1, 0, 0}, glm::vec3(5, 0, 0));
    float enter = 1;
    EXPECT_FALSE(side.Raycast(Ray({0, 0, 0}, {0, 0, 1}), enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST_F(RenderTest, FrontFacesWindClockwiseOnScreen)
{
    // The back end culls by screen winding; a face turned towards the camera must come
    // out clockwise in y-up window space (OpenGL: glFrontFace(GL_CW)).
    Camera* cam = MakeCamera({0.3f, 1, -4}, {12, 8, 0});
    const MeshPtr quad = BuildQuad({1, 1}); // faces -z, towards the camera
    const auto& p = quad->positions();
    const auto& idx = quad->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        const glm::vec3 a = cam->WorldToScreenPoint(p[idx[t]]);
        const glm::vec3 b = cam->WorldToScreenPoint(p[idx[t + 1]]);
        const glm::vec3 c = cam->WorldToScreenPoint(p[idx[t + 2]]);
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LT(area, 0.0f);
    }
}

TEST_F(RenderTest, CameraFieldsLoadFromTemplates)
{
    WriteAsset("Templates/Rig.json", R"({"name": "Rig", "tag": "MainCamera",
        "components": [{"type": "Camera", "fieldOfView": 500, "nearClipPlane": 0.1, "farClipPlane": 80,
                        "orthographic": false, "backgroundColour": "#80C0FF", "depth": 2, "cullingMask": 5,
                        "rect": [0, 0, 1, 1], "clearFlags": 1}]})");
    GameObject* tpl = LoadTemplate("Templates/Rig");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Camera::main(), nullptr) << "templates are not live";
    GameObject* rig = Instantiate(*tpl);
    Camera* cam = rig->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f) << "out-of-range field of view is clamped";
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 80.0f);
    EXPECT_EQ(cam->clearFlags(), CameraClear::DEPTH);
    EXPECT_TRUE(cam->DrawsLayer(0));
    EXPECT_FALSE(cam->DrawsLayer(1));
    EXPECT_TRUE(cam->DrawsLayer(2));
    EXPECT_NEAR(cam->backgroundColour().b, 1.0f, 1e-6f);
}

} // namespace
