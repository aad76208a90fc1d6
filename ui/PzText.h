#pragma once
// PzText: sets and reads a label's text and colour whichever of the two label kinds
// (plain Text or RichText) the object carries. The first validation pass fills both
// references from the labels on the same object; after that they stay as stored.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>

namespace Pz {

class PzText : public eng::Behaviour {
public:
    // Cleared by the first validation pass. Kept here rather than by deriving from the
    // objects' validation base, which sits in a layer above the interface code.
    bool m_validate = true;
    eng::Ref<eng::Text> m_text;        // the label when it is a plain text
    eng::Ref<eng::RichText> m_tmpText; // the label when it is a rich text

    // The plain label's text, else the rich label's, else none.
    std::optional<std::string> GetText() const;
    void SetText(const std::string& s);
    // The label's colour, or opaque white without a label.
    glm::vec4 GetColor() const;
    void SetColor(const glm::vec4& c);

    void OnValidate() override;
    void Reflect(eng::Fields& f) override;

private:
    eng::TextGraphic* Label() const;
};

} // namespace Pz
