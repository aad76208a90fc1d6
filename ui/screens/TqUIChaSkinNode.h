#pragma once
// TqUIChaSkinNode: one character cell of the skins page: the picture (a black
// silhouette while locked), a tick when in use, a question mark for a locked character
// without a price, and on a locked cell a tag saying how it unlocks.
#include "data/CharacterSkin.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class TqUIChaSkinNode : public eng::Behaviour {
public:
    int m_id = 0;
    eng::Ref<eng::Image> m_pic;
    eng::Ref<eng::GameObject> m_tickIcon;
    eng::Ref<eng::GameObject> m_questionMark;
    eng::Ref<eng::TextGraphic> m_unlockHint; // how a locked character unlocks
    CharacterSkin m_skin;

    void Reflect(eng::Fields& f) override;

    void SetSkin(const CharacterSkin& c);
    bool IsUnlocked() const;
    bool IsUsing() const;
    const CharacterSkin& GetSkinInfo() const { return m_skin; }
};
