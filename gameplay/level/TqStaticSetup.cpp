#include "gameplay/level/TqStaticSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"

bool TqStaticSetup::Validate()
{
    if (!PzOnValidate::Validate())
        return false;
    // Objects carry no static flag in this engine: scenery that never moves costs
    // nothing extra, so only the shadow switches apply.
    for (eng::MeshRenderer* r : gameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) {
        r->SetCastShadows(false);
        r->SetReceiveShadows(false);
    }
    return true;
}

ENG_REGISTER_COMPONENT(TqStaticSetup)
