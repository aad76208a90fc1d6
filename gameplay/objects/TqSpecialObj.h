#pragma once
// TqSpecialObj: a kick target that is not a bottle (a chest, a clock): it keeps its cap
// kinematic, has no skins, may be punched, and swaps its look on a correct kick (and
// plays its "OPEN" state when it has an animator).
#include "gameplay/objects/TqBottle.h"

namespace eng {
class Animator;
class GameObject;
} // namespace eng

class TqSpecialObj : public TqBottle {
public:
    static constexpr const char* OPEN_STATE = "OPEN";

    eng::Ref<eng::GameObject> m_obj;        // shown until a correct kick
    eng::Ref<eng::GameObject> m_correctObj; // shown after a correct kick
    eng::Ref<eng::Animator> m_animator;     // optional

    void SetUp() override;
    void OnKick(bool correct) override;
    bool IsBottle() const override { return false; }

    void Reflect(eng::Fields& f) override;
};
