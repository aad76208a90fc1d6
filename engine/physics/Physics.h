#pragma once
// Physics: the world-wide side of the physics engine (Bullet, single precision):
// gravity, the layer collision matrix, ray casts, and the fixed step that the engine
// loop runs after FixedUpdate. The world starts by itself when the first Rigidbody or
// Collider comes alive (or on Init) and is torn down when the last one goes.
//
// Contact rules, as players of other engines expect them:
// - OnTriggerEnter(other) when one side is a trigger and at least one side has a
//   Rigidbody (kinematic counts); OnCollisionEnter(collision) between solid colliders
//   when at least one side is a dynamic body. Never between two static colliders, and
//   never between two kinematic bodies unless a trigger is involved.
// - Each enter is sent once per pair of colliders until they separate; both colliders'
//   objects receive it, and so do the objects of their bodies.
// - Moving bodies are swept from their last pose to the new one, so a fast limb does
//   not pass through a small trigger unnoticed. A jump of more than 1.5 m in one step,
//   and Rigidbody::SetPosition, are teleports: nothing on the way is reported.
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/Ray.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // the collider's body, none for a static collider
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Transform* transform() const; // the collider's transform; nullptr once it is gone
};

// Layer masks: bit n selects layer n.
struct LayerMask {
    // Mask of the named layers; unknown names are skipped (and logged).
    static int GetMask(std::initializer_list<std::string_view> names);
};

class Physics {
public:
    static constexpr int ALL_LAYERS = ~0;
    static constexpr int IGNORE_RAYCAST_LAYER = 1 << 2;
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~IGNORE_RAYCAST_LAYER;

    // Starts the world now (it also starts by itself); loads the settings first if no
    // one has yet.
    static void Init();
    // Removes every body and collider from the world and stops it; they come back when
    // they are switched off and on again.
    static void Shutdown();
    static bool IsRunning();

    // Layer names, collision matrix and gravity from an asset (default "physics", that is
    // assets/physics.json). On a missing or broken file nothing is applied and the error
    // names the file and the field. Call it at start-up, before loading scenes that use
    // the layer names; the world loads it by itself only if no setting was made yet.
    static bool LoadSettings(const std::string& assetPath = "physics");

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    // Whether queries report triggers unless told otherwise (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The collision matrix (symmetric); every pair collides by default.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Restores the all-colliding matrix and the default gravity (tests).
    static void ResetSettings();

    // Nearest hit along the ray within maxDistance, on colliders whose layer is in
    // layerMask. A collider that contains the ray's origin is not hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY_F,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = INFINITY_F, int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = INFINITY_F,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, one per collider, nearest first; returns the count.
    static int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = INFINITY_F,
                          int layerMask = DEFAULT_RAYCAST_LAYERS,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITY_F,
                                              int layerMask = DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // One fixed step of dt seconds: what the engine loop runs after FixedUpdate. Tests
    // and benchmarks may call it directly.
    static void Simulate(float dt);
    // Pushes transform changes into the world now (queries and steps do it themselves).
    static void SyncTransforms();

    // Bullet objects in the world (leak checks in tests).
    static int DebugObjectCount();
};

} // namespace eng
