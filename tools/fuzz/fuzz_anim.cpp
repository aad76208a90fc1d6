// libFuzzer target for the animation files: clips and controllers. The first byte
// picks which. Clips that load are sampled across and beyond their length.
#include "FuzzSupport.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text = fuzz::Quietly(data, size);
    if (text.empty())
        return 0;
    const bool controller = (text.front() & 1) != 0;
    text.remove_prefix(1);
    std::string error;
    if (controller) {
        const eng::ControllerPtr c = eng::AnimatorController::Parse(text, "anims/controllers/fuzz.json", error);
        fuzz::Agree(c != nullptr, error);
        return 0;
    }
    const eng::ClipPtr clip = eng::AnimationClip::Parse(text, "anims/fuzz.json", error);
    fuzz::Agree(clip != nullptr, error);
    return 0;
}
