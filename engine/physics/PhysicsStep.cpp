// The fixed step: kinematic bodies follow their transforms (in substeps when they move
// fast), Bullet integrates, fast movers are swept, dynamic poses go back to the
// transforms, and enter events are sent for pairs that began to touch.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// The position goes in a straight line and the rotation along the shorter arc. Step passes f = k /
// substeps, so the last substep uses f = 1 and lands on b, the target pose.
btTransform Interpolate(const btTransform& a, const btTransform& b, float f)
{
    btTransform t;
    t.setOrigin(a.getOrigin().lerp(b.getOrigin(), f));
    t.setRotation(a.getRotation().slerp(b.getRotation(), f));
    return t;
}

// A quaternion and its negative stand for the same rotation, so the sign of the dot product is
// dropped. The cap at 1 keeps a rounding error from reaching acos, which would return NaN. Equal
// rotations give a dot of 1 and an angle of 0; a quarter turn gives about 0.707 and 1.571 rad.
float RotationAngle(const btTransform& a, const btTransform& b)
{
    const float d = std::min(1.0f, std::fabs(a.getRotation().dot(b.getRotation())));
    return 2.0f * std::acos(d);
}

} // namespace

// Collects every collider a moving convex shape passes on its way.
class PhysicsWorld::SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    // The filter of the swept collider is read once here, and fromOrigin, the start of the sweep,
    // later tells which way a hit normal has to point.
    SweepCallback(PhysicsWorld& w, int self, const btVector3& fromOrigin)
        : m_world(w), m_self(self), m_selfFilter(w.ColliderFilter(self)), m_from(fromOrigin)
    {
    }
    // A coarse test on whole objects. A body of several colliders answers with the merged layers
    // of all of them, so addSingleResult classifies the child that was really hit once more.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Classify(m_selfFilter, m_world.ObjectFilter(*o)) != PairKind::None;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        // For a compound Bullet reports the child number in m_triangleIndex. Without shape info -1
        // goes to ColliderOf, which is enough for an object with a single shape.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const int other = m_world.ColliderOf(r.m_hitCollisionObject, child);
        if (other < 0 || other == m_self)
            return m_closestHitFraction;
        const PairKind kind = Classify(m_selfFilter, m_world.ColliderFilter(other));
        if (kind == PairKind::None)
            return m_closestHitFraction;
        // Bullet says by flag whether the normal is already in world space; otherwise it is turned
        // by the hit object's rotation.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // AddPoint wants the normal to point towards its first collider, here the swept one, so it
        // is turned to face the start of the sweep.
        if (n.dot(m_from - r.m_hitPointLocal) < 0.0f)
            n = -n;
        if (!n.fuzzyZero())
            n.normalize();
        // Velocity of the other side minus that of the swept side, in the order AddPoint expects
        // for c0 = m_self and c1 = other.
        const btVector3 rel =
            m_world.EventVelocityAt(other, r.m_hitPointLocal) - m_world.EventVelocityAt(m_self, r.m_hitPointLocal);
        // A sweep hit counts as a touch by itself (canEnter is true). It carries no separation and
        // no impulse, because the solver had no part in it.
        m_world.AddPoint(m_self, other, kind, true, r.m_hitPointLocal, n, 0.0f, 0.0f, rel);
        return m_closestHitFraction; // keep 1: every collider on the way is wanted
    }

private:
    PhysicsWorld& m_world;
    int m_self;
    FilterData m_selfFilter;
    btVector3 m_from;
};

void PhysicsWorld::PrepareStep(float dt, int& substeps)
{
    int need = std::max(1, static_cast<int>(std::ceil(dt / MAX_SUBSTEP - 1e-4f)));
    for (BodyRec& r : m_bodies) {
        if (!r.live || !r.body)
            continue;
        r.wasActive = r.body->isActive();
        r.moving = false;
        if (!r.kinematic) {
            if (r.wasActive)
                r.start = SimulatedFrame(r);
            r.teleported = false;
            continue;
        }
        // The transform's version guards its world pose: an unmoved body keeps its frame.
        if (const uint32_t version = r.rb->transform().version(); !r.targetKnown || version != r.targetVersion) {
            r.target = BodyFrame(r);
            r.targetVersion = version;
            r.targetKnown = true;
        }
        const float distance = (r.target.getOrigin() - r.start.getOrigin()).length();
        if (r.teleported || distance > MAX_SWEEP_DISTANCE) {
            r.start = r.target;
            ResetPartTrails(r, r.target);
        }
        r.teleported = false;
        const float moved = (r.target.getOrigin() - r.start.getOrigin()).length();
        r.moving = moved > 1e-6f || RotationAngle(r.start, r.target) > 1e-5f || r.partsMoved;
        r.partsMoved = false;
        r.previousW = r.start * r.com;
        if (!r.moving)
            continue;
        // Substeps keep each move within the mover's own thickness, so that it pushes
        // what it meets instead of appearing beyond it.
        float thickness = INFINITY_F;
        for (int s : r.solids)
            if (m_colliders[static_cast<size_t>(s)].shape)
                thickness = std::min(thickness, 2.0f * m_colliders[static_cast<size_t>(s)].minHalf);
        if (thickness != INFINITY_F)
            need = std::max(need, static_cast<int>(std::ceil(moved / std::max(thickness, 0.002f))));
        const btTransform& a = r.start;
        btVector3 lin, ang;
        btTransformUtil::calculateVelocity(a, r.target, dt, lin, ang);
        r.eventV = lin;
        r.eventW = ang;
    }
    substeps = std::min(need, MAX_SUBSTEPS);
}

void PhysicsWorld::Step(float dt)
{
    if (!(dt > 0.0f))
        return;
    if (m_inStep) {
        Log::Error("physics: a fixed step was asked for from inside a contact callback; ignored");
        return;
    }
    m_inStep = true;
    Sync();
    int substeps = 1;
    PrepareStep(dt, substeps);
    const float h = dt / static_cast<float>(substeps);
    m_points.clear();
    m_pointSeq = 0;

    for (int k = 1; k <= substeps; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(substeps);
        for (BodyRec& r : m_bodies) {
            if (!r.live || !r.body)
                continue;
            btRigidBody& b = *r.body;
            if (r.kinematic) {
                const btTransform frame = r.moving ? Interpolate(r.start, r.target, f) : r.target;
                const btTransform world = frame * r.com;
                // Bullet derives the kinematic velocity from these two poses.
                b.setInterpolationWorldTransform(r.moving ? r.previousW : world);
                b.setWorldTransform(world);
                r.previousW = world;
                if (!r.moving) {
                    r.eventV.setZero();
                    r.eventW.setZero();
                }
                PlaceTriggers(r, frame);
                continue;
            }
            // Where the substep starts, also for a sleeper a collision may wake.
            r.previousW = b.getWorldTransform();
            if (!b.isActive()) {
                r.eventV.setZero();
                r.eventW.setZero();
                continue;
            }
            const Rigidbody& rb = *r.rb;
            btVector3 v = b.getLinearVelocity() / (1.0f + std::max(rb.m_drag, 0.0f) * h);
            btVector3 w = b.getAngularVelocity() / (1.0f + std::max(rb.m_angularDrag, 0.0f) * h);
            const float maxW = std::max(rb.m_maxAngularVelocity, 0.0f);
            if (w.length2() > maxW * maxW)
                w *= maxW / w.length();
            b.setLinearVelocity(v);
            b.setAngularVelocity(w);
            if (!r.force.fuzzyZero())
                b.applyCentralForce(r.force);
            if (!r.torque.fuzzyZero())
                b.applyTorque(r.torque);
            r.eventV = v;
            r.eventW = w;
            PlaceTriggers(r, SimulatedFrame(r));
        }

        m_world->stepSimulation(h, 0, h);

        for (BodyRec& r : m_bodies) {
            if (!r.live || !r.body || r.kinematic || !r.body->isActive())
                continue;
            btRigidBody& b = *r.body;
            const Rigidbody& rb = *r.rb;
            const int mask = static_cast<int>(rb.m_constraints);
            if (mask & (static_cast<int>(RigidbodyConstraints::FreezePosition) |
                        static_cast<int>(RigidbodyConstraints::FreezeRotation))) {
                // The solver honours the factors only approximately; frozen axes are exact.
                btTransform world = b.getWorldTransform();
                btVector3 o = world.getOrigin();
                const btVector3& o0 = r.previousW.getOrigin();
                if (HasFlag(rb.m_constraints, RigidbodyConstraints::FreezePositionX))
                    o.setX(o0.x());
                if (HasFlag(rb.m_constraints, RigidbodyConstraints::FreezePositionY))
                    o.setY(o0.y());
                if (HasFlag(rb.m_constraints, RigidbodyConstraints::FreezePositionZ))
                    o.setZ(o0.z());
                world.setOrigin(o);
                if (HasFlag(rb.m_constraints, RigidbodyConstraints::FreezeRotation))
                    world.setBasis(r.previousW.getBasis());
                b.setCenterOfMassTransform(world);
                b.setLinearVelocity(b.getLinearVelocity() * LinearFactor(rb));
                b.setAngularVelocity(b.getAngularVelocity() * AngularFactor(rb));
            }
            const float maxW = std::max(rb.m_maxAngularVelocity, 0.0f);
            const btVector3 w = b.getAngularVelocity();
            if (w.length2() > maxW * maxW)
                b.setAngularVelocity(w * (maxW / w.length()));
        }
        CollectManifolds();
    }

    // A body put down at rest (a level's bottles as it loads) sleeps after a short rest
    // instead of the full deactivation time: it only settles onto what holds it.
    for (BodyRec& r : m_bodies) {
        if (!r.live || !r.body || r.settling <= 0)
            continue;
        --r.settling;
        btRigidBody& b = *r.body;
        if (r.kinematic || b.getActivationState() != ACTIVE_TAG) {
            r.settling = b.getActivationState() == ISLAND_SLEEPING ? 0 : r.settling;
            continue;
        }
        if (b.getDeactivationTime() >= SETTLE_REST) {
            b.setDeactivationTime(gDeactivationTime);
            b.setActivationState(WANTS_DEACTIVATION);
        }
    }

    m_boundsStale = true;
    for (BodyRec& r : m_bodies)
        if (r.live && r.body && !r.kinematic && (r.wasActive || r.body->isActive()))
            PlaceTriggers(r, SimulatedFrame(r));
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        const BodyRec& r = m_bodies[i];
        if (r.live && r.body && (r.kinematic ? r.moving : r.wasActive || r.body->isActive()))
            Sweep(static_cast<int>(i));
    }
    WriteBack();
    for (BodyRec& r : m_bodies) {
        if (!r.live || !r.body)
            continue;
        if (r.kinematic)
            r.start = r.target;
        else if (r.wasActive || r.body->isActive())
            r.start = SimulatedFrame(r);
        r.force.setZero();
        r.torque.setZero();
    }
    BuildEvents();
    DispatchEvents();
    m_inStep = false;
    if (StopPending())
        Stop(false); // the last collider went during the callbacks; this world is gone now
}

// Velocity of a point on a turning body: v + w x r, with r measured from the centre of mass, which
// is Bullet's body origin. A spin of (0, 0, 2) seen 0.5 along x adds (0, 1, 0). A collider without
// a body stands still.
btVector3 PhysicsWorld::EventVelocityAt(int colliderSlot, const btVector3& point) const
{
    const ColliderRec& rec = m_colliders[static_cast<size_t>(colliderSlot)];
    if (rec.body < 0)
        return btVector3(0, 0, 0);
    const BodyRec& r = m_bodies[static_cast<size_t>(rec.body)];
    if (!r.body)
        return btVector3(0, 0, 0);
    return r.eventV + r.eventW.cross(point - r.body->getWorldTransform().getOrigin());
}

namespace {
// The smaller slot goes into the high half, so the order of the two does not matter: slots 7 and 3
// give the same key as 3 and 7.
uint64_t PairKey(int c0, int c1)
{
    const auto a = static_cast<uint32_t>(std::min(c0, c1));
    const auto b = static_cast<uint32_t>(std::max(c0, c1));
    return (static_cast<uint64_t>(a) << 32) | b;
}
} // namespace

void PhysicsWorld::AddPoint(int c0, int c1, PairKind kind, bool canEnter, const btVector3& point,
                            const btVector3& normalTowardsC0, float separation, float impulse,
                            const btVector3& relV1minusV0)
{
    const uint64_t key = PairKey(c0, c1);
    // The search needs m_active sorted; BuildEvents leaves it so and RemoveActivePairs keeps the
    // order.
    if (std::binary_search(m_active.begin(), m_active.end(), key)) {
        m_touched.push_back(key); // still touching: nothing more to know
        return;
    }
    PointRec p;
    // Points are stored with the lower slot as a. When the caller's order is reversed, the normal
    // and the relative velocity change sign with it, so all points of a pair agree.
    const bool inOrder = c0 < c1;
    p.a = inOrder ? c0 : c1;
    p.b = inOrder ? c1 : c0;
    p.key = key;
    // The running number keeps the points of a pair in order of arrival, since std::sort alone
    // does not.
    p.seq = m_pointSeq++;
    p.kind = kind;
    p.canEnter = canEnter;
    p.point = point;
    p.normal = inOrder ? normalTowardsC0 : -normalTowardsC0;
    p.separation = separation;
    p.impulse = impulse;
    p.relative = inOrder ? relV1minusV0 : -relV1minusV0;
    m_points.push_back(p);
}

void PhysicsWorld::CollectManifolds()
{
    btDispatcher* dispatcher = m_world->getDispatcher();
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound()) {
            // One collider on each side (the usual case): one key for the whole manifold.
            const int c0 = ColliderOf(o0, -1);
            const int c1 = ColliderOf(o1, -1);
            if (c0 >= 0 && c1 >= 0 && std::binary_search(m_active.begin(), m_active.end(), PairKey(c0, c1))) {
                m_touched.push_back(PairKey(c0, c1));
                continue;
            }
        }
        // Points of one pair of parts come in runs. A point of the same parts as the one
        // before it, when that one was passed over or found already touching, is too.
        int lastIndex0 = 0, lastIndex1 = 0;
        bool lastSettled = false;
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (lastSettled && pt.m_index0 == lastIndex0 && pt.m_index1 == lastIndex1)
                continue;
            lastIndex0 = pt.m_index0;
            lastIndex1 = pt.m_index1;
            lastSettled = true;
            const int c0 = ColliderOf(o0, pt.m_index0);
            const int c1 = ColliderOf(o1, pt.m_index1);
            if (c0 < 0 || c1 < 0 || c0 == c1)
                continue;
            const PairKind kind = Classify(ColliderFilter(c0), ColliderFilter(c1));
            if (kind == PairKind::None)
                continue;
            // A pair that already touched needs no point (AddPoint would drop it): the
            // usual case for parts of a compound body resting on something.
            if (const uint64_t key = PairKey(c0, c1); std::binary_search(m_active.begin(), m_active.end(), key)) {
                if (m_touched.empty() || m_touched.back() != key)
                    m_touched.push_back(key);
                continue;
            }
            lastSettled = false;
            const float limit = kind == PairKind::Trigger ? 0.0f : ENTER_DISTANCE;
            const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            const btVector3 rel = EventVelocityAt(c1, point) - EventVelocityAt(c0, point);
            // A point the solver pushed on is a touch even while a gap remains: Bullet
            // stops an approaching body at the surface one step ahead.
            const bool touching = pt.getDistance() <= limit || pt.getAppliedImpulse() > 1e-6f;
            AddPoint(c0, c1, kind, touching, point, pt.m_normalWorldOnB, pt.getDistance(), pt.getAppliedImpulse(), rel);
        }
    }
}

// Finds colliders that lie between the old and new pose of a part and so may not show up in a
// manifold. Hits go through AddPoint like ordinary contacts, so a pair found both ways still gives
// one event.
void PhysicsWorld::Sweep(int bodySlot)
{
    const BodyRec& r = m_bodies[static_cast<size_t>(bodySlot)];
    const btTransform to = r.kinematic ? r.target : SimulatedFrame(r);
    // Each part from where it was to where it is: it may also have moved on its body
    // (a foot on an animated rig).
    auto sweepPart = [&](int s) {
        ColliderRec& rec = m_colliders[static_cast<size_t>(s)];
        if (!rec.shape || !rec.shape->isConvex())
            return;
        const btTransform a = rec.lastWorld;
        const btTransform b = to * rec.local;
        // Moved on before the distance test, so that short moves do not pile up into one long
        // sweep later.
        rec.lastWorld = b;
        const float d = (b.getOrigin() - a.getOrigin()).length();
        // Moves within the shape's own size overlap from one pose to the next.
        if (d <= std::max(rec.minHalf, 1e-4f) || d > MAX_SWEEP_DISTANCE)
            return;
        // Done here and not per body, so a step without fast movers does not pay for it.
        RefreshBounds();
        SweepCallback callback(*this, s, a.getOrigin());
        m_world->convexSweepTest(static_cast<const btConvexShape*>(rec.shape.get()), a, b, callback, 0.0f);
    };
    for (int s : r.solids)
        sweepPart(s);
    for (int s : r.triggers)
        sweepPart(s);
}

void PhysicsWorld::WriteBack()
{
    // m_bodyOrder puts parents first. Writing a parent moves what hangs below it, so a child body
    // has to be written after it to end on its own pose.
    for (int slot : m_bodyOrder) {
        BodyRec& r = m_bodies[static_cast<size_t>(slot)];
        // Kinematic bodies follow their transform and not the other way round, and a dirty body is
        // about to be rebuilt from its transform.
        if (!r.live || !r.body || r.dirty || r.kinematic)
            continue;
        Transform& t = r.rb->transform();
        // A body that slept still goes back to its own pose when a parent carried it off.
        if (!r.wasActive && !r.body->isActive() && t.version() == r.seenVersion)
            continue;
        const btTransform frame = SimulatedFrame(r);
        t.SetPositionAndRotation(ToGlm(frame.getOrigin()), glm::normalize(ToGlm(frame.getRotation())));
        if (!r.body->isActive())
            m_world->updateSingleAabb(r.body.get()); // fell asleep: Bullet will not refresh it
    }
    // What moved here was moved by us: the next sync must not take it for a user's move.
    for (BodyRec& r : m_bodies) {
        if (!r.live || !r.body || r.dirty || r.kinematic)
            continue;
        // Versions are read in a second loop, after the last pose is written, because writing one
        // transform also changes the version of those below it.
        r.seenVersion = r.rb->transform().version();
        for (int s : r.solids)
            m_colliders[static_cast<size_t>(s)].seenVersion = m_colliders[static_cast<size_t>(s)].collider->transform().version();
        for (int s : r.triggers)
            m_colliders[static_cast<size_t>(s)].seenVersion = m_colliders[static_cast<size_t>(s)].collider->transform().version();
    }
}

void PhysicsWorld::BuildEvents()
{
    // Sorting by key puts the points of a pair next to each other, so each run from i to j is one
    // pair.
    std::sort(m_points.begin(), m_points.end(), [](const PointRec& x, const PointRec& y) {
        return x.key != y.key ? x.key < y.key : x.seq < y.seq;
    });
    m_events.clear();
    size_t i = 0;
    while (i < m_points.size()) {
        size_t j = i;
        bool canEnter = false;
        while (j < m_points.size() && m_points[j].key == m_points[i].key) {
            // One point that may enter is enough for the whole pair.
            canEnter = canEnter || m_points[j].canEnter;
            ++j;
        }
        if (canEnter) {
            // Without such a point the pair is not marked as touching, so it can still enter in a
            // later step.
            m_touched.push_back(m_points[i].key);
            const PointRec& first = m_points[i];
            const ColliderRec& ca = m_colliders[static_cast<size_t>(first.a)];
            const ColliderRec& cb = m_colliders[static_cast<size_t>(first.b)];
            PendingEvent ev;
            // Events keep references and not slots, because a callback may remove a collider and
            // its slot may go to another one.
            ev.a = ca.ref;
            ev.b = cb.ref;
            if (ca.body >= 0)
                ev.ra = m_bodies[static_cast<size_t>(ca.body)].ref;
            if (cb.body >= 0)
                ev.rb = m_bodies[static_cast<size_t>(cb.body)].ref;
            ev.trigger = first.kind == PairKind::Trigger;
            bool haveVelocity = false;
            btVector3 impulse(0, 0, 0);
            for (size_t k = i; k < j; ++k) {
                const PointRec& p = m_points[k];
                // Sums over all points of the pair, including those past the contact limit below.
                impulse += p.normal * p.impulse;
                if (!p.canEnter)
                    continue;
                // The first touching point is the earliest one, so this is the speed of the first
                // impact.
                if (!haveVelocity) {
                    ev.relative = ToGlm(p.relative);
                    haveVelocity = true;
                }
                if (ev.count < Collision::MAX_CONTACTS) {
                    const auto c = static_cast<size_t>(ev.count++);
                    ev.points[c] = ToGlm(p.point);
                    ev.normals[c] = ToGlm(p.normal);
                    ev.separations[c] = p.separation;
                }
            }
            ev.impulse = ToGlm(impulse);
            m_events.push_back(ev);
        }
        i = j;
    }
    std::sort(m_touched.begin(), m_touched.end());
    m_touched.erase(std::unique(m_touched.begin(), m_touched.end()), m_touched.end());
    // m_active now holds exactly the pairs touched in this step. A pair that touches in steps 1
    // and 2, parts in 3 and meets again in 4 gets an event in 1 and in 4.
    m_active.swap(m_touched);
    m_touched.clear();
}

// Needed when a slot is freed or a collider turns into a trigger or back: an old key would make
// the pair look as if it touched already and swallow its enter event.
void PhysicsWorld::RemoveActivePairs(int colliderSlot)
{
    const auto s = static_cast<uint32_t>(colliderSlot);
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [s](uint64_t key) {
                                      return static_cast<uint32_t>(key >> 32) == s ||
                                             static_cast<uint32_t>(key & 0xffffffffu) == s;
                                  }),
                   m_active.end());
}

void PhysicsWorld::DispatchEvents()
{
    // Callbacks may destroy or switch off anything: every step below goes through handles.
    auto deliver = [this](const PendingEvent& ev, bool sideA) {
        Collider* self = (sideA ? ev.a : ev.b).Get();
        const Ref<Collider>& otherRef = sideA ? ev.b : ev.a;
        Collider* other = otherRef.Get();
        // A negative slot means that an earlier callback unregistered the collider.
        if (!self || !other || self->m_slot < 0 || other->m_slot < 0)
            return;
        GameObject& go = self->gameObject();
        if (!go.activeInHierarchy())
            return;
        m_receivers.clear();
        // Handles are gathered before the first call, since a callback may add or remove
        // components while the list would be walked.
        for (size_t i = 1; i < go.components().size(); ++i)
            m_receivers.push_back(go.components()[i]->GetHandle());
        // When the collider sits on a child object, the components of its body's object are told
        // too. The comparison keeps an object that holds both from being told twice.
        if (Rigidbody* body = (sideA ? ev.ra : ev.rb).Get(); body && &body->gameObject() != &go) {
            const GameObject& bodyObject = body->gameObject();
            for (size_t i = 1; i < bodyObject.components().size(); ++i)
                m_receivers.push_back(bodyObject.components()[i]->GetHandle());
        }
        Collision collision;
        if (!ev.trigger) {
            collision.collider = otherRef;
            collision.rigidbody = sideA ? ev.rb : ev.ra;
            // Stored values are seen from side A: the normal points to A and the velocity is B
            // minus A. Side B gets them reversed.
            collision.relativeVelocity = sideA ? ev.relative : -ev.relative;
            collision.impulse = sideA ? ev.impulse : -ev.impulse;
            collision.contactCount = ev.count;
            for (int k = 0; k < ev.count; ++k) {
                ContactPoint& cp = collision.contacts[static_cast<size_t>(k)];
                cp.point = ev.points[static_cast<size_t>(k)];
                cp.normal = sideA ? ev.normals[static_cast<size_t>(k)] : -ev.normals[static_cast<size_t>(k)];
                cp.separation = ev.separations[static_cast<size_t>(k)];
                cp.thisCollider = self;
                cp.otherCollider = other;
            }
        }
        // A receiver may destroy the next one, or the other side: resolve each handle
        // just before its call.
        for (size_t i = 0; i < m_receivers.size(); ++i) {
            auto* receiver = static_cast<Component*>(Object::Resolve(m_receivers[i]));
            Collider* otherNow = otherRef.Get();
            // With the other side gone there is nothing left to report to anyone; a missing
            // receiver is merely skipped.
            if (!otherNow)
                return;
            if (!receiver)
                continue;
            if (ev.trigger)
                receiver->OnTriggerEnter(*otherNow);
            else
                receiver->OnCollisionEnter(collision);
        }
    };
    for (size_t i = 0; i < m_events.size(); ++i) {
        // Copied, so the event does not depend on the list while user code runs.
        const PendingEvent ev = m_events[i];
        deliver(ev, true);
        deliver(ev, false);
    }
    m_events.clear();
}

} // namespace eng
