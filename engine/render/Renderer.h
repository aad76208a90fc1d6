#pragma once
// Renderer: the base of everything drawn in the world. It carries the materials (one per
// sub-mesh), the shadow and sorting flags and the world bounds that culling, sorting and
// gameplay hit tests use. Reflected fields: "enabled", "materials" (material names),
// "castShadows", "receiveShadows", "sortingOrder".
//
// Materials follow the usual engine rule: sharedMaterial is the asset every object with
// it shares; material() gives this renderer its own copy on first use, so a change of
// colour for one bottle leaves the others alone.
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Mesh;

class Renderer : public Behaviour {
public:
    ~Renderer() override;
    void Reflect(Fields& f) override;
    void OnEnable() final;
    void OnDisable() final;

    // The world box around what is drawn: localBounds through the object's world matrix.
    Bounds bounds() const;
    // The box in the object's own space.
    virtual Bounds localBounds() const = 0;
    // What is drawn now; nullptr draws nothing.
    virtual const Mesh* drawMesh() const = 0;

    // The first slot; nullptr when there are no materials.
    const MaterialPtr& sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr material);
    const std::vector<MaterialPtr>& sharedMaterials() const;
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    // The first slot as this renderer's own copy (made on first use; an empty list gets
    // a copy of the "missing" material).
    Material& material();
    // Every slot as this renderer's own copy.
    const std::vector<MaterialPtr>& materials();
    int materialCount() const { return static_cast<int>(sharedMaterials().size()); }

    bool castShadows() const { return m_castShadows; }
    void SetCastShadows(bool on) { m_castShadows = on; }
    bool receiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool on) { m_receiveShadows = on; }
    // Orders transparent renderers of one queue before distance does (higher: later, on top).
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order);

    // Drawn by at least one camera in the last rendered frame.
    bool isVisible() const;

    // Renderers that are enabled on active objects of live scenes, in the order they
    // were enabled.
    static const std::vector<Renderer*>& Enabled();

protected:
    Renderer() = default;

private:
    friend class RenderSystem;
    void Resolve() const;
    MaterialPtr& OwnCopy(size_t slot);

    std::vector<std::string> m_materialKeys;
    mutable std::vector<MaterialPtr> m_materials;
    mutable std::vector<uint8_t> m_owned; // slot holds this renderer's own copy
    mutable bool m_dirty = true;
    bool m_castShadows = true;
    bool m_receiveShadows = true;
    int m_sortingOrder = 0;
    uint64_t m_visibleFrame = 0;
    bool m_registered = false;

    static inline uint64_t s_renderedFrame = 0; // advanced by RenderSystem
};

} // namespace eng
