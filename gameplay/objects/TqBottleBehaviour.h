#pragma once
// TqBottleBehaviour: base of the optional components that change how a bottle enters
// and leaves play. All hooks do nothing here.
#include "engine/core/Component.h"

class TqBottleBehaviour : public eng::Behaviour {
public:
    virtual void ActiveCap() {}
    virtual void MovIn() {}
    virtual void MovOut() {}
};
