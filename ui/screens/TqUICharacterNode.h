#pragma once
// TqUICharacterNode: one cell of the first-run character choice. The selected cell is
// shared by all cells (CurrCharacter); every other cell shows its frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}

class TqUICharacterNode : public eng::Behaviour {
public:
    static inline eng::Ref<TqUICharacterNode> CurrCharacter; // the selected cell, for the run

    int m_id = 0;
    eng::Ref<eng::GameObject> m_selectedFrame;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void Update() override;

    void SetSelect();
    bool IsSelected() const { return CurrCharacter.Get() == this; }

private:
    void UpdateFrame();
};
