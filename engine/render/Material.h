#pragma once
// Material: how a surface looks, as data: colour, optional texture, transparency,
// emission and a shading hint for the back end. Assets live in
// assets/materials/<name>.json and are shared through MaterialLibrary; a renderer that
// changes a material for one object works on its own copy (Renderer::material()).
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

enum class Transparency { Opaque, Transparent };
// Flat: lit per face (the faceted look); Lit: lit with the mesh's normals; Unlit: the
// colour as it stands.
enum class Shading { Flat, Lit, Unlit };

class Material {
public:
    static constexpr int QUEUE_OPAQUE = 2000;
    static constexpr int QUEUE_TRANSPARENT = 3000;
    // Queues above this are drawn back to front after the opaque ones.
    static constexpr int QUEUE_LAST_OPAQUE = 2500;

    explicit Material(std::string name = "Material");
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // A copy with its own id (an instance for one renderer).
    std::shared_ptr<Material> Clone(std::string name) const;

    const std::string& name() const { return m_name; }
    // Unique for the run: back ends key their state on it.
    uint32_t id() const { return m_id; }
    // Changes with every setter.
    uint32_t version() const { return m_version; }

    const glm::vec4& colour() const { return m_colour; }
    void SetColour(const glm::vec4& rgba);
    // The main texture's resource path; empty for none.
    const std::string& mainTexture() const { return m_texture; }
    void SetMainTexture(std::string path);
    Transparency transparency() const { return m_transparency; }
    void SetTransparency(Transparency t);
    bool isTransparent() const { return renderQueue() > QUEUE_LAST_OPAQUE; }
    // Added to the lit colour, unaffected by light (glowing caps, markers).
    const glm::vec3& emission() const { return m_emission; }
    void SetEmission(const glm::vec3& rgb);
    Shading shading() const { return m_shading; }
    void SetShading(Shading s);
    // 0..1: strength of a small specular highlight (glass, metal caps).
    float gloss() const { return m_gloss; }
    void SetGloss(float g);
    bool doubleSided() const { return m_doubleSided; }
    void SetDoubleSided(bool on);
    // The queue drawn in: the explicit one, else from the transparency.
    int renderQueue() const;
    void SetRenderQueue(int queue); // -1: from the transparency

private:
    void Changed() { ++m_version; }

    std::string m_name;
    uint32_t m_id = 0;
    uint32_t m_version = 1;
    glm::vec4 m_colour{1.0f};
    std::string m_texture;
    Transparency m_transparency = Transparency::Opaque;
    glm::vec3 m_emission{0.0f};
    Shading m_shading = Shading::Flat;
    float m_gloss = 0.0f;
    bool m_doubleSided = false;
    int m_renderQueue = -1;
};

using MaterialPtr = std::shared_ptr<Material>;

const char* ToString(Transparency t);
const char* ToString(Shading s);

} // namespace eng
