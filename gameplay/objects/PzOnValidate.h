#pragma once
// PzOnValidate: base of components that gather their editor-time references once. The
// engine runs OnValidate when a template or scene is loaded; Validate() answers true
// exactly once, while m_validate is set, and clears the switch. Derived components call
// the base from their own Validate() and redo their set-up when it answers true.
#include "engine/core/Component.h"

namespace Pz {

class PzOnValidate : public eng::Behaviour {
public:
    bool m_validate = true;

    // True once while m_validate is set (and clears it), else false.
    virtual bool Validate();

    void OnValidate() override;
    void Reflect(eng::Fields& f) override;
};

} // namespace Pz
