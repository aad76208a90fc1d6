// The physics world: registration of colliders and bodies, shapes, and keeping Bullet
// in step with the transforms (the fixed step itself is in PhysicsStep.cpp).
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeDef.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Constant-initialised, so it outlives the engine's World: components destroyed at
// process exit can still unregister.
std::unique_ptr<PhysicsWorld> g_world;
// Set when Stop is called during a step and read at the end of Step, which then does the stopping.
bool g_stopPending = false;

// Links the engine's fixed step to the world. Without a world the step does nothing, so the system
// may stay registered after a stop from inside a step.
class PhysicsSystem final : public EngineSystem {
public:
    void FixedStep(float dt) override
    {
        if (PhysicsWorld* w = PhysicsWorld::Get())
            w->Step(dt);
    }
};
// A static object, because the engine is given its address and not a copy.
PhysicsSystem g_system;

// Compound children of one body may sit on different layers: the broadphase only sees
// whole objects, so the last word per child pair is said here.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1)
{
    // Shapes carry their collider slot as user index. If either side has none, the pair is let
    // through and the narrow phase decides.
    PhysicsWorld* w = PhysicsWorld::Get();
    const int c0 = s0->getUserIndex();
    const int c1 = s1->getUserIndex();
    if (!w || c0 < 0 || c1 < 0)
        return true;
    return PhysicsWorld::Classify(w->ColliderFilter(c0), w->ColliderFilter(c1)) != PhysicsWorld::PairKind::None;
}

// Equal within 1e-5 in position (the test is on the square) and nearly equal in rotation. The
// outer fabs pair makes a quaternion and its negative count as equal.
bool Near(const btTransform& a, const btTransform& b)
{
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f)
        return false;
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-7f;
}

bool Near(const glm::vec3& a, const glm::vec3& b)
{
    const glm::vec3 d = glm::abs(a - b);
    const glm::vec3 m = glm::max(glm::abs(a), glm::abs(b));
    return d.x <= 1e-6f * std::max(1.0f, m.x) && d.y <= 1e-6f * std::max(1.0f, m.y) &&
           d.z <= 1e-6f * std::max(1.0f, m.z);
}

// A transform without a parent has depth 0. SortBodies uses this to put parents before children.
int Depth(const Transform& t)
{
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++d;
    return d;
}

// The smallest half extent or radius of a primitive shape, so that a zero size or scale still
// gives a valid shape.
constexpr float MIN_EXTENT = 1e-4f;

} // namespace

// A local static is built on first use, so other static objects may ask for it in any order.
PhysicsConfig& Config()
{
    static PhysicsConfig config;
    return config;
}

// ---- overlap filter ----

class PhysicsWorld::Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(const PhysicsWorld& w) : m_world(w) {}
    // Pairs refused here never reach the narrow phase. A body answers with the merged filter of
    // its parts, so some pairs pass that ChildPairAllowed or CollectManifolds turn down later.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return Classify(m_world.ObjectFilter(*o0), m_world.ObjectFilter(*o1)) != PairKind::None;
    }

private:
    const PhysicsWorld& m_world;
};

// The one place that decides whether two sides meet and how. It gives the same answer in either
// order, and the broadphase, the child pairs, the sweeps and the manifolds all rely on it.
PhysicsWorld::PairKind PhysicsWorld::Classify(const FilterData& a, const FilterData& b)
{
    if (a.body >= 0 && a.body == b.body)
        return PairKind::None; // parts of one body never touch each other
    // Both sides have to accept the other's layer; one refusal is enough to keep them apart.
    if (!(a.layers & b.collides) || !(b.layers & a.collides))
        return PairKind::None;
    // A trigger needs a body on at least one side. Two colliders without bodies, such as a fixed
    // trigger and a wall, do not report each other.
    if (a.trigger || b.trigger)
        return a.body >= 0 || b.body >= 0 ? PairKind::Trigger : PairKind::None;
    // Solids need a dynamic body on at least one side: kinematic against static or kinematic
    // against kinematic gives nothing.
    return a.dynamic || b.dynamic ? PairKind::Collision : PairKind::None;
}

// Layer 5 becomes the bit 32. UpdateCollider clamps the layer to 0..31, which keeps both the shift
// and the table lookup in range.
PhysicsWorld::FilterData PhysicsWorld::ColliderFilter(int slot) const
{
    const ColliderRec& rec = m_colliders[static_cast<size_t>(slot)];
    FilterData f;
    f.layers = 1u << rec.layer;
    f.collides = Config().collides[static_cast<size_t>(rec.layer)];
    f.body = rec.body;
    f.trigger = rec.trigger;
    f.dynamic = rec.body >= 0 && !m_bodies[static_cast<size_t>(rec.body)].kinematic;
    return f;
}

// The second user index tells what the first one means: a collider slot or a body slot.
PhysicsWorld::FilterData PhysicsWorld::ObjectFilter(const btCollisionObject& o) const
{
    const int index = o.getUserIndex();
    if (o.getUserIndex2() == KIND_COLLIDER)
        return ColliderFilter(index);
    FilterData f;
    if (o.getUserIndex2() == KIND_BODY) {
        const BodyRec& r = m_bodies[static_cast<size_t>(index)];
        // Merged over the solids by UpdateBodyFilter, so this is the widest answer and not that of
        // a single part.
        f.layers = r.layers;
        f.collides = r.collides;
        f.body = index;
        f.dynamic = !r.kinematic;
    }
    return f;
}

// Maps a Bullet object, and the child of a compound, back to a collider slot. -1 means that no
// collider can be named, and callers have to test for it before they index m_colliders.
int PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const
{
    if (!o)
        return -1;
    if (o->getUserIndex2() == KIND_COLLIDER)
        return o->getUserIndex();
    if (o->getUserIndex2() != KIND_BODY)
        return -1;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape->isCompound())
        return shape->getUserIndex(); // a body of one collider uses its shape directly
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // Covers the -1 that callers pass when Bullet gave them no child.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return -1;
    return compound->getChildShape(childIndex)->getUserIndex();
}

// ---- lifetime ----

PhysicsWorld* PhysicsWorld::Get() { return g_world.get(); }

PhysicsWorld& PhysicsWorld::Ensure()
{
    if (!g_world) {
        // Settings have to be in place before the world is built, because its constructor reads
        // the gravity. Settings already touched by code are not loaded over.
        if (!Config().settingsTouched)
            Physics::LoadSettings();
        g_world = std::make_unique<PhysicsWorld>();
        g_stopPending = false;
        Engine::AddSystem(&g_system);
    }
    return *g_world;
}

void PhysicsWorld::Stop(bool unregister)
{
    if (!g_world)
        return;
    // Step is still using the members, so the stop is noted and carried out when the step ends.
    if (g_world->m_inStep) {
        g_stopPending = true;
        return;
    }
    // Colliders and bodies outlive the world. With their slots at -1 they no longer point into it
    // and can register again with the next one.
    for (ColliderRec& rec : g_world->m_colliders)
        if (rec.collider)
            rec.collider->m_slot = -1;
    for (BodyRec& r : g_world->m_bodies)
        if (r.rb)
            r.rb->m_slot = -1;
    // After this every reference into the world is dead, also for a caller further up that is one
    // of its own methods.
    g_world.reset();
    g_stopPending = false;
    if (unregister)
        Engine::RemoveSystem(&g_system);
}

PhysicsWorld::PhysicsWorld()
{
    // Pools sized for a level (tens of touching pairs), not Bullet's 4096 of each: a world
    // is made for every scene and its pools are cleared when made. Past the pools Bullet
    // takes memory from the heap; nothing else changes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = POOL_SIZE;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = POOL_SIZE;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // Several contact points per pair at once: flat-on-flat stacks (a cap on a bottle)
    // rest instead of rocking on a single point.
    m_config->setConvexConvexMultipointIterations(3, 3);
    m_config->setPlaneConvexMultipointIterations(3, 3);
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                         m_config.get());
    m_world->setGravity(ToBt(Config().gravity));
    // Solver iterations as other engines default them; bottles stack fine with six.
    m_world->getSolverInfo().m_numIterations = 6;
    // Static and sleeping objects keep their bounds until we move them ourselves.
    m_world->setForceUpdateAllAabbs(false);
    m_filter = std::make_unique<Filter>(*this);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    // Resting bottles should stop costing time soon, as players of other engines expect.
    gDeactivationTime = 0.5f;
}

PhysicsWorld::~PhysicsWorld()
{
    // Bullet objects go before the world that holds them.
    for (BodyRec& r : m_bodies)
        if (r.body && r.inWorld)
            m_world->removeRigidBody(r.body.get());
    for (ColliderRec& rec : m_colliders)
        if (rec.object)
            m_world->removeCollisionObject(rec.object.get());
    // The records own shapes and bodies, so they are cleared after everything has left the world.
    // The world itself goes next, before the solver, broadphase and dispatcher it points to.
    m_colliders.clear();
    m_bodies.clear();
    m_world.reset();
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
}

// The first free slot is used again, so slot numbers stay small but may come back for another
// collider. Growing the vector can move the records, so references into it must be taken after
// this call.
int PhysicsWorld::NewColliderSlot()
{
    for (size_t i = 0; i < m_colliders.size(); ++i)
        if (!m_colliders[i].live)
            return static_cast<int>(i);
    m_colliders.emplace_back();
    return static_cast<int>(m_colliders.size() - 1);
}

// Same scheme for bodies: lowest free slot first, and references are to be taken afterwards.
int PhysicsWorld::NewBodySlot()
{
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (!m_bodies[i].live)
            return static_cast<int>(i);
    m_bodies.emplace_back();
    return static_cast<int>(m_bodies.size() - 1);
}

// Colliders and bodies share one count. When the last one goes the world may be destroyed, so
// callers do this as their final act.
void PhysicsWorld::CountDown(bool allowStop)
{
    --m_registered;
    if (m_registered <= 0 && allowStop)
        Stop();
}

bool PhysicsWorld::StopPending() { return g_stopPending; }

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c)
{
    // A slot of 0 or more means already registered, so a second call changes nothing.
    if (c.m_slot >= 0)
        return;
    const int slot = NewColliderSlot();
    ColliderRec& rec = m_colliders[static_cast<size_t>(slot)];
    // Clears whatever the slot's last user left. No Bullet object is made here; that waits for
    // Sync.
    rec = ColliderRec{};
    rec.live = true;
    rec.collider = &c;
    rec.ref = &c;
    c.m_slot = slot;
    ++m_registered;
}

void PhysicsWorld::RemoveCollider(Collider& c, bool allowStop)
{
    const int slot = c.m_slot;
    if (slot < 0 || slot >= static_cast<int>(m_colliders.size()))
        return;
    // The order matters: Detach still needs the record's shape and object, and the touching pairs
    // have to go before the slot can be given to another collider.
    Detach(slot);
    RemoveActivePairs(slot);
    m_colliders[static_cast<size_t>(slot)] = ColliderRec{};
    c.m_slot = -1;
    CountDown(allowStop);
}

void PhysicsWorld::ColliderShapeChanged(Collider& c)
{
    // Only marked, so several changes between two syncs cost one rebuild.
    if (c.m_slot >= 0)
        m_colliders[static_cast<size_t>(c.m_slot)].shapeDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody& rb)
{
    if (rb.m_slot >= 0)
        return;
    const int slot = NewBodySlot();
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    r = BodyRec{};
    r.live = true;
    r.rb = &rb;
    r.ref = &rb;
    // Copied now so that filters know the kind of the body before RebuildBody has made it.
    r.kinematic = rb.m_isKinematic;
    rb.m_slot = slot;
    m_resolveAll = true; // colliders below may now belong to this body
    m_orderDirty = true;
    ++m_registered;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool allowStop)
{
    const int slot = rb.m_slot;
    if (slot < 0 || slot >= static_cast<int>(m_bodies.size()))
        return;
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    std::vector<int> parts = r.solids;
    parts.insert(parts.end(), r.triggers.begin(), r.triggers.end());
    for (int s : parts)
        Detach(s); // they find their new owner at the next sync
    if (r.body && r.inWorld) {
        WakeTouching(*r.body);
        m_world->removeRigidBody(r.body.get());
    }
    m_bodies[static_cast<size_t>(slot)] = BodyRec{};
    rb.m_slot = -1;
    rb.m_velocity = glm::vec3(0.0f);
    rb.m_angularVelocity = glm::vec3(0.0f);
    m_resolveAll = true;
    m_orderDirty = true;
    CountDown(allowStop);
}

// Starts at the collider's own object and climbs, so the nearest registered body wins. One that is
// not registered is passed over and the search goes on above it.
Rigidbody* PhysicsWorld::FindAttachedBody(const Collider& c)
{
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->m_slot >= 0)
            return rb;
    return nullptr;
}

int PhysicsWorld::ResolveBody(const Collider& c) const
{
    const Rigidbody* rb = FindAttachedBody(c);
    return rb ? rb->m_slot : -1;
}

// ---- frames and shapes ----

btTransform PhysicsWorld::BodyFrame(const BodyRec& r) const
{
    // Scale is left out on purpose: a rigid frame has none, and BuildShape puts it into the
    // shapes.
    const Transform& t = r.rb->transform();
    return ToBt(t.position(), t.rotation());
}

// Bullet keeps the pose of the centre of mass, world = frame * com, so frame = world * com
// inverse. With com 0.5 up, no rotation and a Bullet height of 2, the transform belongs at 1.5.
btTransform PhysicsWorld::SimulatedFrame(const BodyRec& r) const { return r.body->getWorldTransform() * r.com.inverse(); }

// The centre goes through the full transform, so scale moves it; the rotation has no scale in it.
btTransform PhysicsWorld::ColliderPose(const Collider& c, const ShapeDef& spec) const
{
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(spec.center), t.rotation());
}

// Makes the shape at its final scale and fills in minHalf and volume. False means no shape was
// made, and the rest of the code then treats rec.shape as null. The old shape is freed at once, so
// the collider has to be detached first.
bool PhysicsWorld::BuildShape(ColliderRec& rec, int slot, const ShapeDef& spec, const glm::vec3& signedScale)
{
    rec.shape.reset();
    rec.minHalf = 0.0f;
    rec.volume = 0.0f;
    // Primitives look the same when mirrored, so the sign of the scale is dropped for them. The
    // hull keeps it, or a mirrored mesh would collide the wrong way round.
    const glm::vec3 s = glm::abs(signedScale);
    const int axis = std::clamp(spec.direction, 0, 2);
    const float axisScale = s[axis];
    // A round shape cannot be stretched on one side, so the larger of the two cross scales is
    // used. With scale (1, 2, 3) along y the length scales by 2 and the radius by 3.
    const float radialScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    switch (spec.kind) {
    case ShapeDef::Kind::Box: {
        const glm::vec3 half = glm::max(glm::abs(spec.size) * s * 0.5f, glm::vec3(MIN_EXTENT));
        rec.shape = std::make_unique<btBoxShape>(ToBt(half));
        // Half the thinnest extent. Substeps, sweeps and continuous collision all use it to judge
        // what counts as a fast move.
        rec.minHalf = std::min({half.x, half.y, half.z});
        rec.volume = 8.0f * half.x * half.y * half.z;
        break;
    }
    case ShapeDef::Kind::Sphere: {
        // A sphere stays a sphere under uneven scale and takes the largest one.
        const float r = std::max(std::fabs(spec.radius) * std::max({s.x, s.y, s.z}), MIN_EXTENT);
        rec.shape = std::make_unique<btSphereShape>(r);
        rec.minHalf = r;
        rec.volume = 4.0f / 3.0f * PI * r * r * r;
        break;
    }
    case ShapeDef::Kind::Capsule: {
        const float r = std::max(std::fabs(spec.radius) * radialScale, MIN_EXTENT);
        // The height counts both round ends, while Bullet wants the straight part between them:
        // height 2 with radius 0.5 leaves 1. A height below the diameter leaves 0, a sphere.
        const float straight = std::max(std::fabs(spec.height) * axisScale - 2.0f * r, 0.0f);
        if (axis == 0)
            rec.shape = std::make_unique<btCapsuleShapeX>(r, straight);
        else if (axis == 1)
            rec.shape = std::make_unique<btCapsuleShape>(r, straight);
        else
            rec.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
        rec.minHalf = r;
        rec.volume = PI * r * r * straight + 4.0f / 3.0f * PI * r * r * r;
        break;
    }
    case ShapeDef::Kind::Cylinder: {
        const float r = std::max(std::fabs(spec.radius) * radialScale, MIN_EXTENT);
        // Half the height, as Bullet takes half extents; unlike the capsule there are no ends to
        // subtract.
        const float hh = std::max(std::fabs(spec.height) * axisScale * 0.5f, MIN_EXTENT);
        if (axis == 0)
            rec.shape = std::make_unique<btCylinderShapeX>(btVector3(hh, r, r));
        else if (axis == 1)
            rec.shape = std::make_unique<btCylinderShape>(btVector3(r, hh, r));
        else
            rec.shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, hh));
        rec.minHalf = std::min(r, hh);
        rec.volume = PI * r * r * 2.0f * hh;
        break;
    }
    case ShapeDef::Kind::ConvexHull: {
        // Fewer than four points cannot enclose a volume.
        if (!spec.points || spec.points->size() < 4)
            break;
        glm::vec3 lo(INFINITY_F), hi(-INFINITY_F);
        for (const glm::vec3& p : *spec.points) {
            lo = glm::min(lo, p * signedScale);
            hi = glm::max(hi, p * signedScale);
        }
        const glm::vec3 half = (hi - lo) * 0.5f;
        // Written as a negated test so that NaN bounds are refused too.
        if (!(std::min({half.x, half.y, half.z}) > MIN_EXTENT * 0.5f))
            break; // flat or empty: no volume to collide with
        auto hull = std::make_unique<btConvexHullShape>();
        // The false puts off the bounds until all points are in; recalcLocalAabb then does it
        // once.
        for (const glm::vec3& p : *spec.points)
            hull->addPoint(ToBt(p * signedScale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        rec.minHalf = std::min({half.x, half.y, half.z});
        // Bullet grows hulls by their margin: keep it small against the shape.
        hull->setMargin(std::min(0.004f, 0.1f * rec.minHalf));
        // An estimate: half of the bounding box. It serves as the weight when RebuildBody shares
        // out mass, so it needs to be plausible and not exact.
        rec.volume = 8.0f * half.x * half.y * half.z * 0.5f;
        rec.shape = std::move(hull);
        break;
    }
    }
    if (!rec.shape)
        return false;
    // The way back from a Bullet shape to its collider, used by ColliderOf and ChildPairAllowed.
    rec.shape->setUserIndex(slot);
    return true;
}

// ---- attaching colliders ----

void PhysicsWorld::AddObject(ColliderRec& rec, int slot, const btTransform& pose)
{
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(rec.shape.get());
    o->setUserIndex(slot);
    o->setUserIndex2(KIND_COLLIDER);
    // On a body the object is moved by PlaceTriggers, so Bullet has to see it as kinematic;
    // without a body it is static.
    int flags = rec.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (rec.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    o->setFriction(0.6f);
    // All group and mask bits are set, so Bullet's own test lets everything pass and the Filter
    // callback decides.
    m_world->addCollisionObject(o.get(), -1, -1);
    int state = ISLAND_SLEEPING;
    if (rec.body >= 0) {
        // The object takes over the activity of its body: a kinematic one is kept awake, a
        // sleeping one lets its trigger sleep.
        const BodyRec& r = m_bodies[static_cast<size_t>(rec.body)];
        if (r.kinematic)
            state = DISABLE_DEACTIVATION;
        else if (!r.body || r.body->isActive())
            state = ACTIVE_TAG;
    }
    // Forced, because the plain setter does not leave states such as DISABLE_DEACTIVATION.
    o->forceActivationState(state);
    // The record owns the object and Bullet holds a bare pointer, so Detach has to take it out of
    // the world before it is freed.
    rec.object = std::move(o);
}

void PhysicsWorld::Attach(int slot, int body, const ShapeDef& spec)
{
    ColliderRec& rec = m_colliders[static_cast<size_t>(slot)];
    rec.body = body;
    // Also set when there is no shape, so that Sync does not try again at every call.
    rec.attached = true;
    if (!rec.shape)
        return;
    const btTransform pose = ColliderPose(*rec.collider, spec);
    if (body < 0) {
        AddObject(rec, slot, pose);
        return;
    }
    BodyRec& r = m_bodies[static_cast<size_t>(body)];
    // The pose relative to the body, which stays the same while body and collider move as one.
    rec.local = BodyFrame(r).inverse() * pose;
    rec.lastWorld = pose;
    // A trigger gets an object of its own. A solid becomes part of the body's shape and changes
    // its mass, so the body is marked for RebuildBody.
    if (rec.trigger) {
        r.triggers.push_back(slot);
        AddObject(rec, slot, pose);
    } else {
        r.solids.push_back(slot);
        r.dirty = true;
    }
}

void PhysicsWorld::WakeTouching(const btCollisionObject& o)
{
    // Bullet wakes nothing when a solid leaves or changes: a body asleep on it would stay
    // in the air.
    if (!o.hasContactResponse())
        return;
    btDispatcher* dispatcher = m_world->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &o ? m->getBody1() : m->getBody1() == &o ? m->getBody0() : nullptr;
        if (other && m->getNumContacts() > 0 && !other->isStaticOrKinematicObject())
            other->activate(true);
    }
}

void PhysicsWorld::Detach(int slot)
{
    ColliderRec& rec = m_colliders[static_cast<size_t>(slot)];
    if (rec.object) {
        WakeTouching(*rec.object);
        m_world->removeCollisionObject(rec.object.get());
        rec.object.reset();
    }
    if (rec.body >= 0) {
        BodyRec& r = m_bodies[static_cast<size_t>(rec.body)];
        if (r.body && r.inWorld && rec.shape && !rec.trigger)
            WakeTouching(*r.body);
        if (r.body && r.body->getCollisionShape() == rec.shape.get()) {
            // The body's only shape goes: out of the world until it is rebuilt.
            if (r.inWorld)
                m_world->removeRigidBody(r.body.get());
            r.inWorld = false;
            r.body->setCollisionShape(r.compound.get());
        } else if (rec.inCompound && r.compound) {
            r.compound->removeChildShape(rec.shape.get());
        }
        rec.inCompound = false;
        auto drop = [slot](std::vector<int>& list) {
            const auto it = std::find(list.begin(), list.end(), slot);
            if (it == list.end())
                return false;
            list.erase(it);
            return true;
        };
        if (drop(r.solids))
            r.dirty = true;
        drop(r.triggers);
    }
    rec.body = -1;
    rec.attached = false;
}

// Bullet asks the filter when a pair first forms, so an object is taken out and put back to have
// its pairs judged again. The activation state is carried over, since adding can change it.
void PhysicsWorld::ReaddObject(btCollisionObject& o)
{
    const int state = o.getActivationState();
    m_world->removeCollisionObject(&o);
    m_world->addCollisionObject(&o, -1, -1);
    o.forceActivationState(state);
}

// The same for a body. One that is not in the world is left out, as RebuildBody will add it.
void PhysicsWorld::ReaddBody(BodyRec& r)
{
    if (!r.body || !r.inWorld)
        return;
    const int state = r.body->getActivationState();
    m_world->removeRigidBody(r.body.get());
    m_world->addRigidBody(r.body.get(), -1, -1);
    r.body->forceActivationState(state);
}

// Does the least that brings one collider up to date: a full detach and attach when shape, owner
// or trigger flag changed, a new filter when the layer changed, and otherwise just a new pose.
void PhysicsWorld::UpdateCollider(int slot)
{
    ColliderRec& rec = m_colliders[static_cast<size_t>(slot)];
    Collider& c = *rec.collider;
    const Transform& t = c.transform();
    const uint32_t version = t.version();
    const int layer = std::clamp(c.gameObject().layer(), 0, 31);
    const bool trigger = c.isTrigger();
    const bool moved = rec.fresh || version != rec.seenVersion;
    // The climb through the parents is made only when the answer may have changed; otherwise the
    // known body is kept.
    const int body = moved || m_resolveAll || !rec.attached ? ResolveBody(c) : rec.body;
    ShapeDef spec;
    c.DescribeShape(spec);
    bool rebuild = rec.shapeDirty || rec.fresh;
    glm::vec3 scale = rec.scale;
    if (moved) {
        scale = t.lossyScale();
        // Compared with a tolerance, so that rounding in a turning hierarchy does not rebuild the
        // shape each time.
        rebuild = rebuild || !Near(scale, rec.scale);
    }
    rec.seenVersion = version;
    rec.fresh = false;
    if (rebuild || body != rec.body || trigger != rec.trigger || !rec.attached) {
        if (trigger != rec.trigger && rec.attached)
            RemoveActivePairs(slot); // a solid turned trigger (or back) meets its neighbours anew
        // Has to come before BuildShape, which frees the old shape while Bullet would still be
        // using it.
        Detach(slot);
        if (rebuild) {
            // Just hulls are named, because the other kinds are raised to MIN_EXTENT and so get a
            // shape at any size.
            if (!BuildShape(rec, slot, spec, scale) && spec.kind == ShapeDef::Kind::ConvexHull)
                Log::Warning("MeshCollider on '" + c.gameObject().Path() +
                             "' has no volume (it needs at least four points that span space); it takes no part in physics");
            rec.scale = scale;
            rec.shapeDirty = false;
        }
        rec.trigger = trigger;
        rec.layer = layer;
        Attach(slot, body, spec);
        return;
    }
    if (layer != rec.layer) {
        rec.layer = layer;
        if (rec.object)
            ReaddObject(*rec.object);
        else if (rec.body >= 0) {
            BodyRec& r = m_bodies[static_cast<size_t>(rec.body)];
            // The body's layers are merged from its solids, so they are gathered again before the
            // body is put back.
            UpdateBodyFilter(r);
            ReaddBody(r);
        }
    }
    if (!moved || !rec.shape)
        return;
    const btTransform pose = ColliderPose(c, spec);
    if (rec.body < 0) {
        // A collider without a body is moved directly. Its bounds are updated by hand because
        // Bullet does not refresh those of static objects here.
        rec.object->setWorldTransform(pose);
        rec.object->setInterpolationWorldTransform(pose);
        m_world->updateSingleAabb(rec.object.get());
        return;
    }
    BodyRec& r = m_bodies[static_cast<size_t>(rec.body)];
    const btTransform local = BodyFrame(r).inverse() * pose;
    // When the body carried the collider along, the local pose is unchanged and SyncBodies has
    // already done the work.
    if (Near(local, rec.local))
        return;
    rec.local = local;
    if (r.kinematic)
        r.partsMoved = true;
    if (rec.trigger || r.dirty)
        return; // triggers are placed with the body; a dirty body rebuilds anyway
    // A part that moves on a dynamic body shifts the mass, so the body is rebuilt.
    if (!r.kinematic || !r.body) {
        r.dirty = true;
        return;
    }
    // Animated parts of a kinematic body: move the part, there is no mass to recompute.
    if (r.body->getCollisionShape() == rec.shape.get()) {
        // With a single collider the shape is its own centre of mass, so the new local pose
        // becomes com and the body is placed again from it.
        r.com = local;
        r.body->setWorldTransform(BodyFrame(r) * r.com);
    } else {
        // Compound children are stored relative to the centre of mass, hence com inverse * local.
        // The centre itself stays where it was.
        for (int i = 0; i < r.compound->getNumChildShapes(); ++i)
            if (r.compound->getChildShape(i) == rec.shape.get())
                r.compound->updateChildTransform(i, r.com.inverse() * local, true);
    }
    if (r.inWorld)
        m_world->updateSingleAabb(r.body.get());
}

// ---- bodies ----

float PhysicsWorld::SimMass(const Rigidbody& rb) const
{
    // The negated test also catches NaN, zero and negative masses; Bullet would take a mass of 0
    // as static.
    const float m = rb.m_mass;
    if (!(m > 1e-7f))
        return 1e-7f;
    // Beyond ~1e7 single-precision contact impulses lose the floor and heavy bodies
    // sink through static colliders; 1e6 already makes a body immovable by any kick.
    return std::min(m, 1e6f);
}

// One factor for each world axis, 0 for frozen and 1 for free. Velocities are multiplied by it to
// drop the frozen parts.
btVector3 PhysicsWorld::LinearFactor(const Rigidbody& rb) const
{
    const RigidbodyConstraints c = rb.m_constraints;
    return btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

// The same for rotation: a mask of 80 (16 + 64) freezes x and z and gives (0, 1, 0).
btVector3 PhysicsWorld::AngularFactor(const Rigidbody& rb) const
{
    const RigidbodyConstraints c = rb.m_constraints;
    return btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

// Joins the layers of all solids: layers 2 and 5 give 4 | 32 = 36. A body without a shape ends
// with 0 and so meets nothing.
void PhysicsWorld::UpdateBodyFilter(BodyRec& r)
{
    r.layers = 0;
    r.collides = 0;
    for (int s : r.solids) {
        const ColliderRec& rec = m_colliders[static_cast<size_t>(s)];
        if (!rec.shape)
            continue;
        r.layers |= 1u << rec.layer;
        r.collides |= Config().collides[static_cast<size_t>(rec.layer)];
    }
}

// Sets everything that depends on whether the body is kinematic, using unitInertia and the solids'
// sizes. Both callers have the body outside the world at this point and add it afterwards, because
// Bullet sorts a body by kind when it is added.
void PhysicsWorld::ApplyBodyKind(BodyRec& r)
{
    btRigidBody& b = *r.body;
    const Rigidbody& rb = *r.rb;
    const float m = SimMass(rb);
    if (r.kinematic)
        b.setMassProps(0.0f, btVector3(0, 0, 0));
    else
        b.setMassProps(m, r.unitInertia * m);
    // Read after setMassProps, which sets or clears the static flag itself.
    int flags = b.getCollisionFlags();
    flags = r.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    b.setCollisionFlags(flags);
    b.setLinearFactor(LinearFactor(rb));
    b.setAngularFactor(AngularFactor(rb));
    b.updateInertiaTensor();
    b.setDamping(0.0f, 0.0f); // drag is applied by the step, the way the game expects it
    // Sleep below a mass-normalised kinetic energy of 0.005 (what players of other
    // engines are used to): 0.1 m/s, and an angular speed that depends on the size.
    const float unit = std::max({r.unitInertia.x(), r.unitInertia.y(), r.unitInertia.z(), 1e-6f});
    // A unit inertia of 0.01 gives sqrt(1) = 1 rad/s and one of 1 gives 0.1. The clamp keeps tiny
    // bodies at 2 rad/s and large ones at 0.1.
    b.setSleepingThresholds(0.1f, std::clamp(std::sqrt(0.01f / unit), 0.1f, 2.0f));
    // Without this flag Bullet would give the body the world's gravity when it is added, and
    // m_useGravity would have no effect.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(rb.m_useGravity && !r.kinematic ? ToBt(Config().gravity) : btVector3(0, 0, 0));
    float minHalf = INFINITY_F;
    for (int s : r.solids)
        if (m_colliders[static_cast<size_t>(s)].shape)
            minHalf = std::min(minHalf, m_colliders[static_cast<size_t>(s)].minHalf);
    // Continuous collision starts when a body moves more than its half thickness in one step. The
    // swept sphere is a little smaller than the shape, so that it stays inside it. A threshold of
    // 0 turns this off.
    if (minHalf != INFINITY_F && !r.kinematic) {
        b.setCcdMotionThreshold(minHalf);
        b.setCcdSweptSphereRadius(minHalf * 0.9f);
    } else {
        b.setCcdMotionThreshold(0.0f);
    }
}

void PhysicsWorld::RebuildBody(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    Rigidbody& rb = *r.rb;
    const bool hadBody = r.body != nullptr;
    btVector3 v = ToBt(rb.m_velocity);
    btVector3 w = ToBt(rb.m_angularVelocity);
    if (hadBody) {
        v = r.body->getLinearVelocity();
        w = r.body->getAngularVelocity();
        if (r.inWorld)
            m_world->removeRigidBody(r.body.get());
        r.inWorld = false;
    }
    const btTransform frame = BodyFrame(r);
    if (!r.compound)
        r.compound = std::make_unique<btCompoundShape>(false);
    while (r.compound->getNumChildShapes() > 0)
        r.compound->removeChildShapeByIndex(r.compound->getNumChildShapes() - 1);

    // Children in the body frame, masses shared by volume (uniform density).
    std::vector<int> parts;
    for (int s : r.solids) {
        ColliderRec& rec = m_colliders[static_cast<size_t>(s)];
        rec.inCompound = false;
        if (!rec.shape)
            continue;
        ShapeDef spec;
        rec.collider->DescribeShape(spec);
        rec.local = frame.inverse() * ColliderPose(*rec.collider, spec);
        rec.inCompound = true;
        parts.push_back(s);
    }
    const float m = SimMass(rb);
    btTransform com = btTransform::getIdentity();
    btVector3 inertia(m / 6.0f, m / 6.0f, m / 6.0f); // a unit cube when there is no shape
    btCollisionShape* shape = r.compound.get();
    if (parts.size() == 1) {
        // One collider: Bullet simulates its shape directly (continuous collision
        // detection works for plain convex shapes only), centred on the shape.
        ColliderRec& rec = m_colliders[static_cast<size_t>(parts[0])];
        com = rec.local;
        rec.shape->calculateLocalInertia(m, inertia);
        shape = rec.shape.get();
    } else if (!parts.empty()) {
        std::vector<btScalar> masses;
        float totalVolume = 0.0f;
        for (int s : parts) {
            const ColliderRec& rec = m_colliders[static_cast<size_t>(s)];
            r.compound->addChildShape(rec.local, rec.shape.get());
            masses.push_back(std::max(rec.volume, 1e-12f));
            totalVolume += masses.back();
        }
        for (btScalar& part : masses)
            part = m * part / totalVolume;
        r.compound->calculatePrincipalAxisTransform(masses.data(), com, inertia);
        const btTransform toCom = com.inverse();
        for (int i = 0; i < r.compound->getNumChildShapes(); ++i)
            r.compound->updateChildTransform(i, toCom * r.compound->getChildTransform(i), false);
        r.compound->recalculateLocalAabb();
    }
    for (int k = 0; k < 3; ++k)
        if (!(inertia[k] > m * 1e-9f))
            inertia[k] = m * 1e-9f;
    r.com = com;
    r.unitInertia = inertia / m;

    if (!r.body) {
        btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        r.body = std::make_unique<btRigidBody>(info);
        r.body->setUserIndex(slot);
        r.body->setUserIndex2(KIND_BODY);
    } else {
        r.body->setCollisionShape(shape);
    }
    r.kinematic = rb.m_isKinematic;
    ApplyBodyKind(r);
    const btTransform world = frame * com;
    r.body->setCenterOfMassTransform(world);
    r.body->setInterpolationWorldTransform(world);
    if (r.kinematic) {
        v.setZero();
        w.setZero();
    }
    r.body->setLinearVelocity(v * LinearFactor(rb));
    r.body->setAngularVelocity(w * AngularFactor(rb));
    r.body->setInterpolationLinearVelocity(r.body->getLinearVelocity());
    r.body->setInterpolationAngularVelocity(r.body->getAngularVelocity());
    UpdateBodyFilter(r);
    m_world->addRigidBody(r.body.get(), -1, -1);
    r.inWorld = true;
    if (r.kinematic) {
        r.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.body->forceActivationState(ACTIVE_TAG);
        r.body->activate(true);
        if (r.body->getLinearVelocity().fuzzyZero() && r.body->getAngularVelocity().fuzzyZero())
            r.settling = SETTLE_STEPS;
    }
    if (!hadBody)
        r.start = frame;
    r.dirty = false;
    r.seenVersion = rb.transform().version();
    const int depth = Depth(rb.transform());
    if (depth != r.depth || !hadBody) {
        r.depth = depth;
        m_orderDirty = true;
    }
    PlaceTriggers(r, frame);
}

// Moves the triggers of a body to their place in the given frame and lets them wake and sleep with
// it. It is called wherever the body's pose or activity changes, since Bullet does not know that
// they belong together.
void PhysicsWorld::PlaceTriggers(const BodyRec& r, const btTransform& frame)
{
    const bool bodyActive = r.kinematic || !r.body || r.body->isActive();
    for (int s : r.triggers) {
        ColliderRec& rec = m_colliders[static_cast<size_t>(s)];
        if (!rec.object)
            continue;
        // The local pose is kept relative to the body frame and not to the centre of mass, so
        // callers pass a frame and not Bullet's pose.
        const btTransform pose = frame * rec.local;
        rec.object->setInterpolationWorldTransform(rec.object->getWorldTransform());
        rec.object->setWorldTransform(pose);
        const int state = r.kinematic ? DISABLE_DEACTIVATION : bodyActive ? ACTIVE_TAG : ISLAND_SLEEPING;
        if (rec.object->getActivationState() != state)
            rec.object->forceActivationState(state);
        // Bullet refreshes the bounds of active objects itself at its next step.
        if (state == ISLAND_SLEEPING)
            m_world->updateSingleAabb(rec.object.get());
        else
            m_boundsStale = true;
    }
}

// After a teleport the next Sweep has to start from the new pose, or it would report everything
// between the old place and the new one.
void PhysicsWorld::ResetPartTrails(const BodyRec& r, const btTransform& frame)
{
    for (int s : r.solids)
        m_colliders[static_cast<size_t>(s)].lastWorld = frame * m_colliders[static_cast<size_t>(s)].local;
    for (int s : r.triggers)
        m_colliders[static_cast<size_t>(s)].lastWorld = frame * m_colliders[static_cast<size_t>(s)].local;
}

// Refreshes the bounds of active objects, at most once after a change; PlaceTriggers and Step set
// the flag.
void PhysicsWorld::RefreshBounds()
{
    if (!m_boundsStale)
        return;
    m_world->updateAabbs();
    m_boundsStale = false;
}

// Takes over moves made through the transforms since the last look. The step's own writes are not
// seen here, because WriteBack records their versions.
void PhysicsWorld::SyncBodies()
{
    for (BodyRec& r : m_bodies) {
        // A dirty body is left alone, as RebuildBody reads the transform anyway.
        if (!r.live || !r.body || r.dirty)
            continue;
        const Transform& t = r.rb->transform();
        if (t.version() == r.seenVersion)
            continue;
        r.seenVersion = t.version();
        const int depth = Depth(t);
        // A body that was given another parent may have a new depth, which changes the write-back
        // order.
        if (depth != r.depth) {
            r.depth = depth;
            m_orderDirty = true;
        }
        const btTransform frame = BodyFrame(r);
        const btTransform world = frame * r.com;
        if (r.kinematic) {
            // Queries see the new pose at once; the step still moves there from the last one.
            r.body->setWorldTransform(world);
        } else {
            // Moving a dynamic body's transform is a teleport; its velocity stays.
            r.body->setCenterOfMassTransform(world);
            r.body->setInterpolationWorldTransform(world);
            r.body->activate(true);
            // Start and trails follow the teleport, so that nothing is swept across the gap.
            r.start = frame;
            ResetPartTrails(r, frame);
        }
        m_world->updateSingleAabb(r.body.get());
        PlaceTriggers(r, frame);
    }
}

// Parents come before children. The slot breaks ties, so the order is the same each time and does
// not depend on the sort.
void PhysicsWorld::SortBodies()
{
    m_bodyOrder.clear();
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (m_bodies[i].live)
            m_bodyOrder.push_back(static_cast<int>(i));
    std::sort(m_bodyOrder.begin(), m_bodyOrder.end(), [this](int a, int b) {
        const int da = m_bodies[static_cast<size_t>(a)].depth;
        const int db = m_bodies[static_cast<size_t>(b)].depth;
        return da != db ? da < db : a < b;
    });
    m_orderDirty = false;
}

void PhysicsWorld::Sync()
{
    // The order matters: bodies take their new poses first, colliders are then attached or moved
    // relative to them, which may mark bodies dirty, and those are rebuilt last. Sorting comes
    // after all that can change a depth.
    SyncBodies();
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        ColliderRec& rec = m_colliders[i];
        if (!rec.collider)
            continue;
        const Collider& c = *rec.collider;
        // A cheap test for each collider; UpdateCollider is called just when something differs.
        if (rec.fresh || rec.shapeDirty || m_resolveAll || !rec.attached || c.transform().version() != rec.seenVersion ||
            c.gameObject().layer() != rec.layer || c.isTrigger() != rec.trigger)
            UpdateCollider(static_cast<int>(i));
    }
    // Cleared after the loop, since each collider has to look for its body again.
    m_resolveAll = false;
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (m_bodies[i].live && m_bodies[i].dirty)
            RebuildBody(static_cast<int>(i));
    if (m_orderDirty)
        SortBodies();
}

// ---- body properties ----

void PhysicsWorld::ApplyMass(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // A dirty body gets its mass from RebuildBody, and a kinematic one has none in Bullet until it
    // turns dynamic.
    if (!r.body || r.dirty || r.kinematic)
        return;
    const float m = SimMass(*r.rb);
    r.body->setMassProps(m, r.unitInertia * m);
    r.body->updateInertiaTensor();
    ApplyGravity(slot); // Bullet keeps gravity as a force: it scales with the mass
}

void PhysicsWorld::ApplyKinematic(int slot)
{
    // Switches a live body between the two kinds without a rebuild. Velocities and forces are
    // cleared, so the body starts at rest as its new kind.
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    const bool kinematic = r.rb->m_isKinematic;
    // RebuildBody sets the rest for a body that is not built yet or is dirty; the flag is set now
    // so that filters see it.
    if (!r.body || r.dirty) {
        r.kinematic = kinematic;
        return;
    }
    if (kinematic == r.kinematic)
        return;
    // Taken from Bullet and not from the transform, so the body stays where the simulation has it.
    const btTransform frame = SimulatedFrame(r);
    // Out before ApplyBodyKind and back in after it, so that Bullet files the body under its new
    // kind.
    m_world->removeRigidBody(r.body.get());
    r.kinematic = kinematic;
    ApplyBodyKind(r);
    const btTransform world = frame * r.com;
    r.body->setCenterOfMassTransform(world);
    r.body->setInterpolationWorldTransform(world);
    r.body->setLinearVelocity(btVector3(0, 0, 0));
    r.body->setAngularVelocity(btVector3(0, 0, 0));
    r.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    r.body->clearForces();
    m_world->addRigidBody(r.body.get(), -1, -1);
    if (kinematic) {
        r.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.body->forceActivationState(ACTIVE_TAG);
        r.body->activate(true);
    }
    r.force.setZero();
    r.torque.setZero();
    // The next step measures a kinematic move from here, so the switch itself is no motion.
    r.start = frame;
    r.teleported = false;
    ResetPartTrails(r, frame);
    // Which pairs may meet depends on the kind of body: let the broadphase ask again.
    for (int s : r.triggers)
        if (btCollisionObject* o = m_colliders[static_cast<size_t>(s)].object.get())
            ReaddObject(*o);
    PlaceTriggers(r, frame);
}

void PhysicsWorld::ApplyGravity(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.dirty)
        return;
    const btVector3 g = r.rb->m_useGravity && !r.kinematic ? ToBt(Config().gravity) : btVector3(0, 0, 0);
    // Compared before setting. A sleeper is woken by a real change of gravity and not by a call
    // that changes nothing.
    const bool changed = g != r.body->getGravity();
    r.body->setGravity(g); // also after a mass change: Bullet keeps gravity as a force
    if (changed && !r.kinematic)
        r.body->activate(true);
}

void PhysicsWorld::ApplyConstraints(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.dirty)
        return;
    const btVector3 lf = LinearFactor(*r.rb);
    const btVector3 af = AngularFactor(*r.rb);
    // Without a change nothing is written and a sleeper is left asleep.
    if (lf == r.body->getLinearFactor() && af == r.body->getAngularFactor())
        return;
    r.body->setLinearFactor(lf);
    r.body->setAngularFactor(af);
    // Speed along newly frozen axes goes at once and does not wait for the next solve.
    r.body->setLinearVelocity(r.body->getLinearVelocity() * lf);
    r.body->setAngularVelocity(r.body->getAngularVelocity() * af);
    if (!r.kinematic)
        r.body->activate(true);
}

glm::vec3 PhysicsWorld::Velocity(int slot) const
{
    const BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // Before the body exists, the value set on the component is returned; RebuildBody hands it on.
    return r.body ? ToGlm(r.body->getLinearVelocity()) : r.rb->m_velocity;
}

glm::vec3 PhysicsWorld::AngularVelocity(int slot) const
{
    const BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    return r.body ? ToGlm(r.body->getAngularVelocity()) : r.rb->m_angularVelocity;
}

void PhysicsWorld::SetVelocity(int slot, const glm::vec3& v)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // Kept on the component until RebuildBody makes the body.
    if (!r.body) {
        r.rb->m_velocity = v;
        return;
    }
    if (r.kinematic)
        return;
    const btVector3 lv = ToBt(v) * LinearFactor(*r.rb);
    r.body->setLinearVelocity(lv);
    // Setting a velocity of zero does not wake a sleeper.
    if (!lv.fuzzyZero())
        r.body->activate(true);
}

void PhysicsWorld::SetAngularVelocity(int slot, const glm::vec3& w)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body) {
        r.rb->m_angularVelocity = w;
        return;
    }
    if (r.kinematic)
        return;
    // Frozen axes take no spin, and as with SetVelocity a result of zero wakes nobody.
    const btVector3 av = ToBt(w) * AngularFactor(*r.rb);
    r.body->setAngularVelocity(av);
    if (!av.fuzzyZero())
        r.body->activate(true);
}

bool PhysicsWorld::Pose(int slot, glm::vec3& position, glm::quat& rotation) const
{
    const BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // With no body, or one about to be rebuilt, false is returned and the outputs are left as they
    // were; the transform is then the pose to use.
    if (!r.body || r.dirty)
        return false;
    const btTransform frame = SimulatedFrame(r);
    position = ToGlm(frame.getOrigin());
    rotation = glm::normalize(ToGlm(frame.getRotation()));
    return true;
}

glm::vec3 PhysicsWorld::CenterOfMass(int slot) const
{
    const BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // Until the centre of mass is known, the position of the transform stands in for it.
    if (!r.body || r.dirty)
        return r.rb->transform().position();
    return ToGlm(r.body->getWorldTransform().getOrigin());
}

// PrepareStep uses this up: a kinematic body then jumps without velocity or sweep.
void PhysicsWorld::MarkTeleported(int slot) { m_bodies[static_cast<size_t>(slot)].teleported = true; }

void PhysicsWorld::AddForce(int slot, const glm::vec3& force, ForceMode mode)
{
    // A dirty body is rebuilt first, so that the force meets the right mass and the body exists if
    // it can. Kinematic bodies ignore forces.
    if (m_bodies[static_cast<size_t>(slot)].dirty)
        Sync();
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.kinematic)
        return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    // Force and Acceleration are stored, and Step applies them in each substep; the two instant
    // modes change the velocity right here.
    case ForceMode::Force: r.force += f; break;
    // Turned into a force by the mass: an acceleration of 3 on a mass of 2 is a force of 6.
    case ForceMode::Acceleration: r.force += f * SimMass(*r.rb); break;
    case ForceMode::Impulse: r.body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
        // Set directly, so frozen axes have to be masked here.
        r.body->setLinearVelocity(r.body->getLinearVelocity() + f * LinearFactor(*r.rb));
        break;
    }
    r.body->activate(true);
}

void PhysicsWorld::AddTorque(int slot, const glm::vec3& torque, ForceMode mode)
{
    if (m_bodies[static_cast<size_t>(slot)].dirty)
        Sync();
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.kinematic)
        return;
    const btVector3 t = ToBt(torque);
    // The world inertia tensor applied to a vector: R * I * R^T * v.
    auto inertiaTimes = [&r](const btVector3& v) {
        const btMatrix3x3& basis = r.body->getWorldTransform().getBasis();
        const btVector3 local = basis.transpose() * v;
        // Mass times unit inertia gives the real diagonal. The mass is read back from Bullet as
        // the inverse of its inverse, with a floor against division by zero.
        const btVector3 inertia = r.unitInertia * (1.0f / std::max(r.body->getInvMass(), 1e-12f));
        return basis * (local * inertia);
    };
    switch (mode) {
    case ForceMode::Force: r.torque += t; break;
    // Torque = inertia * angular acceleration, so that bodies of any mass and shape gain the same
    // spin, as long as no axis is frozen.
    case ForceMode::Acceleration: r.torque += inertiaTimes(t); break;
    case ForceMode::Impulse: r.body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
        r.body->setAngularVelocity(r.body->getAngularVelocity() + t * AngularFactor(*r.rb));
        break;
    }
    r.body->activate(true);
}

void PhysicsWorld::AddForceAtPosition(int slot, const glm::vec3& force, const glm::vec3& point, ForceMode mode)
{
    if (m_bodies[static_cast<size_t>(slot)].dirty)
        Sync();
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.kinematic)
        return;
    // The lever arm is measured from the centre of mass, Bullet's origin, and not from the
    // transform's position.
    const btVector3 rel = ToBt(point) - r.body->getWorldTransform().getOrigin();
    btVector3 f = ToBt(force);
    switch (mode) {
    // Multiplied by the mass an acceleration is a force, so the case falls through to Force.
    case ForceMode::Acceleration:
        f *= SimMass(*r.rb);
        [[fallthrough]];
    case ForceMode::Force:
        r.force += f;
        // A force off the centre also turns the body: one of (0, 2, 0) at 0.5 along x adds a
        // torque of (0, 0, 1).
        r.torque += rel.cross(f);
        break;
    // In the same way a velocity change times the mass is an impulse. The spin that results still
    // depends on the inertia.
    case ForceMode::VelocityChange:
        f *= SimMass(*r.rb);
        [[fallthrough]];
    case ForceMode::Impulse:
        r.body->applyImpulse(f, rel);
        break;
    }
    r.body->activate(true);
}

void PhysicsWorld::Sleep(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (!r.body || r.kinematic)
        return;
    // Cleared first, so the body does not move on with its old speed when it is woken.
    r.body->setLinearVelocity(btVector3(0, 0, 0));
    r.body->setAngularVelocity(btVector3(0, 0, 0));
    r.body->forceActivationState(ISLAND_SLEEPING);
    // The triggers go to sleep with their body.
    PlaceTriggers(r, SimulatedFrame(r));
}

void PhysicsWorld::WakeUp(int slot)
{
    BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    if (r.body && !r.kinematic)
        r.body->activate(true);
}

bool PhysicsWorld::IsSleeping(int slot) const
{
    const BodyRec& r = m_bodies[static_cast<size_t>(slot)];
    // Just the sleeping state counts; a body that is merely about to sleep is still awake, and a
    // kinematic one reports false.
    return r.body && !r.kinematic && r.body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetGravity(const glm::vec3& g)
{
    // The bodies opt out of the world's gravity, so each one is updated in turn. ApplyGravity
    // reads Config().gravity, which therefore has to hold the new value before this call.
    m_world->setGravity(ToBt(g));
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (m_bodies[i].live)
            ApplyGravity(static_cast<int>(i));
}

void PhysicsWorld::RefilterAll()
{
    // For a change in which layers collide: bodies gather their masks again, then bodies and
    // single objects are put back so that every pair is asked anew.
    for (BodyRec& r : m_bodies)
        if (r.live && r.body) {
            UpdateBodyFilter(r);
            ReaddBody(r);
        }
    for (ColliderRec& rec : m_colliders)
        if (rec.object)
            ReaddObject(*rec.object);
}

int PhysicsWorld::ObjectCount() const { return m_world->getNumCollisionObjects(); }

} // namespace eng
