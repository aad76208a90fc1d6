// Ray casts against the world's colliders. The broadphase finds the candidates; boxes,
// spheres, capsules and cylinders are then intersected exactly (and quickly), hulls
// through Bullet's convex cast.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// The entry point found by a test below, as a distance along the unit ray and an outward normal in
// the shape's frame.
struct LocalHit {
    float t = 0.0f;
    btVector3 normal{0, 0, 0};
};

// All tests take a ray in the shape's own frame (unit direction) and report the first
// entry at t > 0. A ray that starts inside the shape does not hit it.
bool RaySphere(const btVector3& o, const btVector3& d, float r, LocalHit& hit)
{
    // Solves t*t + 2*b*t + c = 0; the leading factor is 1 because d is a unit vector. From (0, 0,
    // -5) along +z with r = 1: b = -5, c = 24, disc = 1, so t = 5 - 1 = 4.
    const float b = o.dot(d);
    const float c = o.length2() - r * r;
    if (c <= 0.0f)
        return false;
    const float disc = b * b - c;
    if (disc < 0.0f)
        return false;
    // The smaller root is the entry. As c is positive here, both roots share a sign, so t at or
    // below zero puts the sphere behind the ray.
    const float t = -b - std::sqrt(disc);
    if (t <= 0.0f)
        return false;
    hit.t = t;
    hit.normal = (o + d * t).normalized();
    return true;
}

// Treats the box as three pairs of parallel faces: the ray is inside from the latest entry to the
// earliest exit. With half extents of 1 and a start at (-3, 0, 0) along +x, the x faces give 2 and
// 4, so the hit is at 2 with normal -x.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, LocalHit& hit)
{
    float enter = -INFINITY_F;
    float exit = INFINITY_F;
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < -half[k] || o[k] > half[k])
                return false;
            continue;
        }
        float t0 = (-half[k] - o[k]) / d[k];
        float t1 = (half[k] - o[k]) / d[k];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = k;
        }
        exit = std::min(exit, t1);
    }
    // An entry at or before the origin means the ray starts inside or has the box behind it; an
    // exit before the entry means it passes by.
    if (axis < 0 || enter <= 0.0f || exit < enter)
        return false;
    hit.t = enter;
    hit.normal.setZero();
    hit.normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// The side of a cylinder of radius r around axis a, between -h and h along it.
bool RayTube(const btVector3& o, const btVector3& d, int a, float r, float h, LocalHit& hit)
{
    const int u = (a + 1) % 3;
    const int v = (a + 2) % 3;
    const float A = d[u] * d[u] + d[v] * d[v];
    // A ray along the axis never crosses the side; the ends are left to the callers.
    if (A < 1e-12f)
        return false;
    const float B = o[u] * d[u] + o[v] * d[v];
    const float C = o[u] * o[u] + o[v] * o[v] - r * r;
    const float disc = B * B - A * C;
    if (disc < 0.0f)
        return false;
    const float t = (-B - std::sqrt(disc)) / A;
    if (t <= 0.0f)
        return false;
    const btVector3 p = o + d * t;
    // A ray that meets the endless tube beyond h, or starts inside it past an end, can enter the
    // solid only through an end, so the farther root is not tried.
    if (std::fabs(p[a]) > h)
        return false;
    hit.t = t;
    hit.normal.setZero();
    hit.normal[u] = p[u];
    hit.normal[v] = p[v];
    hit.normal.normalize();
    return true;
}

bool RayCylinder(const btVector3& o, const btVector3& d, int a, float r, float h, LocalHit& hit)
{
    const int u = (a + 1) % 3;
    const int v = (a + 2) % 3;
    // Needed because the end discs below would otherwise report the way out as a hit.
    if (std::fabs(o[a]) <= h && o[u] * o[u] + o[v] * o[v] <= r * r)
        return false;
    bool found = RayTube(o, d, a, r, h, hit);
    if (std::fabs(d[a]) > 1e-12f) {
        // Both ends are tried and the smaller t wins. With r = 1 and h = 2 on y, a ray from (0, 5,
        // 0) going down first finds the end at -2 with t = 7, then replaces it with the end at 2
        // with t = 3.
        for (float side : {-h, h}) {
            const float t = (side - o[a]) / d[a];
            if (t <= 0.0f || (found && t >= hit.t))
                continue;
            const btVector3 p = o + d * t;
            if (p[u] * p[u] + p[v] * p[v] > r * r)
                continue;
            hit.t = t;
            hit.normal.setZero();
            hit.normal[a] = side > 0.0f ? 1.0f : -1.0f;
            found = true;
        }
    }
    return found;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int a, float r, float h, LocalHit& hit)
{
    btVector3 nearest(0, 0, 0); // on the axis segment
    nearest[a] = std::clamp(o[a], -h, h);
    if ((o - nearest).length2() <= r * r)
        return false;
    bool found = RayTube(o, d, a, r, h, hit);
    for (float side : {-h, h}) {
        btVector3 centre(0, 0, 0);
        centre[a] = side;
        LocalHit cap;
        // Whole spheres will do: a ray that enters a sphere on the half within the tube is already
        // inside the capsule, so another part gives a smaller t.
        if (RaySphere(o - centre, d, r, cap) && (!found || cap.t < hit.t)) {
            hit = cap;
            found = true;
        }
    }
    return found;
}

// Bullet's own ray test, for shapes without an exact test here.
struct FractionCallback final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Distance along a unit ray at which it leaves the box; negative when it misses it.
float ExitDistance(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi)
{
    float enter = -INFINITY_F;
    float exit = INFINITY_F;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < lo[k] || o[k] > hi[k])
                return -1.0f;
            continue;
        }
        float t0 = (lo[k] - o[k]) / d[k];
        float t1 = (hi[k] - o[k]) / d[k];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    // Unlike RayBox, this accepts an origin inside the box, where enter is negative; a box wholly
    // behind has a negative exit and fails.
    return exit >= std::max(enter, 0.0f) ? exit : -1.0f;
}

} // namespace

// Visitor for the broadphase: process takes a candidate object, and Test intersects its shapes and
// records hits in the caller's list, either all of them or just the nearest so far.
class PhysicsWorld::RayCallback final : public btBroadphaseRayCallback {
public:
    using Hit = RayHitRec;

    RayCallback(const PhysicsWorld& w, const btVector3& from, const btVector3& dir, float reach, uint32_t mask,
                bool triggers, bool all, std::vector<Hit>& hits)
        : m_world(w), m_from(from), m_dir(dir), m_reach(reach), m_mask(mask), m_triggers(triggers), m_all(all),
          m_hits(hits)
    {
        for (int k = 0; k < 3; ++k) {
            // Bullet's broadphase uses these for its box tests; an axis the ray does not move
            // along gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[k] = dir[k] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0.0f;
        }
        m_lambda_max = reach;
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The object's filter can drop it whole; Test then checks each shape against the filter of
        // its own collider.
        const FilterData f = m_world.ObjectFilter(*o);
        if (!(f.layers & m_mask) || (f.trigger && !m_triggers))
            return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (!shape->isCompound()) {
            Test(*o, *shape, o->getWorldTransform());
            return true;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            Test(*o, *compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
        return true;
    }

private:
    void Test(const btCollisionObject& o, const btCollisionShape& shape, const btTransform& pose)
    {
        // The user index is the collider's position in m_colliders, which Raycast uses to build
        // the result; shapes with a negative one are skipped.
        const int c = shape.getUserIndex();
        if (c < 0)
            return;
        const FilterData f = m_world.ColliderFilter(c);
        if (!(f.layers & m_mask) || (f.trigger && !m_triggers))
            return;
        // The pose is a rotation and a translation without scale, so d0 keeps unit length and a
        // local t is also the distance in the world.
        const btTransform inverse = pose.inverse();
        const btVector3 o0 = inverse * m_from;
        const btVector3 d0 = inverse.getBasis() * m_dir;
        LocalHit hit;
        bool found = false;
        switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            found = RayBox(o0, d0, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), hit);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            found = RaySphere(o0, d0, static_cast<const btSphereShape&>(shape).getRadius(), hit);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            found = RayCapsule(o0, d0, capsule.getUpAxis(), capsule.getRadius(), capsule.getHalfHeight(), hit);
            break;
        }
        case CYLINDER_SHAPE_PROXYTYPE: {
            const auto& cylinder = static_cast<const btCylinderShape&>(shape);
            const int axis = cylinder.getUpAxis();
            const btVector3 half = cylinder.getHalfExtentsWithMargin();
            found = RayCylinder(o0, d0, axis, half[(axis + 1) % 3], half[axis], hit);
            break;
        }
        default: {
            FractionCallback bullet;
            bullet.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            btTransform from = btTransform::getIdentity();
            btTransform to = btTransform::getIdentity();
            from.setOrigin(m_from);
            to.setOrigin(m_from + m_dir * m_reach);
            btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&o), &shape, pose, bullet);
            // A fraction of 0 is a start touching or inside the shape, refused as in the exact
            // tests. Otherwise it scales the reach: 0.25 of 40 gives a distance of 10.
            if (bullet.hasHit() && bullet.m_closestHitFraction > 0.0f) {
                hit.t = bullet.m_closestHitFraction * m_reach;
                hit.normal = pose.getBasis().transpose() * bullet.normal; // back to local, like the others
                found = true;
            }
            break;
        }
        }
        // The exact tests know no far end, so the limit is applied here.
        if (!found || hit.t > m_reach)
            return;
        Hit h;
        h.collider = c;
        h.distance = hit.t;
        h.normal = pose.getBasis() * hit.normal;
        if (!h.normal.fuzzyZero())
            h.normal.normalize();
        if (m_all || m_hits.empty())
            m_hits.push_back(h);
        else if (h.distance < m_hits.front().distance)
            m_hits.front() = h;
    }

    const PhysicsWorld& m_world;
    btVector3 m_from;
    btVector3 m_dir;
    float m_reach;
    uint32_t m_mask;
    bool m_triggers;
    bool m_all;
    std::vector<Hit>& m_hits;
};

// Gathers hits through RayCallback, sorts them and converts them to RaycastHit values. Either
// output may be null, and neither is written when the result is false.
bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                           RaycastHit* closest, std::vector<RaycastHit>* all)
{
    Sync();
    RefreshBounds();
    const glm::vec3 d = ray.direction;
    const float length = glm::length(d);
    // The negated comparisons also catch NaN, which fails every ordering test.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || m_world->getNumCollisionObjects() == 0)
        return false;
    const btVector3 dir = ToBt(d / length);
    const btVector3 from = ToBt(ray.origin);
    // Clip the ray to the world's bounds: a far end beyond every object adds nothing but
    // rounding error.
    btVector3 lo, hi;
    m_broadphase->getBroadphaseAabb(lo, hi);
    // With bounds from 0 to 10 on x and a start at -5 going +x, the widened box is left at 11, so
    // exit is 16. This also turns an infinite maxDistance into a finite reach, which the far end
    // passed to rayTest needs.
    const float exit = ExitDistance(from, dir, lo - btVector3(1, 1, 1), hi + btVector3(1, 1, 1));
    if (exit < 0.0f)
        return false;
    const float reach = std::min(maxDistance, exit);

    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && Config().queriesHitTriggers);
    // A member buffer shared by successive casts; hits are copied out before returning.
    m_rayHits.clear();
    RayCallback callback(*this, from, dir, reach, static_cast<uint32_t>(layerMask), hitTriggers, all != nullptr,
                         m_rayHits);
    m_broadphase->rayTest(from, from + dir * reach, callback);
    if (m_rayHits.empty())
        return false;
    // The broadphase does not promise hits in order of distance; the collider index gives ties a
    // fixed order.
    std::sort(m_rayHits.begin(), m_rayHits.end(), [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    auto fill = [&](const RayCallback::Hit& h) {
        const ColliderRec& rec = m_colliders[static_cast<size_t>(h.collider)];
        RaycastHit out;
        out.collider = rec.ref;
        // A collider without a body leaves the rigidbody reference empty.
        if (rec.body >= 0)
            out.rigidbody = m_bodies[static_cast<size_t>(rec.body)].ref;
        out.distance = h.distance;
        out.point = ToGlm(from + dir * h.distance);
        out.normal = ToGlm(h.normal);
        return out;
    };
    if (closest)
        *closest = fill(m_rayHits.front());
    // Appends without clearing; Physics::RaycastAll empties the list beforehand.
    if (all)
        for (const RayCallback::Hit& h : m_rayHits)
            all->push_back(fill(h));
    return true;
}

} // namespace eng
