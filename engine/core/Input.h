#pragma once
// Pointer and key input for the current frame. The platform (or a test, or the bot)
// queues events; BeginFrame applies them, so presses seen during a frame began at its
// start. Positions are pixels from the bottom-left corner of the screen.
#include <glm/glm.hpp>

#include <vector>

namespace eng {

enum class KeyCode { Escape, Space, Return, Count };

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    glm::vec2 position{0.0f};
    int touchCount = 1; // fingers on the screen after this event (1 for a mouse)
};

class Input {
public:
    // Primary pointer (button 0: mouse left or first touch).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    static int touchCount();
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static inline bool multiTouchEnabled = true;
    // Mouse-wheel notches turned this frame (positive: away from the user, up a list).
    static float scrollDelta();

    static void QueuePointer(const PointerEvent& e);
    static void QueueKey(KeyCode key, bool down);
    static void QueueScroll(float notches);
    // A whole tap (down and up) at a position, as the bot and tests use it.
    static void QueueTap(const glm::vec2& position);

    // Engine loop: applies the queued events for this frame.
    static void BeginFrame();
    static void Reset();
    // Events applied in the current frame (for recording).
    static const std::vector<PointerEvent>& FramePointerEvents();
};

} // namespace eng
