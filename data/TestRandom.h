#pragma once
// TestRandom: a tuning tool. Setting m_test in a scene prints the level-length curve
// (levels 1 to 200) to the log at the next validation pass, then clears the flag.
#include "engine/core/Component.h"

class TestRandom : public eng::Behaviour {
public:
    static constexpr int LEVELS = 200;
    bool m_test = false;

    void OnValidate() override;
    void Reflect(eng::Fields& f) override;
};
