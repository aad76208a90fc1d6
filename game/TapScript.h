#pragma once
// TapScript: presses named buttons in order, the way a player would (--tap). Once the
// previous press is over and TAP_GAP seconds have passed, it waits until a button whose
// object is named NAME (or starts with NAME, for "NAME*") is visible, interactable and
// standing still on screen under an enabled page (or, outside pages, an enabled
// canvas), then puts a finger on its centre through the input queue: down, and up
// HOLD_FRAMES frames later. Attached to the engine, it looks in the present phase, after
// the frame has been drawn, so its events apply at the start of the next frame.
#include "engine/core/Engine.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace eng {
class Button;
}

class TapScript final : public eng::EngineSystem {
public:
    static constexpr float TAP_GAP = 0.5f;   // real seconds between two presses
    static constexpr int HOLD_FRAMES = 3;    // frames the finger stays down
    static constexpr float SHOWN_ALPHA = 0.99f;
    static constexpr float PAGE_SHOWN = 0.99f;

    explicit TapScript(std::vector<std::string> names);
    ~TapScript() override;
    TapScript(const TapScript&) = delete;
    TapScript& operator=(const TapScript&) = delete;

    void Attach();
    // One look at the finished frame: the next press, or the release of the current one.
    void Step();
    void Present() override { Step(); }

    // Every press made and released.
    bool Done() const { return m_next >= m_names.size() && m_releaseAt < 0; }
    size_t TapsDone() const { return m_next; }
    // "tap <NAME> not done in <n> frames" for the first press not made.
    std::string NotDoneMessage(int frames) const;

    // NAME matches exactly; "NAME*" matches names starting with NAME.
    static bool Matches(const std::string& pattern, const std::string& name);
    // A button a finger can press now: its screen centre. In hierarchy order.
    static eng::Button* FindPressable(const std::string& pattern, glm::vec2& centre);

private:
    std::vector<std::string> m_names;
    bool m_attached = false;
    size_t m_next = 0;            // index of the next press
    int m_releaseAt = -1;         // frame of the pending release
    glm::vec2 m_pressAt{0.0f};
    float m_lastRelease = -1e9f;  // unscaled time of the last release (start of the run)
    // The candidate must stand still for a frame (panels slide in).
    glm::vec2 m_seenAt{0.0f};
    int m_seenFrame = -10;
};
