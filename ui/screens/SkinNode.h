#pragma once
// SkinNode: one bottle skin cell of the skins page: its icon (a black silhouette while
// locked), lock frame, tick when in use, question mark for a locked item without a
// price, "new" label after a purchase, the recap image of owned skins, and on a locked
// cell a tag saying how it unlocks.
#include "data/SkinCondition.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class SkinNode : public eng::Behaviour {
public:
    int m_id = 0;
    eng::Ref<eng::Image> m_icon;
    eng::Ref<eng::Image> m_frameImage;
    eng::Ref<eng::GameObject> m_tickIcon;
    eng::Ref<eng::GameObject> m_lockFrame;
    SkinCondition m_contidion;
    eng::Ref<eng::GameObject> m_newUnlockedText;
    eng::Ref<eng::GameObject> m_questionMark;
    eng::Ref<eng::Image> m_recapImage;
    eng::Ref<eng::TextGraphic> m_unlockHint; // how a locked skin unlocks

    void Reflect(eng::Fields& f) override;

    void SetCondition(const SkinCondition& c);
    void SetNewUnlocked();
    void UpdateCondition() { SetCondition(m_contidion); }
    const SkinCondition& GetCondition() const { return m_contidion; }
    bool IsUnlocked() const;
    bool IsUsing() const;
};

// Shows hint on a locked cell's tag (the label's parent), or hides the tag when empty.
void ShowUnlockHint(const eng::Ref<eng::TextGraphic>& label, const std::string& hint);
