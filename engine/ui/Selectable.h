#pragma once
// Selectable: the base of controls (buttons, toggles). It knows whether it is
// interactable (its own switch and the canvas groups above), tracks the pointer over
// and on it, and shows its state by tinting its target graphic.
#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

#include <glm/glm.hpp>

namespace eng {

class Graphic;

enum class Transition { None = 0, ColorTint = 1 };

struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 selectedColor{0.961f, 0.961f, 0.961f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f; // seconds of unscaled time
    void Reflect(Fields& f);
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    // Its own switch and every canvas group above that takes part.
    bool IsInteractable() const;

    Transition transition() const { return m_transition; }
    void SetTransition(Transition t) { m_transition = t; }
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& c) { m_colors = c; }
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    SelectionState currentSelectionState() const;
    bool IsPressed() const { return isActiveAndEnabled() && IsInteractable() && m_pointerDown && m_pointerInside; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    void RefreshState(bool instant);

private:
    bool m_interactable = true;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    Ref<Graphic> m_targetGraphic;

    bool m_pointerInside = false;
    bool m_pointerDown = false;
    SelectionState m_shownState = SelectionState::Normal;
    bool m_stateShown = false;
    glm::vec4 m_tintFrom{1.0f};
    glm::vec4 m_tintTo{1.0f};
    float m_fadeElapsed = 0.0f;
    float m_fadeLength = 0.0f;
};

} // namespace eng
