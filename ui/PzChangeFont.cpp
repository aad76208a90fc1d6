#include "ui/PzChangeFont.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

ENG_REGISTER_COMPONENT(Pz::PzChangeFont)
ENG_REGISTER_COMPONENT(Pz::PzChangeTMPFont)

namespace Pz {
namespace {
template <class Label> void SetFontOfAll(const std::string& font)
{
    for (Label* label : eng::FindObjectsOfType<Label>(true))
        label->SetFont(font);
}
} // namespace

void PzChangeFont::ChangeFont() { SetFontOfAll<eng::Text>(m_newFont); }
void PzChangeFont::Reflect(eng::Fields& f) { f.Field("m_newFont", m_newFont); }

void PzChangeTMPFont::ChangeFont() { SetFontOfAll<eng::RichText>(m_newAsset); }
void PzChangeTMPFont::Reflect(eng::Fields& f) { f.Field("m_newAsset", m_newAsset); }

} // namespace Pz
