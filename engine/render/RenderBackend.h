#pragma once
// RenderBackend: what a graphics device must offer the render system. A frame is
// BeginFrame, then per camera BeginPass, its sorted Draw calls and EndPass, then
// EndFrame. Items point at meshes and materials that stay alive until EndFrame; a back
// end that keeps GPU copies keys them on Mesh::id/version and Material::id/version and
// frees a mesh's copy when ReleaseMesh names it. Everything runs on the main thread.
#include "engine/render/Camera.h"

#include <cstdint>

namespace eng {

class Material;
class Mesh;

// One camera's view of the frame.
struct CameraPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec4 pixelRect{0.0f}; // x, y, width, height in pixels from the bottom left
    glm::vec4 clearColour{0.0f, 0.0f, 0.0f, 1.0f};
    CameraClear clear = CameraClear::COLOUR;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
};

// One mesh range drawn with one material.
struct DrawItem {
    const Mesh* mesh = nullptr;
    uint32_t meshId = 0;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    const Material* material = nullptr;
    glm::mat4 world{1.0f};
    uint64_t sortKey = 0;   // ascending: the order items are submitted in
    float depth = 0.0f;     // distance of the bounds' centre along the camera's forward
    uint32_t order = 0;     // gather order: breaks ties of equal keys
    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    // False for a back end that draws nothing and records nothing: the render system
    // then skips culling, sorting and the draw items altogether.
    virtual bool ConsumesDrawItems() const { return true; }
    // width and height: the drawable surface in pixels.
    virtual void BeginFrame(int width, int height) = 0;
    virtual void BeginPass(const CameraPass& pass) = 0;
    virtual void Draw(const DrawItem& item) = 0;
    virtual void EndPass() = 0;
    virtual void EndFrame() = 0;
    // The mesh with this id is gone.
    virtual void ReleaseMesh(uint32_t /*meshId*/) {}
};

} // namespace eng
