#pragma once
// UISystem: the interface toolkit's place in the frame loop. At the start of every frame
// (before input and Update) and again before rendering, every canvas tree is laid out
// against the current screen and the draw order is assigned, so that game code reads
// current rectangles and screen points and the renderer draws what Update left. The
// first enabled Canvas installs it; Install is idempotent.
//
// Pointer events are not handled here but by the EventSystem component (see
// EventSystem.h), because they must be read after the frame's input is applied.
#include "engine/core/Engine.h"

namespace eng {

class UISystem final : public EngineSystem {
public:
    static UISystem& Get();
    static void Install();
    static void Uninstall();

    void BeginFrame() override;
    void Render() override;
};

} // namespace eng
