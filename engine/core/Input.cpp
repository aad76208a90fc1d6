#include "engine/core/Input.h"

#include <array>

namespace eng {
namespace {
struct KeyEvent {
    KeyCode key;
    bool down;
};
struct State {
    std::vector<PointerEvent> queued, frame;
    std::vector<KeyEvent> queuedKeys;
    bool held = false, down = false, up = false;
    glm::vec2 position{0.0f};
    int touches = 0;
    float queuedScroll = 0.0f, scroll = 0.0f;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{}, keyDown{}, keyUp{};
};
State& S()
{
    static State s;
    return s;
}
size_t K(KeyCode k) { return static_cast<size_t>(k); }
} // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().down; }
bool Input::GetMouseButton(int button) { return button == 0 && S().held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().up; }
glm::vec2 Input::mousePosition() { return S().position; }
int Input::touchCount() { return S().touches; }
bool Input::GetKeyDown(KeyCode key) { return key < KeyCode::Count && S().keyDown[K(key)]; }
bool Input::GetKey(KeyCode key) { return key < KeyCode::Count && S().keyHeld[K(key)]; }
bool Input::GetKeyUp(KeyCode key) { return key < KeyCode::Count && S().keyUp[K(key)]; }

float Input::scrollDelta() { return S().scroll; }

void Input::QueuePointer(const PointerEvent& e) { S().queued.push_back(e); }
void Input::QueueScroll(float notches) { S().queuedScroll += notches; }
void Input::QueueKey(KeyCode key, bool down) { S().queuedKeys.push_back({key, down}); }

void Input::QueueTap(const glm::vec2& position)
{
    QueuePointer({PointerPhase::Down, position, 1});
    QueuePointer({PointerPhase::Up, position, 0});
}

void Input::BeginFrame()
{
    State& s = S();
    s.down = s.up = false;
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.frame.clear();
    s.frame.swap(s.queued);
    for (const PointerEvent& e : s.frame) {
        s.position = e.position;
        if (e.phase == PointerPhase::Down && !s.held) {
            s.down = s.held = true;
        } else if (e.phase == PointerPhase::Up && s.held) {
            s.up = true;
            s.held = false;
        }
        s.touches = multiTouchEnabled ? e.touchCount : (e.touchCount > 0 ? 1 : 0);
    }
    for (const KeyEvent& k : s.queuedKeys) {
        if (k.down && !s.keyHeld[K(k.key)])
            s.keyDown[K(k.key)] = true;
        if (!k.down && s.keyHeld[K(k.key)])
            s.keyUp[K(k.key)] = true;
        s.keyHeld[K(k.key)] = k.down;
    }
    s.queuedKeys.clear();
    s.scroll = s.queuedScroll;
    s.queuedScroll = 0.0f;
}

// multiTouchEnabled lies outside State and keeps its value.
void Input::Reset() { S() = State{}; }
const std::vector<PointerEvent>& Input::FramePointerEvents() { return S().frame; }

} // namespace eng
