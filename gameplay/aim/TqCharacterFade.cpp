#include "gameplay/aim/TqCharacterFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"

#include <algorithm>
#include <cmath>
#include <vector>

ENG_REGISTER_COMPONENT(TqCharacterFade)

const std::vector<eng::MeshRenderer*>& TqCharacterFade::Meshes(MeshList& list, bool includeInactive) const
{
    const uint64_t version = eng::World::Get().structureVersion();
    if (list.version != version) {
        list.version = version;
        list.meshes.clear();
        gameObject().GetComponentsInChildren(list.meshes, includeInactive);
    }
    return list.meshes;
}

glm::vec4 TqCharacterFade::ScreenBounds(const eng::Camera& camera) const { return Project(camera, nullptr); }

glm::vec4 TqCharacterFade::Project(const eng::Camera& camera, bool* covers) const
{
    glm::vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
    // The rectangle only grows, mesh by mesh: a circle's centre inside part of it is
    // inside all of it, and the rest need not be projected.
    const auto inside = [&r](const glm::vec2& p) { return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w; };
    if (covers)
        *covers = false;
    // The camera's matrices once for all the corners, as one world-to-clip matrix (a
    // corner costs one product instead of two), and its view depth from the view matrix.
    const eng::Camera::Projection projection = camera.projection();
    const glm::mat4 worldToClip = projection.projection * projection.view;
    const glm::mat4& view = projection.view;
    const glm::vec4& pixels = projection.pixels;
    // Meshes only: trails and effects under the character are no part of its body.
    for (const eng::MeshRenderer* mesh : Meshes(m_shownMeshes, false)) {
        if (!mesh->enabled() || !mesh->drawMesh())
            continue;
        const eng::Bounds b = mesh->bounds();
        const glm::vec3 lo = b.min(), hi = b.max();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            const float depth = (view[0][2] * corner.x + view[1][2] * corner.y) + (view[2][2] * corner.z + view[3][2]);
            if (depth <= 0.0f)
                continue; // behind the camera
            const glm::vec4 clip = worldToClip * glm::vec4(corner, 1.0f);
            // A point in the camera's plane has no perspective image: no infinities.
            const float w = std::fabs(clip.w) < 1e-12f ? (clip.w < 0.0f ? -1e-12f : 1e-12f) : clip.w;
            const glm::vec2 s = glm::vec2(pixels.x, pixels.y) + (glm::vec2(clip) / w + 1.0f) * 0.5f * glm::vec2(pixels.z, pixels.w);
            r = glm::vec4(std::min(r.x, s.x), std::min(r.y, s.y), std::max(r.z, s.x), std::max(r.w, s.y));
        }
        if (covers && std::any_of(m_centres.begin(), m_centres.end(), inside)) {
            *covers = true;
            return r;
        }
    }
    return r;
}

bool TqCharacterFade::CoversATarget() const
{
    const eng::Camera* camera = eng::Camera::main();
    const TqTargetMov* aim = m_targetMov.Get();
    if (!camera || !aim)
        return false;
    aim->GetActiveTargets(m_circles);
    if (m_circles.empty())
        return false;
    m_centres.clear();
    for (const TqTargetHandler* c : m_circles)
        m_centres.emplace_back(c->transform().position());
    bool covers = false;
    Project(*camera, &covers);
    return covers;
}

void TqCharacterFade::Start()
{
    // Meshes are made on their first use. Ask for every one under the character now, in
    // the frame that builds the level, rather than in the play frame that first projects it.
    for (const eng::MeshRenderer* mesh : Meshes(m_allMeshes, true))
        mesh->drawMesh();
}

void TqCharacterFade::LateUpdate()
{
    if (!m_targetMov)
        m_targetMov = eng::FindObjectOfType<TqTargetMov>();
    const float goal = CoversATarget() ? FADED_ALPHA : 1.0f;
    // Real time: the last kick slows the game's clock, the fade should not.
    const float step = FADE_SPEED * eng::Time::unscaledDeltaTime;
    m_alpha = m_alpha < goal ? std::min(goal, m_alpha + step) : std::max(goal, m_alpha - step);
    Apply(m_alpha);
}

void TqCharacterFade::OnDisable()
{
    m_alpha = 1.0f;
    Apply(1.0f);
}

eng::MaterialPtr TqCharacterFade::FadedCopy(const eng::MaterialPtr& base, float alpha)
{
    eng::MaterialPtr& copy = m_copies[base.get()];
    if (!copy) {
        copy = base->Clone(base->name() + " (faded)");
        copy->SetTransparency(eng::Transparency::Transparent);
        m_originals[copy.get()] = base;
    }
    const glm::vec4 c = base->colour();
    if (copy->colour() != glm::vec4(c.r, c.g, c.b, c.a * alpha))
        copy->SetColour(glm::vec4(c.r, c.g, c.b, c.a * alpha));
    return copy;
}

bool TqCharacterFade::SlotsAsApplied(const std::vector<eng::MeshRenderer*>& meshes) const
{
    size_t k = 0;
    for (const eng::MeshRenderer* mesh : meshes) {
        const std::vector<eng::MaterialPtr>& slots = mesh->sharedMaterials();
        if (k + 2 + slots.size() > m_appliedSlots.size() || m_appliedSlots[k] != mesh ||
            m_appliedSlots[k + 1] != reinterpret_cast<const void*>(slots.size()))
            return false;
        k += 2;
        for (const eng::MaterialPtr& slot : slots)
            if (m_appliedSlots[k++] != slot.get())
                return false;
    }
    return k == m_appliedSlots.size();
}

void TqCharacterFade::RecordSlots(const std::vector<eng::MeshRenderer*>& meshes)
{
    m_appliedSlots.clear();
    for (const eng::MeshRenderer* mesh : meshes) {
        const std::vector<eng::MaterialPtr>& slots = mesh->sharedMaterials();
        m_appliedSlots.push_back(mesh);
        m_appliedSlots.push_back(reinterpret_cast<const void*>(slots.size()));
        for (const eng::MaterialPtr& slot : slots)
            m_appliedSlots.push_back(slot.get());
    }
}

void TqCharacterFade::Apply(float alpha)
{
    const bool faded = alpha < 1.0f;
    if (!faded && m_applied >= 1.0f)
        return; // nothing of ours is on the meshes
    const std::vector<eng::MeshRenderer*>& meshes = Meshes(m_allMeshes, true);
    // Faded before and still faded, with every slot as the last pass left it: each holds
    // our copy of its material already, and only the copies' colours may have to follow
    // the alpha or their originals.
    if (faded && m_applied < 1.0f && SlotsAsApplied(meshes)) {
        m_applied = alpha;
        for (auto& [base, copy] : m_copies) {
            const glm::vec4 c = base->colour();
            if (copy->colour() != glm::vec4(c.r, c.g, c.b, c.a * alpha))
                copy->SetColour(glm::vec4(c.r, c.g, c.b, c.a * alpha));
        }
        return;
    }
    m_applied = alpha;
    for (eng::MeshRenderer* mesh : meshes) {
        // A new list of slots is built only when one changes, and a mesh of one slot has
        // it replaced in place.
        const std::vector<eng::MaterialPtr>& slots = mesh->sharedMaterials();
        std::vector<eng::MaterialPtr> changed;
        for (size_t i = 0; i < slots.size(); ++i) {
            const eng::MaterialPtr& slot = slots[i];
            if (!slot)
                continue;
            // The material the character has of its own: the original of our copy, or
            // whatever a skin or the player put there since.
            const auto original = m_originals.find(slot.get());
            const eng::MaterialPtr base = original != m_originals.end() ? original->second : slot;
            eng::MaterialPtr want = faded ? FadedCopy(base, alpha) : base;
            if (want == slot)
                continue;
            if (slots.size() == 1) {
                mesh->SetSharedMaterial(std::move(want));
                break;
            }
            if (changed.empty())
                changed = slots;
            changed[i] = std::move(want);
        }
        if (!changed.empty())
            mesh->SetSharedMaterials(std::move(changed));
    }
    RecordSlots(meshes);
}

void TqCharacterFade::Reflect(eng::Fields& f) { f.Field("m_targetMov", m_targetMov); }
