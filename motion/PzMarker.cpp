/*
 * Disables the renderer on the marker's own object at start, leaving the object itself active.
 */
#include "motion/PzMarker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Renderer.h"

ENG_REGISTER_COMPONENT(Pz::PzMarker)

namespace Pz {

void PzMarker::Start()
{
    if (eng::Renderer* r = GetComponent<eng::Renderer>())
        r->SetEnabled(false);
}

} // namespace Pz
