#pragma once
// Deep copies of object trees, shared by Instantiate and template instances in files.
#include <unordered_map>

namespace eng {

class GameObject;
class Object;
class Scene;
class Transform;

// Copies src and its children into scene (under parent, or at its root) without
// lifecycle calls; serialised fields are copied and references that point inside the
// copied tree are remapped to the copy.
GameObject* CopyTree(const GameObject& src, Scene* scene, Transform* parent);

} // namespace eng
