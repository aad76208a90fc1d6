/*
 * Checks the box, ray and frustum arithmetic against values worked out by hand. Bounds takes a
 * centre and a full size, not two corners, which is the key to reading the numbers. Many cases sit
 * on a limit or just past it, to fix whether the limit itself counts. The frustum test alone uses
 * the RenderTest fixture, because its result depends on the screen's 540x960 shape.
 */
#include "RenderTestSupport.h"

#include "engine/core/MathUtil.h"
#include "engine/render/Frustum.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace eng;
using namespace rendertest;

namespace {

TEST(Bounds, EncapsulateContainsIntersectsExpand)
{
    // A size of 2 puts the faces at -1 and 1.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1})) << "faces count as inside";
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    b.Encapsulate(glm::vec3(3, 0, 0));
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    // This box reaches from 4.5 to 5.5 in y and lies within the other two axes, so only the top
    // moves.
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Near(b.max(), {3, 5.5f, 1}));

    struct Case { Bounds other; bool intersects; };
    const Bounds unit({0, 0, 0}, {1, 1, 1});
    // Boxes must overlap on all three axes. The long box starts at 3 - 2.55 = 0.45, inside the
    // face at 0.5; the last one starts at 0.9 - 0.25 = 0.65 and misses.
    const Case cases[] = {
        {Bounds({1, 0, 0}, {1, 1, 1}), true},        // touching faces
        {Bounds({1.01f, 0, 0}, {1, 1, 1}), false},
        {Bounds({0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}), true}, // inside
        {Bounds({0, 0, 3}, {1, 1, 5.1f}), true},   // long box reaching in
        {Bounds({0.9f, 0.9f, -0.9f}, {0.5f, 0.5f, 0.5f}), false},
    };
    // Asked both ways round, since the answer must not depend on which box is the caller.
    for (const Case& c : cases) {
        EXPECT_EQ(unit.Intersects(c.other), c.intersects) << c.other.center().x;
        EXPECT_EQ(c.other.Intersects(unit), c.intersects);
    }

    // Expand adds to the size: half on each side (the bottle hit test's margin).
    Bounds e({0, 0, 0}, {1, 2, 1});
    e.Expand(0.125f);
    EXPECT_TRUE(e.Contains({0.5f + 0.0625f, 0, 0}));
    EXPECT_FALSE(e.Contains({0.5f + 0.0626f, 0, 0}));
    EXPECT_TRUE(Near(e.size(), {1.125f, 2.125f, 1.125f}));
    e.Expand(-10.0f);
    EXPECT_TRUE(Near(e.size(), {0, 0, 0})) << "shrinking stops at an empty box";
}

TEST(Bounds, TransformedByRotationScaleAndTranslation)
{
    const Bounds local({0, 0.5f, 0}, {0.4f, 1.0f, 0.2f});
    struct Case {
        glm::vec3 position, euler, scale;
        glm::vec3 center, size;
    };
    // About 0.424, more than either side: the result is the upright box around the turned one, not
    // the turned box itself.
    const float d = (0.4f + 0.2f) * std::sqrt(0.5f); // 45 degrees about y spreads both axes
    // A quarter turn about z takes +y to -x, so the centre moves to -0.5 and two sizes swap. A
    // scale of -1 must still give a positive size. In the last case scale comes before rotation:
    // 0.4 * 2 = 0.8 ends up along z.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0.5f, 0}, {0.4f, 1, 0.2f}},
        {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0.5f, 0}, {0.2f, 1, 0.4f}},
        {{0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {-0.5f, 0, 0}, {1, 0.4f, 0.2f}},
        {{0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0.5f, 0}, {d, 1, d}},
        {{2, 0, -1}, {0, 0, 0}, {2, 3, -1}, {2, 1.5f, -1}, {0.8f, 3, 0.2f}},
        {{1, 1, 1}, {0, 90, 0}, {2, 1, 1}, {1, 1.5f, 1}, {0.2f, 1, 0.8f}},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Box");
        go->transform().SetPosition(c.position);
        go->transform().SetEulerAngles(c.euler);
        go->transform().SetLocalScale(c.scale);
        const Bounds world = local.Transformed(go->transform().localToWorldMatrix());
        EXPECT_TRUE(Near(world.center(), c.center)) << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(Near(world.size(), c.size)) << c.euler.y << " " << c.euler.z;
        // Every corner of the local box lands inside the world box.
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i choose the sign on x, y and z; i = 5 is +x, -y, +z.
            const glm::vec3 corner = local.center() + local.extents() * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            Bounds slack = world;
            // Adds 0.00005 on each side, so that rounding does not push a corner out.
            slack.Expand(1e-4f);
            EXPECT_TRUE(slack.Contains(go->transform().TransformPoint(corner)));
        }
        // There is no fixture to reset the engine here, so each object is removed by hand.
        DestroyImmediate(go);
    }
}

TEST(Bounds, IntersectRay)
{
    // The box spans 4 to 6 in z and -1 to 1 in x and y, so a ray from the origin along z enters at
    // 4.
    const Bounds b({0, 0, 5}, {2, 2, 2});
    float t = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 1}), &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 5}, {1, 0, 0}), &t));
    EXPECT_FLOAT_EQ(t, 0.0f) << "from inside: distance 0";
    EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, -1})));
    EXPECT_FALSE(b.IntersectRay(Ray({2, 0, 0}, {0, 0, 1}))) << "parallel, outside the slab";
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0.5f, 5}, {1, 0, 0}), &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    // Ray casts may hand in directions that are not unit length: distances stay in world units.
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 3}), &t));
    // Counting in multiples of the direction would give 4 / 3 here.
    EXPECT_FLOAT_EQ(t, 4.0f);
    // A ray without a direction hits nothing.
    EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 0})));
    float enter = 0;
    // The same rule holds for planes: 6 world units, not 12 steps of 0.5.
    EXPECT_TRUE(Plane({0, 0, 1}, glm::vec3(0, 0, 6)).Raycast(Ray({0, 0, 0}, {0, 0, 0.5f}), enter));
    EXPECT_FLOAT_EQ(enter, 6.0f);
}

TEST_F(RenderTest, FrustumKeepsWhatTheCameraSees)
{
    Camera* cam = MakeCamera({0, 0, 0});
    // The box at z = 150 starts at 149.5, well past this plane.
    cam->SetFarClipPlane(100);
    const Frustum f = cam->frustum();
    struct Case { Bounds box; bool seen; };
    // At distance 10 the half width is 10 * tan(30) * 540 / 960, about 3.25. The last box spans
    // 2.8 to 4.8 in x and counts as seen though its centre is outside.
    const Case cases[] = {
        {Bounds({0, 0, 10}, {1, 1, 1}), true},
        {Bounds({0, 0, -10}, {1, 1, 1}), false},   // behind
        {Bounds({30, 0, 10}, {1, 1, 1}), false},   // far to the right
        {Bounds({0, 0, 150}, {1, 1, 1}), false},   // past the far plane
        {Bounds({0, 0, 0}, {1, 1, 1}), true},      // around the camera, through the near plane
        {Bounds({3.8f, 0, 10}, {2, 2, 2}), true},  // straddling the right edge (half width 3.25)
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Intersects(c.box), c.seen) << c.box.center().x << ", " << c.box.center().z;
    EXPECT_TRUE(f.Contains({0, 0, 1}));
    EXPECT_FALSE(f.Contains({0, 0, 0.1f})) << "closer than the near plane";
}

} // namespace
