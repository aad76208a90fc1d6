#pragma once
// Internal to engine/physics (the only header that includes Bullet): the simulation
// behind Rigidbody, Collider and Physics.
//
// Bookkeeping: every live collider and body owns a slot; Bullet objects are owned by
// their slot and carry the slot number (user index), never a pointer to a component.
// A slot holds its component's pointer only while the component is registered, and
// components unregister in OnDisable (or, as a last resort, in their destructor).
//
// Frames: a body's frame B is its object's world position and rotation (no scale; the
// scale is baked into the shapes). Bullet simulates the centre-of-mass frame
// W = B * com. A body of one collider uses that collider's shape itself (com is then
// the collider's pose in B); otherwise a compound child sits at com^-1 * (pose in B).
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/Ray.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

static_assert(sizeof(btScalar) == sizeof(float), "engine/physics needs the single-precision Bullet build");
#ifdef BT_USE_DOUBLE_PRECISION
#error "engine/physics must not be built against the float64 Bullet build"
#endif

namespace eng {

class Collider;
class Rigidbody;
class Transform;
struct RaycastHit;
struct ShapeDef;

// World-wide settings; they outlive the world itself.
struct PhysicsConfig {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> collides{}; // bit j of row i: layers i and j collide
    bool queriesHitTriggers = true;
    bool settingsTouched = false;        // loaded or set explicitly: no automatic load
    PhysicsConfig() { collides.fill(~0u); }
};
PhysicsConfig& Config();

class PhysicsWorld final {
public:
    // Limits of the step, in metres and seconds.
    static constexpr float MAX_SUBSTEP = 0.02f;        // longer fixed steps are split
    static constexpr int MAX_SUBSTEPS = 8;
    static constexpr float MAX_SWEEP_DISTANCE = 1.5f;  // a longer jump in one step is a teleport
    static constexpr float ENTER_DISTANCE = 0.005f;    // solid contacts count from this gap on
    // A body put down at rest sleeps after SETTLE_REST seconds of rest (not Bullet's
    // deactivation time) during its first SETTLE_STEPS steps.
    static constexpr int SETTLE_STEPS = 25;
    static constexpr float SETTLE_REST = 0.1f;
    static constexpr int POOL_SIZE = 512;              // contact manifolds and pair algorithms pooled

    // The running world, or nullptr.
    static PhysicsWorld* Get();
    // The running world, started (and registered with the engine loop) if needed.
    static PhysicsWorld& Ensure();
    // Tears the world down; inside a step it happens when the step ends. The engine loop
    // may be walking its systems then, so the idle system stays registered in that case.
    static void Stop(bool unregister = true);

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Registration (from OnEnable / OnDisable / destructors).
    void AddCollider(Collider& c);
    // allowStop false: from a destructor, where the engine may already be shutting down.
    void RemoveCollider(Collider& c, bool allowStop = true);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb, bool allowStop = true);
    void ColliderShapeChanged(Collider& c);
    static Rigidbody* FindAttachedBody(const Collider& c);

    // Body properties (slot of a registered body).
    void ApplyMass(int slot);
    void ApplyKinematic(int slot);
    void ApplyGravity(int slot);
    void ApplyConstraints(int slot);
    glm::vec3 Velocity(int slot) const;
    glm::vec3 AngularVelocity(int slot) const;
    void SetVelocity(int slot, const glm::vec3& v);
    void SetAngularVelocity(int slot, const glm::vec3& w);
    bool Pose(int slot, glm::vec3& position, glm::quat& rotation) const;
    glm::vec3 CenterOfMass(int slot) const;
    void MarkTeleported(int slot);
    void AddForce(int slot, const glm::vec3& force, ForceMode mode);
    void AddTorque(int slot, const glm::vec3& torque, ForceMode mode);
    void AddForceAtPosition(int slot, const glm::vec3& force, const glm::vec3& point, ForceMode mode);
    void Sleep(int slot);
    void WakeUp(int slot);
    bool IsSleeping(int slot) const;

    // World-wide.
    void SetGravity(const glm::vec3& g);
    void RefilterAll();
    void Sync();
    void Step(float dt);
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                 RaycastHit* closest, std::vector<RaycastHit>* all);
    int ObjectCount() const;

    // What the broadphase filter and the queries need to know about one side.
    struct FilterData {
        uint32_t layers = 0;   // layer bits
        uint32_t collides = 0; // union of the matrix rows of those layers
        int body = -1;         // body slot, -1 for a static collider
        bool trigger = false;
        bool dynamic = false;  // belongs to a dynamic body
    };
    enum class PairKind { None, Trigger, Collision };
    static PairKind Classify(const FilterData& a, const FilterData& b);
    FilterData ObjectFilter(const btCollisionObject& o) const;
    FilterData ColliderFilter(int colliderSlot) const;
    // Collider slot of a collision object (child index for compounds), or -1.
    int ColliderOf(const btCollisionObject* o, int childIndex) const;

private:
    enum ObjectKind { KIND_COLLIDER = 1, KIND_BODY = 2 };

    struct ColliderRec {
        bool live = false;
        Collider* collider = nullptr; // valid while registered
        Ref<Collider> ref;
        int body = -1;                // attached body slot, -1: static
        bool attached = false;        // placed in the world (or in its body's list)
        bool trigger = false;
        int layer = 0;
        bool fresh = true;            // added since the last sync
        bool shapeDirty = true;
        uint32_t seenVersion = 0;
        glm::vec3 scale{0.0f};
        std::unique_ptr<btCollisionShape> shape; // null for a degenerate shape
        std::unique_ptr<btCollisionObject> object; // static and trigger colliders
        bool inCompound = false;      // part of its body's shape
        btTransform local = btTransform::getIdentity(); // pose in the body frame
        btTransform lastWorld = btTransform::getIdentity(); // where the last step left it (sweeps)
        float minHalf = 0.0f;         // smallest half extent of the scaled shape
        float volume = 0.0f;
    };

    struct BodyRec {
        bool live = false;
        Rigidbody* rb = nullptr;      // valid while registered
        Ref<Rigidbody> ref;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        bool inWorld = false;
        bool dirty = true;            // compound and mass properties need rebuilding
        bool kinematic = false;       // as applied to Bullet
        bool teleported = true;       // the next step starts where it is, no sweep
        bool partsMoved = false;      // a part of a kinematic body moved on the body
        int settling = 0;             // steps left in which a body put down at rest sleeps soon
        std::vector<int> solids;      // collider slots in the compound
        std::vector<int> triggers;    // trigger collider slots following the body
        btTransform com = btTransform::getIdentity();
        btVector3 unitInertia{1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f}; // per unit of mass
        uint32_t seenVersion = 0;
        int depth = 0;
        uint32_t layers = 0;
        uint32_t collides = 0;
        btVector3 force{0, 0, 0};     // continuous force and torque for the next step
        btVector3 torque{0, 0, 0};
        // Step scratch.
        btTransform start = btTransform::getIdentity();
        btTransform target = btTransform::getIdentity();
        uint32_t targetVersion = 0;   // the transform's version target was taken at
        bool targetKnown = false;
        btTransform previousW = btTransform::getIdentity();
        bool moving = false;
        bool wasActive = false;
        btVector3 eventV{0, 0, 0};
        btVector3 eventW{0, 0, 0};
    };

    struct PointRec {
        uint64_t key = 0;
        uint32_t seq = 0;
        int a = -1, b = -1;           // collider slots, a < b
        PairKind kind = PairKind::None;
        bool canEnter = false;
        btVector3 point{0, 0, 0};
        btVector3 normal{0, 0, 0};    // towards a
        float separation = 0.0f;
        float impulse = 0.0f;
        btVector3 relative{0, 0, 0};  // b's velocity minus a's at the point
    };

    struct PendingEvent {
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        bool trigger = false;
        int count = 0;
        std::array<glm::vec3, Collision::MAX_CONTACTS> points{};
        std::array<glm::vec3, Collision::MAX_CONTACTS> normals{}; // towards a
        std::array<float, Collision::MAX_CONTACTS> separations{};
        glm::vec3 relative{0.0f};     // b's velocity minus a's
        glm::vec3 impulse{0.0f};      // towards a
    };

    struct RayHitRec {
        int collider = -1;
        float distance = 0.0f;
        btVector3 normal{0, 0, 0};
    };

    class Filter;
    class SweepCallback;
    class RayCallback;
    friend class Filter;
    friend class SweepCallback;
    friend class RayCallback;

    int NewColliderSlot();
    int NewBodySlot();
    void CountDown(bool allowStop);
    static bool StopPending();
    btTransform BodyFrame(const BodyRec& r) const;      // from the transform
    btTransform SimulatedFrame(const BodyRec& r) const; // from Bullet
    bool BuildShape(ColliderRec& rec, int slot, const ShapeDef& spec, const glm::vec3& signedScale);
    btTransform ColliderPose(const Collider& c, const ShapeDef& spec) const; // world
    int ResolveBody(const Collider& c) const;
    void UpdateCollider(int slot);
    void Attach(int slot, int body, const ShapeDef& spec);
    void Detach(int slot);
    void AddObject(ColliderRec& rec, int slot, const btTransform& pose);
    void ReaddObject(btCollisionObject& o);
    void ReaddBody(BodyRec& r);
    void RebuildBody(int slot);
    void ApplyBodyKind(BodyRec& r);
    void UpdateBodyFilter(BodyRec& r);
    void PlaceTriggers(const BodyRec& r, const btTransform& bodyFrame);
    // The parts of a body are where its frame puts them, with no way behind them.
    void ResetPartTrails(const BodyRec& r, const btTransform& bodyFrame);
    void SyncBodies();
    // Bullet leaves the bounds where an integration started; sweeps and queries need
    // the current ones.
    void RefreshBounds();
    void SortBodies();
    float SimMass(const Rigidbody& rb) const;
    btVector3 LinearFactor(const Rigidbody& rb) const;
    btVector3 AngularFactor(const Rigidbody& rb) const;

    void WakeTouching(const btCollisionObject& o);
    void PrepareStep(float dt, int& substeps);
    void CollectManifolds();
    void Sweep(int bodySlot);
    void AddPoint(int c0, int c1, PairKind kind, bool canEnter, const btVector3& point,
                  const btVector3& normalTowardsC0, float separation, float impulse, const btVector3& relV1minusV0);
    btVector3 EventVelocityAt(int colliderSlot, const btVector3& point) const;
    void WriteBack();
    void BuildEvents();
    void DispatchEvents();
    void RemoveActivePairs(int colliderSlot);

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<Filter> m_filter;

    std::vector<ColliderRec> m_colliders;
    std::vector<BodyRec> m_bodies;
    std::vector<int> m_bodyOrder; // parents before children, for the write-back
    bool m_orderDirty = true;
    bool m_resolveAll = true;     // a body came or went: re-attach every collider
    int m_registered = 0;
    bool m_inStep = false;
    bool m_boundsStale = false;   // active objects moved since Bullet last updated their bounds

    std::vector<PointRec> m_points;   // contacts of pairs that were not touching yet
    uint32_t m_pointSeq = 0;
    std::vector<uint64_t> m_active;   // sorted keys of touching pairs
    std::vector<uint64_t> m_touched;  // keys seen touching in this step
    std::vector<RayHitRec> m_rayHits;
    std::vector<PendingEvent> m_events;
    std::vector<Handle> m_receivers;
};

} // namespace eng
