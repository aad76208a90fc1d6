#pragma once
// OnScreenResize: base of components that react to the screen size. At every overlay
// pass it compares the screen with the size last seen and calls OnResize() on a change,
// so the first pass after creation (or ResetMe) always resizes.
#include "engine/core/Component.h"

class OnScreenResize : public eng::Behaviour {
public:
    int m_nLastScreenWith = -1;
    int m_nLastScreenHeight = -1;

    // Subclasses that override it call this one.
    void OnOverlay() override;
    // Derived classes do their work and call the base, which remembers the size.
    virtual void OnResize();
    // Forgets the size, so that the next pass resizes again.
    virtual void ResetMe();
};
