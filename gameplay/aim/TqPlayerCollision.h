#pragma once
// TqPlayerCollision: one striking collider of the character (a foot or a hand) on a
// kinematic body of its own. A solid contact with a rigid body goes to the level
// manager's OnPlayerHitBottleBody(body, first contact point); entering a trigger whose
// object's tag contains "PlayerTarget" goes to its OnPlayerHitBottleCap(that object).
// Its object's layer switches the strikes on ("Default") and off ("Player", which the
// collision matrix keeps apart from bottles).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <functional>

namespace eng {
class Collider;
class GameObject;
class Rigidbody;
struct Collision;
class Fields;
} // namespace eng

class TqPlayerCollision : public eng::Behaviour {
public:
    static constexpr const char* TARGET_TAG = "PlayerTarget";
    static constexpr const char* ON_LAYER = "Default";
    static constexpr const char* OFF_LAYER = "Player";

    bool m_isHand = false; // a hand, else a foot
    eng::Ref<eng::Collider> m_collider;

    void EnableCollision();
    void DisableCollision();

    // Where strikes are reported. Empty callbacks mean the level manager; a character
    // viewer, a tool or a test without a level installs its own. Main thread only.
    struct ContactSink {
        std::function<void(eng::GameObject& target)> cap;
        std::function<void(eng::Rigidbody& body, const glm::vec3& point)> body;
    };
    static void SetContactSink(ContactSink sink);
    static void ResetContactSink() { SetContactSink({}); }

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& collision) override;
    void Reflect(eng::Fields& f) override;

private:
    static void ReportCap(eng::GameObject& target);
    static void ReportBody(eng::Rigidbody& body, const glm::vec3& point);
};
