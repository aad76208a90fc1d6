#include "engine/core/ObjectFile.h"

#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace eng {
namespace {

using json = nlohmann::json;

const char* TypeWord(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    // Signed, unsigned and floating-point numbers are separate kinds in the library and all end up
    // here.
    default: return "a number";
    }
}

// What TemplateRefs got wrong, reported once rather than at every load of the scene that
// holds them: a missing file an entry of a list names, a template without the target.
std::set<std::string, std::less<>>& ReportedMissing()
{
    static std::set<std::string, std::less<>> reported;
    return reported;
}

// A path reference waiting for its object. ref points straight at the field in the component, so
// that field must not move in memory before ResolveRefs has run.
struct PendingRef {
    RefBase* ref;
    RefTarget target;
    std::string path;
    std::string where;
};

// State of one load. A nested template load has its own Loader, so its paths and errors do not mix
// with those of the outer file.
struct Loader {
    std::string file;
    Scene& scene;
    std::vector<GameObject*> tops;
    std::vector<PendingRef> refs;
    std::string error;

    bool Fail(const std::string& where, const std::string& what)
    {
        // Keeps the first error only, since later ones are often its consequences. The false
        // result lets callers fail in a single return statement.
        if (error.empty())
            error = file + ": " + where + ": " + what;
        return false;
    }
    GameObject* Build(const json& j, Transform* parent, const std::string& parentPath);
    bool ReadComponent(Component& c, const json& j, const std::string& where);
    bool ResolveRefs();
    GameObject* FindPath(std::string_view path) const;
};

// Reads a component's fields from its JSON object; every member must be a known field.
class JsonFields final : public Fields {
public:
    JsonFields(Loader& loader, std::string where, const json& root) : m_loader(loader), m_where(std::move(where))
    {
        // The bottom frame is the component's own object. Its empty location text tells Where that
        // a field is at the top level.
        m_stack.push_back({&root, false, {}, 0, ""});
    }

    // Call after Reflect: unknown members can be told apart only when the component has asked for
    // the fields it knows. Frames still open are dropped first.
    bool Finish()
    {
        while (m_stack.size() > 1)
            m_stack.pop_back();
        CheckUnknown(m_stack.back());
        return m_loader.error.empty();
    }

    void Field(const char* name, bool& v) override
    {
        if (const json* j = Next(name)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                Bad(name, "true or false", *j);
        }
    }
    void Field(const char* name, int& v) override
    {
        if (const json* j = Next(name)) {
            double d = 0;
            if (Number(*j, d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
                d <= std::numeric_limits<int>::max())
                v = static_cast<int>(d);
            else
                Bad(name, "a whole number", *j);
        }
    }
    void Field(const char* name, float& v) override
    {
        if (const json* j = Next(name)) {
            double d = 0;
            if (Number(*j, d))
                v = static_cast<float>(d);
            else
                Bad(name, "a number", *j);
        }
    }
    void Field(const char* name, std::string& v) override
    {
        if (const json* j = Next(name)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                Bad(name, "a text", *j);
        }
    }
    void Field(const char* name, glm::vec2& v) override { Vector(name, &v.x, 2, 2); }
    void Field(const char* name, glm::vec3& v) override { Vector(name, &v.x, 3, 3); }
    void Field(const char* name, glm::vec4& v) override
    {
        const json* j = Peek(name);
        if (j && j->is_string()) { // "#RRGGBB" or "#RRGGBBAA"
            Next(name);
            if (!HexColour(j->get<std::string>(), v))
                Bad(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", *j);
            return;
        }
        v.w = 1.0f;
        Vector(name, &v.x, 3, 4);
    }
    void Field(const char* name, glm::quat& v) override
    {
        const json* j = Peek(name);
        if (j && j->is_array() && j->size() == 3) { // Euler degrees
            glm::vec3 e{0.0f};
            Vector(name, &e.x, 3, 3);
            v = EulerToQuat(e);
            return;
        }
        float q[4] = {v.x, v.y, v.z, v.w};
        if (!Vector(name, q, 4, 4))
            return;
        const glm::quat read(q[3], q[0], q[1], q[2]);
        const float length = glm::length(read);
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            m_loader.Fail(Where(name), "a rotation quaternion needs a length above zero");
            return;
        }
        v = read / length;
    }
    void Reference(const char* name, RefBase& ref, const RefTarget& target) override
    {
        const json* j = Next(name);
        if (!j)
            return;
        if (j->is_null()) {
            ref.Reset();
        } else if (j->is_string()) {
            m_loader.refs.push_back({&ref, target, j->get<std::string>(), Where(name)});
        } else if (j->is_object() && j->size() == 1 && j->contains("template") && (*j)["template"].is_string()) {
            const std::string path = (*j)["template"].get<std::string>();
            GameObject* tpl = LoadTemplate(path);
            if (!tpl && m_stack.back().isArray) {
                // One entry of a list (of levels, say) names a broken file: that entry is
                // left empty for its owner to skip; the file's own error is logged.
                ref.Reset();
                return;
            }
            if (!tpl) {
                m_loader.Fail(Where(name), "template \"" + path + "\" could not be loaded");
                return;
            }
            Object* o = target.find ? static_cast<Object*>(target.find(*tpl)) : tpl;
            if (!o)
                m_loader.Fail(Where(name), "template \"" + path + "\" has no " + target.typeName);
            ref.SetObject(o);
        } else {
            Bad(name, "an object path, {\"template\": path} or null", *j);
        }
    }
    // Only the path is kept: the template is read at the reference's first use. That its
    // file exists is checked now, so that a missing one is named with this file and entry.
    void TemplateReference(const char* name, TemplateRefBase& ref, const RefTarget&) override
    {
        const json* j = Next(name);
        if (!j)
            return;
        if (j->is_null()) {
            ref.SetPath({});
            return;
        }
        if (!j->is_object() || j->size() != 1 || !j->contains("template") || !(*j)["template"].is_string()) {
            Bad(name, "{\"template\": path} or null", *j);
            return;
        }
        std::string path = (*j)["template"].get<std::string>();
        if (!Resources::Resolve(path, {".json"})) {
            const std::string what = "template \"" + path + "\" not found under " + Resources::AssetDir();
            if (!m_stack.back().isArray) {
                m_loader.Fail(Where(name), what);
                return;
            }
            // An entry of a list is left empty for its owner to skip, as for a Ref.
            if (ReportedMissing().insert(m_loader.file + "|" + path).second)
                Log::Error(m_loader.file + ": " + Where(name) + ": " + what);
            ref.SetPath({});
            return;
        }
        ref.SetPath(std::move(path));
    }
    size_t BeginArray(const char* name, size_t currentSize) override
    {
        const json* j = Next(name);
        if (j && !j->is_array()) {
            Bad(name, "an array", *j);
            j = nullptr;
        }
        m_stack.push_back({j, true, {}, 0, Where(name)});
        return j ? j->size() : currentSize;
    }
    void EndArray() override { m_stack.pop_back(); }
    bool BeginRecord(const char* name) override
    {
        const json* j = Next(name);
        if (!j)
            return false;
        if (!j->is_object()) {
            Bad(name, "an object", *j);
            return false;
        }
        m_stack.push_back({j, false, {}, 0, Where(name)});
        return true;
    }
    void EndRecord() override
    {
        CheckUnknown(m_stack.back());
        m_stack.pop_back();
    }

private:
    // One open object or array. node is null for an absent array, used lists the member names
    // asked for, and index is the next element to read.
    struct Frame {
        const json* node;
        bool isArray;
        std::vector<std::string> used;
        size_t index;
        std::string where;
    };

    const json* Peek(const char* name)
    {
        Frame& f = m_stack.back();
        if (!f.node || !m_loader.error.empty())
            return nullptr;
        if (f.isArray)
            return f.index < f.node->size() ? &(*f.node)[f.index] : nullptr;
        auto it = f.node->find(name ? name : "");
        return it == f.node->end() ? nullptr : &*it;
    }
    const json* Next(const char* name)
    {
        const json* j = Peek(name);
        Frame& f = m_stack.back();
        if (j && f.isArray)
            ++f.index;
        else if (j)
            f.used.emplace_back(name);
        return j;
    }
    std::string Where(const char* name) const
    {
        const Frame& f = m_stack.back();
        std::string base = f.where.empty() ? m_where + ", field " : f.where;
        if (f.isArray)
            return base + "[" + std::to_string(f.index == 0 ? 0 : f.index - 1) + "]";
        return base + (f.where.empty() ? "\"" + std::string(name ? name : "") + "\"" : "." + std::string(name ? name : ""));
    }
    void Bad(const char* name, const char* expected, const json& got)
    {
        m_loader.Fail(Where(name), std::string("expected ") + expected + ", got " + TypeWord(got));
    }
    static bool Number(const json& j, double& out)
    {
        if (!j.is_number())
            return false;
        out = j.get<double>();
        return std::isfinite(out);
    }
    bool Vector(const char* name, float* out, size_t minCount, size_t maxCount)
    {
        const json* j = Next(name);
        if (!j)
            return true;
        if (!j->is_array() || j->size() < minCount || j->size() > maxCount) {
            Bad(name, maxCount == minCount ? "an array of numbers of the right length" : "an array of 3 or 4 numbers", *j);
            return false;
        }
        for (size_t i = 0; i < j->size(); ++i) {
            double d = 0;
            if (!Number((*j)[i], d)) {
                Bad(name, "numbers", (*j)[i]);
                return false;
            }
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    static bool HexColour(const std::string& s, glm::vec4& out)
    {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return false;
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int value = 0;
            for (size_t k = 1; k <= 2; ++k) {
                const char ch = s[i + k];
                const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
                if (d < 0)
                    return false;
                value = value * 16 + d;
            }
            c[i / 2] = static_cast<float>(value) / 255.0f;
        }
        out = glm::vec4(c[0], c[1], c[2], c[3]);
        return true;
    }
    void CheckUnknown(const Frame& f)
    {
        if (!f.node || f.isArray || !m_loader.error.empty())
            return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            if (m_stack.size() == 1 && it.key() == "type")
                continue;
            if (std::find(f.used.begin(), f.used.end(), it.key()) == f.used.end()) {
                m_loader.Fail(f.where.empty() ? m_where : f.where, "unknown field \"" + it.key() + "\"");
                return;
            }
        }
    }

    Loader& m_loader;
    std::string m_where;
    std::vector<Frame> m_stack;
};

bool Loader::ReadComponent(Component& c, const json& j, const std::string& where)
{
    JsonFields fields(*this, where, j);
    c.Reflect(fields);
    return fields.Finish();
}

GameObject* Loader::Build(const json& j, Transform* parent, const std::string& parentPath)
{
    static const char* const KEYS[] = {"name", "tag", "layer", "active", "template", "transform", "components", "children"};
    const std::string fallback = parentPath.empty() ? "(root)" : parentPath + "/?";
    if (!j.is_object()) {
        Fail("object \"" + fallback + "\"", std::string("expected an object, got ") + TypeWord(j));
        return nullptr;
    }
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            Fail("object \"" + fallback + "\"", "\"name\" must be a text");
            return nullptr;
        }
        name = it->get<std::string>();
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    const std::string where = "object \"" + path + "\"";
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(KEYS), std::end(KEYS), [&](const char* k) { return it.key() == k; }) == std::end(KEYS)) {
            Fail(where, "unknown key \"" + it.key() + "\"");
            return nullptr;
        }

    GameObject* go = nullptr;
    bool fromTemplate = false;
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) {
            Fail(where, "\"template\" must be a text");
            return nullptr;
        }
        GameObject* tpl = LoadTemplate(it->get<std::string>());
        if (!tpl) {
            Fail(where, "template \"" + it->get<std::string>() + "\" could not be loaded");
            return nullptr;
        }
        go = CopyTree(*tpl, &scene, parent);
        fromTemplate = true;
        if (j.contains("name"))
            go->SetName(name);
    } else {
        go = World::Get().NewObject(name, &scene, parent);
    }
    if (!parent)
        tops.push_back(go);

    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string())
            return Fail(where, "\"tag\" must be a text"), nullptr;
        go->SetTag(it->get<std::string>());
    }
    if (auto it = j.find("layer"); it != j.end()) {
        int layer = -1;
        if (it->is_string())
            layer = Layers::NameToLayer(it->get<std::string>());
        else if (it->is_number_integer() && !JsonInt(*it, layer))
            layer = -1;
        if (layer < 0 || layer >= Layers::COUNT)
            return Fail(where, "unknown layer " + it->dump()), nullptr;
        go->SetLayer(layer);
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean())
            return Fail(where, "\"active\" must be true or false"), nullptr;
        go->SetActive(it->get<bool>());
    }
    if (auto it = j.find("transform"); it != j.end()) {
        if (!it->is_object())
            return Fail(where + ", transform", "expected an object"), nullptr;
        if (auto t = it->find("type"); t != it->end()) {
            const TypeInfo* info = t->is_string() ? TypeRegistry::Find(t->get<std::string>()) : nullptr;
            std::unique_ptr<Component> fresh = info ? info->create() : nullptr;
            if (!fresh || !dynamic_cast<Transform*>(fresh.get()))
                return Fail(where + ", transform", "unknown transform type " + t->dump()), nullptr;
            const Component& made = *fresh;
            const Transform& current = go->transform();
            if (typeid(made) != typeid(current))
                World::Get().ReplaceTransform(*go, std::move(fresh));
        }
        if (!ReadComponent(go->transform(), *it, where + ", transform"))
            return nullptr;
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array())
            return Fail(where, "\"components\" must be an array"), nullptr;
        std::vector<Component*> overridden;
        for (const json& cj : *it) {
            auto type = cj.is_object() ? cj.find("type") : cj.end();
            if (!cj.is_object() || type == cj.end() || !type->is_string())
                return Fail(where, "each component needs a \"type\" text"), nullptr;
            const std::string typeName = type->get<std::string>();
            const TypeInfo* info = TypeRegistry::Find(typeName);
            if (!info)
                return Fail(where, "unknown component type \"" + typeName + "\""), nullptr;
            Component* target = nullptr;
            if (fromTemplate) // a template instance: override the first not yet overridden of that type
                for (const auto& c : go->components())
                    if (const Component& existing = *c; typeid(existing) == *info->type && std::find(overridden.begin(), overridden.end(), c.get()) == overridden.end()) {
                        target = c.get();
                        break;
                    }
            if (!target)
                target = go->AddComponent(*info);
            if (!target)
                return Fail(where, "component \"" + typeName + "\" cannot be added"), nullptr;
            overridden.push_back(target);
            if (!ReadComponent(*target, cj, where + ", component " + typeName))
                return nullptr;
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array())
            return Fail(where, "\"children\" must be an array"), nullptr;
        for (const json& child : *it)
            if (!Build(child, &go->transform(), path))
                return nullptr;
    }
    return go;
}

// Finds an object by its path from a top object: for "UI/Panel/Button", the top named UI is asked
// for "Panel/Button".
GameObject* Loader::FindPath(std::string_view path) const
{
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* top : tops) {
        // Tops may share a name, so the search goes on with the next one when the rest of the path
        // is not found.
        if (top->name() != first)
            continue;
        if (slash == std::string_view::npos)
            return top;
        if (Transform* t = top->transform().Find(path.substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

// Needs the finished tree. Stops at the first path that leads nowhere or to an object without the
// wanted part.
bool Loader::ResolveRefs()
{
    for (const PendingRef& r : refs) {
        GameObject* go = FindPath(r.path);
        if (!go)
            return Fail(r.where, "no object at path \"" + r.path + "\"");
        Object* target = go;
        if (r.target.find) {
            target = r.target.find(*go);
            if (!target)
                return Fail(r.where, "object \"" + r.path + "\" has no " + r.target.typeName);
        }
        r.ref->SetObject(target);
    }
    return true;
}

void Validate(GameObject& go)
{
    // The size is read again at each step, so the loop allows for components being added by
    // OnValidate.
    for (size_t i = 0; i < go.components().size(); ++i)
        go.components()[i]->OnValidate();
    for (Transform* child : go.transform().children())
        Validate(child->gameObject());
}

LoadResult Finish(Loader& loader, bool built)
{
    LoadResult result;
    // The result can be ignored, since a failure also sets the error text tested next.
    if (built && loader.error.empty())
        loader.ResolveRefs();
    if (!loader.error.empty()) {
        for (GameObject* go : loader.tops)
            DestroyImmediate(go);
        result.error = loader.error;
        return result;
    }
    // Runs after the references are set, so OnValidate can use them, and only when the whole load
    // has succeeded.
    for (GameObject* go : loader.tops)
        Validate(*go);
    result.roots = loader.tops;
    return result;
}

LoadResult ParseFailure(const std::string& file, const std::string& what)
{
    LoadResult r;
    r.error = file + ": " + what;
    return r;
}

} // namespace

namespace {
// A loaded template and who asked for it: code (pinned: kept for the run, it may hold
// the pointer) or the loads of scenes.
struct CachedTemplate {
    Handle root;
    bool pinned = false;
    std::vector<int> scenes;             // handles of the scenes whose load used it
    std::vector<std::string> sceneNames; // and their names, which outlive them
};
std::map<std::string, CachedTemplate>& TemplateCache()
{
    static std::map<std::string, CachedTemplate> cache;
    return cache;
}
// The scenes being built, innermost last; empty when code loads a template.
std::vector<const Scene*>& LoadingScenes()
{
    static std::vector<const Scene*> scenes;
    return scenes;
}
// While it lives, the templates loaded count as used by the scene being built.
class ScopedSceneLoad {
public:
    explicit ScopedSceneLoad(const Scene& scene) : m_active(&scene != World::Get().templateScene())
    {
        if (m_active)
            LoadingScenes().push_back(&scene);
    }
    ~ScopedSceneLoad()
    {
        if (m_active)
            LoadingScenes().pop_back();
    }
    ScopedSceneLoad(const ScopedSceneLoad&) = delete;
    ScopedSceneLoad& operator=(const ScopedSceneLoad&) = delete;

private:
    bool m_active;
};
// The templates being read, innermost last.
std::vector<std::string>& LoadingStack()
{
    static std::vector<std::string> stack;
    return stack;
}
void NoteUser(CachedTemplate& entry)
{
    const auto& loading = LoadingScenes();
    if (loading.empty()) {
        entry.pinned = true;
        return;
    }
    if (!loading.back()) {
        // Read for a TemplateRef: the template it names stays only while referred to. What
        // that template's file names in turn (a level's bottles and props, which the other
        // levels share) is kept for the run, as code's is: a few MB at most, where reading
        // them again at every level cost more time than the level's own file.
        if (!LoadingStack().empty())
            entry.pinned = true;
        return;
    }
    const Scene& scene = *loading.back();
    if (std::find(entry.scenes.begin(), entry.scenes.end(), scene.handle()) == entry.scenes.end())
        entry.scenes.push_back(scene.handle());
    if (std::find(entry.sceneNames.begin(), entry.sceneNames.end(), scene.name()) == entry.sceneNames.end())
        entry.sceneNames.push_back(scene.name());
}
// Templates that failed to load: reported once, not again at every scene that names them.
std::set<std::string, std::less<>>& FailedTemplates()
{
    static std::set<std::string, std::less<>> failed;
    return failed;
}
} // namespace

LoadResult ObjectFile::LoadSceneText(const std::string& text, const std::string& filePath, Scene& scene)
{
    const ScopedSceneLoad loading(scene);
    json doc;
    if (std::string error; !ParseJson(text, doc, error))
        return ParseFailure(filePath, "not valid JSON (" + error + ")");
    Loader loader{filePath, scene, {}, {}, {}};
    auto objects = doc.is_object() ? doc.find("objects") : doc.end();
    if (objects == doc.end() || !objects->is_array())
        return ParseFailure(filePath, "a scene file needs an \"objects\" array");
    bool built = true;
    for (const json& j : *objects)
        if (!loader.Build(j, nullptr, "")) {
            built = false;
            break;
        }
    return Finish(loader, built);
}

LoadResult ObjectFile::LoadTreeText(const std::string& text, const std::string& filePath, Scene& scene)
{
    json doc;
    if (std::string error; !ParseJson(text, doc, error))
        return ParseFailure(filePath, "not valid JSON (" + error + ")");
    Loader loader{filePath, scene, {}, {}, {}};
    const bool built = loader.Build(doc, nullptr, "") != nullptr;
    return Finish(loader, built);
}

LoadResult ObjectFile::LoadScene(const std::string& filePath, Scene& scene)
{
    const auto text = ReadFile(filePath);
    if (!text)
        return ParseFailure(filePath, "cannot be read");
    return LoadSceneText(*text, filePath, scene);
}

LoadResult ObjectFile::LoadTree(const std::string& filePath, Scene& scene)
{
    const auto text = ReadFile(filePath);
    if (!text)
        return ParseFailure(filePath, "cannot be read");
    return LoadTreeText(*text, filePath, scene);
}


GameObject* LoadTemplate(const std::string& path)
{
    auto& cache = TemplateCache();
    if (auto it = cache.find(path); it != cache.end())
        if (auto* go = static_cast<GameObject*>(Object::Resolve(it->second.root))) {
            NoteUser(it->second);
            return go;
        }
    if (FailedTemplates().count(path))
        return nullptr;
    auto& stack = LoadingStack();
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
        Log::Error("template \"" + path + "\" includes itself");
        return nullptr;
    }
    const auto file = Resources::Resolve(path, {".json"});
    if (!file) {
        Log::Error("template \"" + path + "\" not found under " + Resources::AssetDir());
        return nullptr;
    }
    stack.push_back(path);
    LoadResult r = ObjectFile::LoadTree(*file, *World::Get().templateScene());
    stack.pop_back();
    if (!r.ok()) {
        Log::Error(r.error);
        FailedTemplates().insert(path);
        return nullptr;
    }
    CachedTemplate& entry = cache[path];
    entry = CachedTemplate{r.roots.front()->GetHandle(), false, {}, {}};
    NoteUser(entry);
    return r.roots.front();
}

Object* TemplateRefBase::Load(const RefTarget& target) const
{
    if (Object* o = Object::Resolve(m_loaded))
        return o;
    m_loaded = {};
    if (m_path.empty())
        return nullptr;
    // Neither code's nor the load of a scene: this template stays only while something
    // refers to it (what its file names is kept, see NoteUser).
    LoadingScenes().push_back(nullptr);
    GameObject* root = LoadTemplate(m_path);
    LoadingScenes().pop_back();
    if (!root)
        return nullptr;
    Object* o = target.find ? static_cast<Object*>(target.find(*root)) : root;
    if (!o) {
        if (ReportedMissing().insert(m_path + "|" + target.typeName).second)
            Log::Error("template \"" + m_path + "\" has no " + target.typeName);
        return nullptr;
    }
    m_loaded = o->GetHandle();
    return o;
}

namespace {
// Walks every reference field of the components it is shown and collects the template
// roots they point into.
class TemplateMarker : public Fields {
public:
    explicit TemplateMarker(const Scene* templates) : m_templates(templates) {}

    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, glm::vec2&) override {}
    void Field(const char*, glm::vec3&) override {}
    void Field(const char*, glm::vec4&) override {}
    void Field(const char*, glm::quat&) override {}
    void Reference(const char*, RefBase& ref, const RefTarget&) override { MarkTarget(ref.GetObject()); }
    // A TemplateRef keeps what it loaded; one never used holds nothing.
    void TemplateReference(const char*, TemplateRefBase& ref, const RefTarget&) override
    {
        MarkTarget(ref.loadedObject());
    }
    void MarkTarget(Object* o)
    {
        GameObject* go = dynamic_cast<GameObject*>(o);
        if (!go)
            if (auto* c = dynamic_cast<Component*>(o))
                go = &c->gameObject();
        if (!go || go->scene() != m_templates)
            return;
        Transform* t = &go->transform();
        while (t->parent())
            t = t->parent();
        Mark(&t->gameObject());
    }
    size_t BeginArray(const char*, size_t currentSize) override { return currentSize; }
    void EndArray() override {}
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    bool writes() const override { return false; } // it walks live objects

    void Mark(GameObject* root)
    {
        if (m_marked.insert(root).second)
            m_work.push_back(root);
    }
    void VisitTree(GameObject& go)
    {
        for (const auto& c : go.components())
            c->Reflect(*this);
        for (Transform* child : go.transform().children())
            VisitTree(child->gameObject());
    }
    // Follows references out of the marked templates until nothing new is reached.
    void Drain()
    {
        while (!m_work.empty()) {
            GameObject* root = m_work.back();
            m_work.pop_back();
            VisitTree(*root);
        }
    }
    bool Marked(GameObject* root) const { return m_marked.count(root) != 0; }

private:
    const Scene* m_templates;
    std::set<GameObject*> m_marked;
    std::vector<GameObject*> m_work;
};
} // namespace

size_t ReleaseUnusedTemplates(const std::string& nextScene)
{
    World& world = World::Get();
    std::set<int> scenes;
    for (const Scene* s : world.loadedScenes())
        scenes.insert(s->handle());
    TemplateMarker marker(world.templateScene());
    auto& cache = TemplateCache();
    for (auto& [path, entry] : cache) {
        auto* root = static_cast<GameObject*>(Object::Resolve(entry.root));
        if (!root)
            continue;
        auto& users = entry.scenes;
        users.erase(std::remove_if(users.begin(), users.end(), [&](int h) { return !scenes.count(h); }), users.end());
        const auto& names = entry.sceneNames;
        if (entry.pinned || !users.empty() || std::find(names.begin(), names.end(), nextScene) != names.end())
            marker.Mark(root);
    }
    for (const Scene* s : world.loadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            marker.VisitTree(*root);
    marker.Drain();
    size_t released = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        auto* root = static_cast<GameObject*>(Object::Resolve(it->second.root));
        if (root && marker.Marked(root)) {
            ++it;
            continue;
        }
        if (root) {
            DestroyImmediate(root);
            ++released;
        }
        it = cache.erase(it);
    }
    return released;
}

void UnloadAllTemplates()
{
    for (auto& [path, entry] : TemplateCache())
        if (Object* o = Object::Resolve(entry.root))
            DestroyImmediate(o);
    TemplateCache().clear();
    FailedTemplates().clear();
    ReportedMissing().clear();
}

} // namespace eng
