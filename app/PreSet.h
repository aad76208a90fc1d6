#pragma once
// PreSet: base of components with a set-up step. SetUp(false) runs when the component
// is created; SetUpS runs SetUp(true), the editor's set-up pass, over a tree or the
// open scenes.
#include "engine/core/Component.h"

namespace eng {
class GameObject;
}

namespace Pz {

class PreSet : public eng::Behaviour {
public:
    virtual void SetUp(bool /*editor*/) {}

    // SetUp(true) on every PreSet below obj (inactive ones too), or in all open scenes
    // when obj is none.
    static void SetUpS(eng::GameObject* obj);

    // Subclasses that override Awake call this one too.
    void Awake() override { SetUp(false); }
};

} // namespace Pz
