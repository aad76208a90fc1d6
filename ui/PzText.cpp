#include "ui/PzText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(Pz::PzText)

namespace Pz {

eng::TextGraphic* PzText::Label() const
{
    if (m_text)
        return m_text.Get();
    if (m_tmpText)
        return m_tmpText.Get();
    return nullptr;
}

std::optional<std::string> PzText::GetText() const
{
    if (const eng::TextGraphic* label = Label())
        return label->text();
    return std::nullopt;
}

void PzText::SetText(const std::string& s)
{
    if (eng::TextGraphic* label = Label())
        label->SetText(s);
}

glm::vec4 PzText::GetColor() const
{
    const eng::TextGraphic* label = Label();
    return label ? label->color() : glm::vec4(1.0f);
}

void PzText::SetColor(const glm::vec4& c)
{
    if (eng::TextGraphic* label = Label())
        label->SetColor(c);
}

void PzText::OnValidate()
{
    if (!m_validate)
        return;
    m_validate = false;
    m_text = gameObject().GetComponent<eng::Text>();
    m_tmpText = gameObject().GetComponent<eng::RichText>();
}

void PzText::Reflect(eng::Fields& f)
{
    f.Field("m_validate", m_validate);
    f.Field("m_text", m_text);
    f.Field("m_tmpText", m_tmpText);
}

} // namespace Pz
