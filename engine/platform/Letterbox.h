#pragma once
// Letterbox: keeps the game's portrait aspect in a window of any shape. The game draws
// into a picture of the design aspect, fitted to the window and centred; the rest of the
// window stays black. While the window has the design aspect (to half a percent) the
// game draws straight to it; otherwise into an off-screen framebuffer of the picture's
// size, copied to the window before each frame is shown. Screen and the pointer follow
// the picture, so the layout never sees the window's shape.
#include <glm/glm.hpp>

namespace eng {

class Letterbox {
public:
    static constexpr float ASPECT_TOLERANCE = 0.005f;

    // The picture in a drawable of that size: (x, y, width, height) in pixels from the
    // bottom left, the largest rectangle of the given aspect (width / height) that fits.
    static glm::ivec4 Fit(glm::ivec2 drawable, float aspect);

    Letterbox() = default;
    ~Letterbox();
    Letterbox(const Letterbox&) = delete;
    Letterbox& operator=(const Letterbox&) = delete;

    // The drawable size changed: the picture's new place.
    void Resize(glm::ivec2 drawable, float aspect);
    const glm::ivec4& picture() const { return m_picture; }
    glm::ivec2 drawable() const { return m_drawable; }
    // The picture is smaller than the window: drawing goes through the framebuffer.
    bool active() const { return m_active; }

    // Start of a frame: the game's drawing goes to the picture.
    void Bind();
    // End of a frame, before the swap: the picture into the window, bars black. The
    // window's framebuffer is bound afterwards.
    void Present();
    // Frees the framebuffer (the context is still current).
    void Release();

private:
    bool Ensure();

    glm::ivec2 m_drawable{0};
    glm::ivec4 m_picture{0};
    bool m_active = false;
    bool m_failed = false; // the framebuffer could not be made: draw to the window
    unsigned m_fbo = 0, m_colour = 0, m_depth = 0;
    glm::ivec2 m_fboSize{0};
};

} // namespace eng
