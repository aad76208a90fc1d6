#pragma once
// SdlEventTranslator: SDL events into the engine's terms. Mouse left and the first
// finger down are the primary pointer (positions in drawable pixels from the bottom
// left; further fingers only change the touch count); Escape and the Android back key are
// the back key; quitting asks the application to quit; minimising, hiding, going to the
// background or (optionally) losing focus pauses the application, and coming back
// resumes it. Motion is coalesced: one move per run of motion events, so a recording
// stays small. Window size changes are the platform's business (it knows the window).
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

union SDL_Event;

namespace eng {

class SdlEventTranslator {
public:
    struct Metrics {
        glm::vec2 windowSize{540.0f, 960.0f};   // in window coordinates (points)
        glm::vec2 drawableSize{540.0f, 960.0f}; // in pixels
        // The game's picture in the drawable (x, y, width, height; pixels from the bottom
        // left); width 0: the whole drawable. Pointer positions are relative to it.
        glm::vec4 pictureRect{0.0f};
    };

    void SetMetrics(const Metrics& metrics) { m_metrics = metrics; }
    void SetPauseOnFocusLoss(bool on) { m_pauseOnFocusLoss = on; }

    void Handle(const SDL_Event& event);
    // Queues a pending coalesced move; call after the last event of a pump.
    void Flush();

    int fingers() const { return static_cast<int>(m_fingers.size()); }
    bool paused() const { return m_paused; }
    // Minimised, hidden or in the background: nothing of the frame is seen.
    bool hidden() const { return m_minimised || m_hidden || m_background; }

private:
    glm::vec2 FromWindow(float x, float y) const;
    glm::vec2 FromTouch(float x, float y) const;
    glm::vec2 ToPicture(const glm::vec2& drawable) const;
    void QueueMove(const glm::vec2& position, int touchCount);
    void UpdatePause();

    Metrics m_metrics;
    bool m_pauseOnFocusLoss = true;
    bool m_mouseHeld = false;
    std::vector<int64_t> m_fingers;
    int64_t m_primary = -1;
    bool m_hasPrimary = false;
    glm::vec2 m_primaryPosition{0.0f};
    bool m_pendingMove = false;
    glm::vec2 m_movePosition{0.0f};
    int m_moveTouches = 0;
    bool m_minimised = false, m_hidden = false, m_background = false, m_unfocused = false;
    bool m_paused = false;
};

} // namespace eng
