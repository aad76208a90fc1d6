// libFuzzer target for the object loader (scenes, templates, levels): any bytes load
// or fail with one message, and what loads is fully destroyed again.
#include "FuzzSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace {

// Every kind of field a component can have.
struct FuzzPart {
    int m_count = 0;
    float m_weight = 0;
    std::vector<float> m_list;
    void Reflect(eng::Fields& f)
    {
        f.Field("m_count", m_count);
        f.Field("m_weight", m_weight);
        f.Field("m_list", m_list);
    }
};

class FuzzFields : public eng::Behaviour {
public:
    bool m_flag = false;
    int m_int = 0;
    float m_float = 0;
    std::string m_text;
    glm::vec2 m_v2{0};
    glm::vec3 m_v3{0};
    glm::vec4 m_colour{1};
    glm::quat m_rotation{1, 0, 0, 0};
    eng::Ref<eng::GameObject> m_target;
    eng::Ref<FuzzFields> m_peer;
    std::vector<int> m_ints;
    std::vector<eng::Ref<FuzzFields>> m_peers;
    std::vector<FuzzPart> m_parts;
    FuzzPart m_part;
    void Reflect(eng::Fields& f) override
    {
        f.Field("m_flag", m_flag);
        f.Field("m_int", m_int);
        f.Field("m_float", m_float);
        f.Field("m_text", m_text);
        f.Field("m_v2", m_v2);
        f.Field("m_v3", m_v3);
        f.Field("m_colour", m_colour);
        f.Field("m_rotation", m_rotation);
        f.Field("m_target", m_target);
        f.Field("m_peer", m_peer);
        f.Field("m_ints", m_ints);
        f.Field("m_peers", m_peers);
        f.Field("m_parts", m_parts);
        f.Field("m_part", m_part);
    }
};

} // namespace

ENG_REGISTER_COMPONENT(FuzzFields)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(fuzz::Quietly(data, size));
    static const bool setUp = [] {
        eng::Resources::SetAssetDir("fuzz-no-assets");
        return true;
    }();
    (void)setUp;
    eng::Scene& scene = *eng::World::Get().templateScene();
    const size_t before = eng::World::Get().objectCount();
    for (bool asScene : {false, true}) {
        eng::LoadResult r = asScene ? eng::ObjectFile::LoadSceneText(text, "scenes/Fuzz.json", scene)
                                    : eng::ObjectFile::LoadTreeText(text, "Templates/Fuzz.json", scene);
        if (r.ok() == r.roots.empty() && !(r.ok() && asScene))
            std::abort(); // a tree that loads has its root; a failure leaves nothing
        if (!r.ok() && eng::World::Get().objectCount() != before)
            std::abort(); // nothing half-built is left behind
        for (eng::GameObject* root : r.roots)
            eng::DestroyImmediate(root);
    }
    return 0;
}
