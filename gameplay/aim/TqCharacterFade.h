#pragma once
// TqCharacterFade: keeps the aim visible through the character. The camera looks over
// the character's shoulder at the bottles, so its body often stands between the camera
// and the target circle. While the character's projected bounds cover the centre of a
// circle in use, its meshes fade to FADED_ALPHA (drawn as transparent copies of their
// materials); once nothing is covered they fade back and get their own materials again.
//
// TqPlayer adds it to its object. It reads the materials each frame, so skins and the
// body-material swaps of the player keep working under it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {
class Camera;
class MeshRenderer;
} // namespace eng
class TqTargetHandler;
class TqTargetMov;

class TqCharacterFade : public eng::Behaviour {
public:
    static constexpr float FADED_ALPHA = 0.3f;
    static constexpr float FADE_SPEED = 6.0f; // alpha per real second (about 0.1 s for a fade)

    eng::Ref<TqTargetMov> m_targetMov; // found in the scene when empty

    float alpha() const { return m_alpha; }
    // The character's screen rectangle (pixels, y up) as the camera sees it now:
    // (min x, min y, max x, max y); empty (min > max) when nothing of it is drawn.
    glm::vec4 ScreenBounds(const eng::Camera& camera) const;
    // Whether the centre of a circle in use lies inside ScreenBounds.
    bool CoversATarget() const;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void Reflect(eng::Fields& f) override;

private:
    void Apply(float alpha);
    eng::MaterialPtr FadedCopy(const eng::MaterialPtr& base, float alpha);
    // Whether every mesh still holds the slots the last Apply left on it; and the record
    // of them (per mesh: its pointer, its slot count, then its slots).
    bool SlotsAsApplied(const std::vector<eng::MeshRenderer*>& meshes) const;
    void RecordSlots(const std::vector<eng::MeshRenderer*>& meshes);
    std::vector<const void*> m_appliedSlots;

    float m_alpha = 1.0f;
    float m_applied = 1.0f;
    // Faded copy per original material, and the way back.
    std::unordered_map<const eng::Material*, eng::MaterialPtr> m_copies;
    std::unordered_map<const eng::Material*, eng::MaterialPtr> m_originals;
    // The meshes under the character (shown ones, and all of them), looked up again only
    // when the hierarchy changed (World::structureVersion): skins and effects come and go
    // rarely, frames come every frame.
    struct MeshList {
        uint64_t version = 0;
        std::vector<eng::MeshRenderer*> meshes;
    };
    const std::vector<eng::MeshRenderer*>& Meshes(MeshList& list, bool includeInactive) const;
    mutable MeshList m_shownMeshes;
    mutable MeshList m_allMeshes;
    // ScreenBounds; with covers, it also tells whether a circle's centre (m_centres) is
    // inside, and stops projecting as soon as one is.
    glm::vec4 Project(const eng::Camera& camera, bool* covers) const;
    // Kept across frames, so a frame's look at the circles allocates nothing.
    mutable std::vector<TqTargetHandler*> m_circles;
    mutable std::vector<glm::vec2> m_centres;
};
