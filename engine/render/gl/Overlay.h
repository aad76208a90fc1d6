#pragma once
// Overlay: immediate-mode drawing over the finished frame, for components' OnOverlay
// (fades, flashes, debug boxes). Calls queue commands for the current frame; the GL
// back end draws them after the world and the interface, before the frame is shown.
// Commands of an earlier frame are dropped by the first call of a new frame, so a
// headless run, where nothing draws them, never accumulates any.
//
// Depth orders commands the way an immediate-mode interface does: lower depth is drawn
// later, on top (a fade at depth -1000 covers everything else); equal depths keep the
// order of the calls.
#include <glm/glm.hpp>

#include <vector>

namespace eng {

struct OverlayCommand {
    glm::vec4 rect{0.0f}; // x, y, width, height in screen pixels from the bottom left
    glm::vec4 colour{1.0f};
    float depth = 0.0f;
    bool fullScreen = false;
    int sequence = 0;     // call order within the frame
};

class Overlay {
public:
    // The whole screen in colour (straight alpha: (0, 0, 0, 0.5) halves the brightness).
    static void DrawFullScreen(const glm::vec4& colour, float depth = 0.0f);
    // A filled rectangle in screen pixels from the bottom left.
    static void DrawRect(const glm::vec4& rect, const glm::vec4& colour, float depth = 0.0f);

    // This frame's commands in drawing order (back end and tests). Empty when the last
    // call was made in an earlier frame.
    static const std::vector<OverlayCommand>& Commands();
    static void Clear();

private:
    static void Add(OverlayCommand command);
};

} // namespace eng
