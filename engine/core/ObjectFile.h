#pragma once
// Scene and template files: JSON trees of objects (see engine/core/README.md for the
// format). Loading either builds the whole tree or nothing, and a failure is one
// message naming the file, the object path and the field.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class Scene;

struct LoadResult {
    std::vector<GameObject*> roots;
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

class ObjectFile {
public:
    // Builds the objects of a scene file ({"objects": [...]}) at the root of scene.
    // The scene is not activated here.
    static LoadResult LoadScene(const std::string& filePath, Scene& scene);
    // Builds one object tree (a template file holds one object) in scene.
    static LoadResult LoadTree(const std::string& filePath, Scene& scene);
    // Same from text already in memory; filePath only names it in messages.
    static LoadResult LoadSceneText(const std::string& text, const std::string& filePath, Scene& scene);
    static LoadResult LoadTreeText(const std::string& text, const std::string& filePath, Scene& scene);
};

// Templates (prefabs) by asset path ("Templates/Bottle" -> assets/Templates/Bottle.json),
// loaded once and shared; nullptr with a logged message when missing or broken. One that
// code asks for is kept for the run; one that only the files of scenes name, or that a
// TemplateRef read, is kept while such a scene exists or a live object refers to it
// (ReleaseUnusedTemplates).
GameObject* LoadTemplate(const std::string& path);
// Before a scene replaces the current ones: destroys the templates that no loaded scene
// used, nor a load of a scene named nextScene (it will want them again: a level and its
// loader take turns), that code never asked for, and that nothing refers to (a reference
// field of an object in a scene or of a kept template). Returns how many went.
size_t ReleaseUnusedTemplates(const std::string& nextScene);
void UnloadAllTemplates();


} // namespace eng
