#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"
#include "engine/core/Reflect.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/World.h"

#include <typeinfo>

namespace eng {
namespace {

// Serialised fields recorded as a flat tape, then played back into an object of the
// same type: no text conversion, and references can be remapped on the way.
struct TapeItem {
    glm::vec4 v{0.0f};
    std::string s;
    // Holds integer fields as well as array sizes.
    size_t n = 0;
    Handle h{};
};

class TapeWriter final : public Fields {
public:
    explicit TapeWriter(std::vector<TapeItem>& tape) : m_tape(tape) {}
    void Field(const char*, bool& v) override { Push().v.x = v ? 1.0f : 0.0f; }
    void Field(const char*, int& v) override { Push().n = static_cast<size_t>(static_cast<uint32_t>(v)); }
    void Field(const char*, float& v) override { Push().v.x = v; }
    void Field(const char*, std::string& v) override { Push().s = v; }
    void Field(const char*, glm::vec2& v) override { Push().v = glm::vec4(v, 0, 0); }
    void Field(const char*, glm::vec3& v) override { Push().v = glm::vec4(v, 0); }
    void Field(const char*, glm::vec4& v) override { Push().v = v; }
    void Field(const char*, glm::quat& v) override { Push().v = glm::vec4(v.x, v.y, v.z, v.w); }
    void Reference(const char*, RefBase& ref, const RefTarget&) override { Push().h = ref.GetHandle(); }
    void TemplateReference(const char*, TemplateRefBase& ref, const RefTarget&) override
    {
        TapeItem& item = Push();
        item.s = ref.path();
        item.h = ref.loadedHandle();
    }
    size_t BeginArray(const char*, size_t size) override { Push().n = size; return size; }
    void EndArray() override {}
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    bool writes() const override { return false; } // the original may be live

private:
    TapeItem& Push() { return m_tape.emplace_back(); }
    std::vector<TapeItem>& m_tape;
};

class TapeReader final : public Fields {
public:
    TapeReader(const std::vector<TapeItem>& tape, const std::unordered_map<Object*, Object*>& map)
        : m_tape(tape), m_map(map) {}
    void Field(const char*, bool& v) override { v = Next().v.x != 0.0f; }
    void Field(const char*, int& v) override { v = static_cast<int>(static_cast<uint32_t>(Next().n)); }
    void Field(const char*, float& v) override { v = Next().v.x; }
    void Field(const char*, std::string& v) override { v = Next().s; }
    void Field(const char*, glm::vec2& v) override { v = glm::vec2(Next().v); }
    void Field(const char*, glm::vec3& v) override { v = glm::vec3(Next().v); }
    void Field(const char*, glm::vec4& v) override { v = Next().v; }
    void Field(const char*, glm::quat& v) override
    {
        const glm::vec4 q = Next().v;
        v = glm::quat(q.w, q.x, q.y, q.z);
    }
    void Reference(const char*, RefBase& ref, const RefTarget&) override
    {
        Object* target = Object::Resolve(Next().h);
        auto it = m_map.find(target);
        ref.SetObject(it != m_map.end() ? it->second : target);
    }
    // The copy names the same template and shares what the original loaded of it.
    void TemplateReference(const char*, TemplateRefBase& ref, const RefTarget&) override
    {
        const TapeItem& item = Next();
        Object* target = Object::Resolve(item.h);
        auto it = m_map.find(target);
        ref.SetPath(item.s);
        ref.SetLoaded(it != m_map.end() ? it->second : target);
    }
    size_t BeginArray(const char*, size_t) override { return Next().n; }
    void EndArray() override {}
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}

private:
    const TapeItem& Next() { return m_tape[m_pos++]; }
    const std::vector<TapeItem>& m_tape;
    const std::unordered_map<Object*, Object*>& m_map;
    size_t m_pos = 0;
};

// Creates the copy of one node and then of its children, depth first, without field values. map
// and pairs are shared by the whole recursion.
GameObject* CopyNode(const GameObject& src, Scene* scene, Transform* parent,
                     std::unordered_map<Object*, Object*>& map,
                     std::vector<std::pair<Component*, Component*>>& pairs)
{
    World& world = World::Get();
    GameObject* dst = world.NewObject(src.name(), scene, parent);
    dst->SetTag(src.tag());
    dst->SetLayer(src.layer());
    const Transform& st = src.transform();
    // A special transform type has to be put in place before anything records the address of the
    // copy's transform. If the type is not registered, the copy keeps the transform it was created
    // with.
    if (typeid(st) != typeid(Transform)) {
        if (const TypeInfo* info = TypeRegistry::Find(typeid(st)))
            world.ReplaceTransform(*dst, info->create());
    }
    map[const_cast<GameObject*>(&src)] = dst;
    map[const_cast<Transform*>(&st)] = &dst->transform();
    pairs.emplace_back(const_cast<Transform*>(&st), &dst->transform());
    // Starts at 1 because the transform has been paired above.
    for (size_t i = 1; i < src.components().size(); ++i) {
        Component* sc = src.components()[i].get();
        const TypeInfo* info = TypeRegistry::Find(typeid(*sc));
        if (!info) {
            Log::Error(std::string("Instantiate: component type ") + typeid(*sc).name() + " of '" + src.Path() +
                       "' is not registered; it is left out of the copy");
            continue;
        }
        Component* dc = dst->AddComponent(*info);
        // A component that could not be added gets no map entry, so references to it still lead to
        // the original.
        if (!dc)
            continue;
        dc->SetEnabled(sc->enabled());
        map[sc] = dc;
        pairs.emplace_back(sc, dc);
    }
    if (!src.activeSelf())
        dst->SetActive(false);
    for (Transform* child : st.children())
        CopyNode(child->gameObject(), scene, &dst->transform(), map, pairs);
    return dst;
}

} // namespace

GameObject* CopyTree(const GameObject& src, Scene* scene, Transform* parent)
{
    std::unordered_map<Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject* root = CopyNode(src, scene, parent, map, pairs);
    std::vector<TapeItem> tape;
    // Fields are copied only now that the map is complete: a component on the root may refer to
    // the last child. The tape is emptied for each pair, since every reader starts at item 0.
    for (auto& [from, to] : pairs) {
        tape.clear();
        TapeWriter writer(tape);
        from->Reflect(writer);
        TapeReader reader(tape, map);
        to->Reflect(reader);
    }
    return root;
}

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays)
{
    World& world = World::Get();
    // Built outside any live scene, so that Awake sees a complete copy.
    GameObject* copy = CopyTree(original, world.templateScene(), nullptr);
    copy->SetName(original.name() + "(Clone)");
    if (!parent) {
        // The pose is set before the move, so the copy enters the active scene already in place.
        copy->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
        world.MoveToScene(*copy, world.activeScene());
    } else if (worldPositionStays) {
        // The copy has no parent yet, so it first takes the original's world pose, which SetParent
        // is then told to keep.
        copy->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
        copy->transform().SetParent(parent, true);
    } else {
        copy->transform().SetParent(parent, false);
    }
    return copy;
}

// Position and rotation are world values even with a parent: they are set while the copy has none,
// and SetParent is told to keep them.
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation, Transform* parent)
{
    World& world = World::Get();
    GameObject* copy = CopyTree(original, world.templateScene(), nullptr);
    copy->SetName(original.name() + "(Clone)");
    copy->transform().SetPositionAndRotation(position, rotation);
    if (parent)
        copy->transform().SetParent(parent, true);
    else
        world.MoveToScene(*copy, world.activeScene());
    return copy;
}

} // namespace eng
