/*
 * Looks up a weight class in a table and writes its values to the rigid body on the same object.
 * Validate does the work and Start calls it, so the class is also applied at run time.
 */
#include "gameplay/objects/TqHeavyObj.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Rigidbody.h"

namespace {

struct Row {
    TqHeavyObj::Heavy type;
    TqHeavyObj::Values values;
};

const Row ROWS[] = {
    {TqHeavyObj::Heavy::Lvl1, {100.0f, 0.05f, 0.05f, false}},
    {TqHeavyObj::Heavy::Lvl2, {1000.0f, 0.1f, 0.1f, false}},
    {TqHeavyObj::Heavy::Lvl3, {10000.0f, 0.15f, 0.2f, false}},
    {TqHeavyObj::Heavy::Lvl4, {1000000.0f, 0.2f, 0.3f, false}},
    {TqHeavyObj::Heavy::Lvl5, {100000000.0f, 0.3f, 0.5f, false}},
    {TqHeavyObj::Heavy::INFI, {eng::INFINITY_F, 1.0f, 1.0f, true}},
};

} // namespace

// On failure out is left untouched, so the caller has to test the result before using it.
bool TqHeavyObj::GetValues(Heavy type, Values& out)
{
    for (const Row& row : ROWS)
        if (row.type == type) {
            out = row.values;
            return true;
        }
    return false;
}

bool TqHeavyObj::Validate()
{
    if (!PzOnValidate::Validate())
        return false;
    eng::Rigidbody* rb = GetComponent<eng::Rigidbody>();
    Values v{};
    // Invalid has no row, so the body then keeps its own settings.
    if (rb && GetValues(m_hType, v)) {
        rb->SetMass(v.mass);
        rb->SetDrag(v.drag);
        rb->SetAngularDrag(v.angularDrag);
        if (v.immovable) {
            // A kinematic body does not react to forces, so pushes cannot move it.
            rb->SetIsKinematic(true);
            rb->SetUseGravity(false);
        }
    }
    // True even without a body or a matching row: it tells that the base let the run go ahead, not
    // that values were set.
    return true;
}

void TqHeavyObj::Start() { Validate(); }

void TqHeavyObj::Reflect(eng::Fields& f)
{
    PzOnValidate::Reflect(f);
    f.Field("m_hType", m_hType);
}

ENG_REGISTER_COMPONENT(TqHeavyObj)
