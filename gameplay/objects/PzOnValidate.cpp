/*
 * Clears the switch before answering true; OnValidate calls Validate virtually, so a derived
 * class's set-up runs too.
 */
#include "gameplay/objects/PzOnValidate.h"

#include "engine/core/Reflect.h"

namespace Pz {

bool PzOnValidate::Validate()
{
    if (!m_validate)
        return false;
    m_validate = false;
    return true;
}

void PzOnValidate::OnValidate() { Validate(); }

void PzOnValidate::Reflect(eng::Fields& f) { f.Field("m_validate", m_validate); }

} // namespace Pz
