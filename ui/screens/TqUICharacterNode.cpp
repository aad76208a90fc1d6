/*
 * Keeps the frames in step with the shared selection by polling: SetSelect only moves
 * CurrCharacter, and the enabled cells notice it in their next Update.
 */
#include "ui/screens/TqUICharacterNode.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqUICharacterNode)

void TqUICharacterNode::Reflect(eng::Fields& f)
{
    f.Field("m_id", m_id);
    f.Field("m_selectedFrame", m_selectedFrame);
}

void TqUICharacterNode::OnEnable()
{
    // Cell 0 is the default only while nothing is selected, so enabling the grid again keeps an
    // earlier choice.
    if (!CurrCharacter && m_id == 0)
        CurrCharacter = this;
    UpdateFrame();
}

void TqUICharacterNode::Update() { UpdateFrame(); }

void TqUICharacterNode::SetSelect() { CurrCharacter = this; }

void TqUICharacterNode::UpdateFrame()
{
    if (eng::GameObject* frame = m_selectedFrame.Get()) {
        const bool show = !IsSelected();
        if (frame->activeSelf() != show)
            frame->SetActive(show);
    }
}
