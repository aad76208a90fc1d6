#pragma once
// PzTextPopupHandler: the pool of floating texts. ShowText takes the first free
// pop-up, or restarts the first one when all are busy.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Pz {

class PzTextPopup;

class PzTextPopupHandler : public eng::Behaviour {
public:
    static inline eng::Ref<PzTextPopupHandler> I;

    std::vector<eng::Ref<PzTextPopup>> m_texts; // the pop-ups under it when not set

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    PzTextPopup* ShowText(const glm::vec3& pos, const std::string& text, const glm::vec4& c, float speed);
    // Keeps the text's own colour.
    PzTextPopup* ShowText(const glm::vec3& pos, const std::string& text, float speed);
    // The first pop-up that is off; the first one when all are busy; none without any.
    PzTextPopup* GetText() const;
};

} // namespace Pz
