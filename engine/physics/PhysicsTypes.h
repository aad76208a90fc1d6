#pragma once
// Small value types shared by rigid bodies, colliders and queries.
namespace eng {

// How AddForce and friends interpret their vector (values as files store them).
enum class ForceMode : int {
    Force = 0,          // continuous, mass-dependent: applied over the next fixed step
    Impulse = 1,        // instant, mass-dependent: velocity += v / mass
    VelocityChange = 2, // instant, mass-independent: velocity += v
    Acceleration = 5,   // continuous, mass-independent: applied over the next fixed step
};

// The constraint mask: bits freeze world position axes and rotation axes.
// Values the game stores: 126 freeze all, 122 all but position y, 10 position x and z.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints mask, RigidbodyConstraints flag)
{
    return (static_cast<int>(mask) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : int {
    UseGlobal = 0, // Physics::queriesHitTriggers decides
    Ignore = 1,
    Collide = 2,
};

} // namespace eng
