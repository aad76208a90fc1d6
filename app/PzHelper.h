#pragma once
// PzHelper: store and web links, the online check, a recursive child search and angle
// helpers. Links come from settings: "game.store_link" (the store page; "{0}" in it
// stands for "game.package_id"), "game.developer_link", "game.social_link".
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace Pz {

class PzHelper {
public:
    static constexpr std::string_view STORE_LINK = "game.store_link";
    static constexpr std::string_view PACKAGE_ID = "game.package_id";
    static constexpr std::string_view DEVELOPER_LINK = "game.developer_link";
    static constexpr std::string_view SOCIAL_LINK = "game.social_link";

    // Whether the device has some form of internet reachability. The platform installs
    // it; without one (headless, tests) the answer is "offline".
    static inline std::function<bool()> reachability;

    // The store page of the game's own package; empty (logged) when not configured.
    static std::string GetAppLink();
    // With force: opens the store page and returns whether there was one to open.
    static bool RateUs(bool force);
    // Opens overrideLink, or the developer's store page when it is empty.
    static void MoreGames(const std::string& overrideLink);
    static void LikeFacebook();
    static void Invite(const std::string& title, const std::string& message, const std::string& action,
                       const std::string& deeplink);
    static void Invite();
    static bool IsOnline();

    // Depth first over obj's descendants in child order (inactive ones too): the T on
    // the first descendant named name that carries one.
    template <class T> static T* FindChildRecursive(const eng::GameObject* obj, std::string_view name)
    {
        if (!obj)
            return nullptr;
        for (eng::Transform* child : obj->transform().children()) {
            eng::GameObject& go = child->gameObject();
            if (go.name() == name)
                if (T* found = go.GetComponent<T>())
                    return found;
            if (T* found = FindChildRecursive<T>(&go, name))
                return found;
        }
        return nullptr;
    }

    // Degrees between forwardDir and the way from fromPos to toPos; negative when that
    // way lies on the side of forwardDir turned by -90 degrees about z.
    static float GetAngle(const glm::vec3& fromPos, const glm::vec3& toPos, const glm::vec3& forwardDir);
    static float GetPositiveAngle(float a) { return a < 0.0f ? a + 360.0f : a; }
    static float GetNegativeAngle(float a) { return a > 180.0f ? a - 360.0f : a; }

private:
    static void OpenLink(std::string_view settingKey, const std::string& link);
};

} // namespace Pz
