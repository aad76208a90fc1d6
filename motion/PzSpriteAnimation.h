#pragma once
// PzSpriteAnimation: a sprite flip-book that restarts every time the object is switched
// on. Each frame shows for m_timer seconds; past the last frame it loops, or, without
// m_loop, hides its object (still showing the last frame). The sprites are drawn by an
// image of the interface toolkit on the same object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace eng {
class Image;
}

namespace Pz {

class PzSpriteAnimation : public eng::Behaviour {
public:
    eng::Ref<eng::Image> m_spriteRender; // taken from the object by validation (or first use)
    float m_timer = 0.1f;                // seconds per frame
    bool m_loop = false;
    std::vector<std::string> m_list;     // sprite names
    float m_time = 0.0f;
    int m_currentFrame = 0;

    void Reflect(eng::Fields& f) override;
    void OnValidate() override;
    void OnEnable() override;
    void Update() override;

    // Back to the first frame, and the object shown.
    void ShowAnim();

private:
    void ShowFrame(int index);
};

} // namespace Pz
