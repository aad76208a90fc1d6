/*
 * Builds links from settings and hands them to the platform, and measures signed angles. An empty
 * link is logged under its setting key and not opened. The online check relies on a callback
 * installed from outside.
 */
#include "app/PzHelper.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Pz {

std::string PzHelper::GetAppLink()
{
    std::string link = eng::Settings::GetString(STORE_LINK);
    if (const size_t at = link.find("{0}"); at != std::string::npos)
        link.replace(at, 3, eng::Settings::GetString(PACKAGE_ID));
    if (link.empty())
        eng::Log::Error("PzHelper: setting \"" + std::string(STORE_LINK) + "\" is not set");
    return link;
}

void PzHelper::OpenLink(std::string_view settingKey, const std::string& link)
{
    if (link.empty()) {
        eng::Log::Error("PzHelper: setting \"" + std::string(settingKey) + "\" is not set");
        return;
    }
    eng::Application::OpenURL(link);
}

bool PzHelper::RateUs(bool force)
{
    if (!force)
        return false;
    const std::string link = GetAppLink();
    if (link.empty())
        return false;
    // Opened directly, not through OpenLink, because GetAppLink has already logged an empty link.
    eng::Application::OpenURL(link);
    return true;
}

void PzHelper::MoreGames(const std::string& overrideLink)
{
    if (!overrideLink.empty())
        eng::Application::OpenURL(overrideLink);
    else
        OpenLink(DEVELOPER_LINK, eng::Settings::GetString(DEVELOPER_LINK));
}

void PzHelper::LikeFacebook() { OpenLink(SOCIAL_LINK, eng::Settings::GetString(SOCIAL_LINK)); }

void PzHelper::Invite(const std::string&, const std::string&, const std::string&, const std::string&) {}

void PzHelper::Invite() {}

// Calling an empty std::function would throw, hence the test first.
bool PzHelper::IsOnline() { return reachability ? reachability() : false; }

float PzHelper::GetAngle(const glm::vec3& fromPos, const glm::vec3& toPos, const glm::vec3& forwardDir)
{
    glm::vec3 d = toPos - fromPos;
    const float length = glm::length(d);
    // Points closer than 0.00001 give a zero direction instead of a division by zero; the cosine
    // is then 0 and the result 90. forwardDir is not normalised here, so it must have length 1.
    d = length < 0.00001f ? glm::vec3(0.0f) : d / length;
    // Clamped: rounding must not push the cosine out of acos's domain.
    const float cosine = std::clamp(glm::dot(forwardDir, d), -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(cosine));
    // With forwardDir (0, 1, 0) side is (1, 0, 0): a target along +x gives -90, one along -x gives
    // 90.
    const glm::vec3 side = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 0.0f, 1.0f)) * forwardDir;
    return glm::dot(side, d) > 0.0f ? -angle : angle;
}

} // namespace Pz
