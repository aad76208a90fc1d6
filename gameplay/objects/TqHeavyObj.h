#pragma once
// TqHeavyObj: gives the object's rigid body the mass, drag and angular drag of a weight
// class. INFI objects are immovable (kinematic, no gravity) and so count as static.
#include "gameplay/objects/PzOnValidate.h"

class TqHeavyObj : public Pz::PzOnValidate {
public:
    enum class Heavy : int { Invalid = -1, Lvl1 = 0, Lvl2 = 1, Lvl3 = 2, Lvl4 = 3, Lvl5 = 4, INFI = 5 };

    struct Values {
        float mass;
        float drag;
        float angularDrag;
        bool immovable; // kinematic, no gravity
    };
    // The row of a class; false for Invalid or an unknown value.
    static bool GetValues(Heavy type, Values& out);

    Heavy m_hType = Heavy::Invalid;

    // Once per object: applies the class to the own rigid body, when there is one.
    bool Validate() override;
    void UpdateValues() { Validate(); }

    void Start() override;
    void Reflect(eng::Fields& f) override;
};
