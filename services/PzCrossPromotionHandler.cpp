#include "services/PzCrossPromotionHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Settings.h"
#include "services/PzDownloaders.h"
#include "services/UIPzCrossPromotion.h"
#include "services/UIPzCrossPromotionBanner.h"
#include "ui/UIHandler.h"

#include <cstdio>

ENG_REGISTER_COMPONENT(Pz::PzCrossPromotionHandler)

namespace Pz {
namespace {

constexpr const char* HOST_SETTING = "hosts.cross_promo";
constexpr const char* STORE_SETTING = "hosts.store";
constexpr const char* DEFAULT_STORE = "https://play.google.com";

std::string PercentEncoded(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' || c == '_' ||
            c == '-' || c == '~') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

template <class T> T* ChildComponent(eng::GameObject& parent, const char* name)
{
    if (eng::Transform* child = parent.transform().Find(name))
        if (T* c = child->gameObject().GetComponent<T>())
            return c;
    eng::GameObject* go = eng::GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    return go->AddComponent<T>();
}

} // namespace

std::string AppInfo::GetStoreLink() const { return PzCrossPromotionHandler::GetStoreLink(m_bundleID); }

bool AppInfo::IsAppInstalled()
{
    if (!m_installed)
        m_installed = PzCrossPromotionHandler::IsAppInstalled(m_bundleID);
    return m_installed;
}

void PzCrossPromotionHandler::Awake()
{
    m_textDownloader = ChildComponent<PzDownloadText>(gameObject(), "TextDownloader");
    m_imageDownloader = ChildComponent<PzDownloadVideo>(gameObject(), "ImageDownloader");
    m_finished = false;
}

void PzCrossPromotionHandler::Start()
{
    const std::string start = eng::Settings::GetString("promo.start", "false");
    if (start == "false")
        return;
    if (start != "true" && start != "banner") {
        eng::Log::Error("setting \"promo.start\" is \"" + start + "\": true, banner or false");
        return;
    }
    StartCoroutine(StartDownload());
    StartCoroutine(OpenWhenAvailable(start == "banner"));
}

std::string PzCrossPromotionHandler::HostUrl(const std::string& pathAndQuery)
{
    std::string host = eng::Settings::GetString(HOST_SETTING);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.rfind("https://", 0) != 0 && host.rfind("http://", 0) != 0) {
        eng::Log::Error(std::string("cross promotion: setting \"") + HOST_SETTING + "\" is not an http(s) address");
        return {};
    }
    return host + pathAndQuery;
}

std::string PzCrossPromotionHandler::GetStoreLink(const std::string& bundleID)
{
    std::string host = eng::Settings::GetString(STORE_SETTING, DEFAULT_STORE);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/store/apps/details?id=" + PercentEncoded(bundleID);
}

bool PzCrossPromotionHandler::IsAppInstalled(const std::string& bundleID) { return IsAppInstalledAndroid(bundleID); }

bool PzCrossPromotionHandler::IsAppInstalledAndroid(const std::string& /*bundleID*/)
{
    eng::Log::Info(" ********LaunchOtherApp ");
    return false;
}

bool PzCrossPromotionHandler::GetAppList(std::string_view text)
{
    PzAppList list;
    if (!list.Read(text, MAX_APPS)) {
        eng::Log::Warning("cross promotion: app list unreadable: " + list.error);
        return false;
    }
    if (list.refused > 0)
        eng::Log::Warning("cross promotion: " + std::to_string(list.refused) +
                          " app line(s) refused: names are letters, digits, - and _ only");
    if (list.truncated)
        eng::Log::Warning("cross promotion: app list has more than " + std::to_string(MAX_APPS) +
                          " apps; the rest is left out");
    m_tempList.insert(m_tempList.end(), list.apps.begin(), list.apps.end());
    return list.apps.size() > 1;
}

eng::Routine PzCrossPromotionHandler::StartDownload()
{
    PzDownloadText* text = m_textDownloader.Get();
    const std::string url = HostUrl(URL);
    if (!text || url.empty())
        co_return;
    co_await text->DownLoad(url);
    if (!text->IsSuccess())
        co_return;
    GetAppList(text->m_text);
    m_finished = true;
    StartDownloadVideos();
}

void PzCrossPromotionHandler::StartDownloadVideos() { StartCoroutine(DownloadVideos()); }

eng::Routine PzCrossPromotionHandler::DownloadVideos()
{
    for (size_t q = 0; q < m_tempList.size(); ++q) {
        const AppURLInfo entry = m_tempList[q];
        if (entry.appName == OWN_APP)
            continue;
        PzDownloadVideo* video = m_imageDownloader.Get();
        if (!video)
            co_return;
        std::string address = URL_ROOT;
        address.replace(address.find("{0}"), 3, entry.appName);
        const std::string url = HostUrl(address);
        if (url.empty())
            co_return;
        co_await video->DownLoad(url, "crosspromotion_" + entry.appName + "_" + std::to_string(entry.version), true);
        if (!video->IsSuccess())
            continue;
        AppInfo app;
        app.m_name = entry.appName;
        app.m_bundleID = entry.bundleID;
        app.m_videoPath = video->m_videoClipPath;
        m_apps.push_back(std::move(app));
        eng::Log::Info(entry.appName + " loaded");
    }
}

AppInfo* PzCrossPromotionHandler::GetApp(int appCounter)
{
    if (m_apps.empty())
        return nullptr;
    const int n = static_cast<int>(m_apps.size());
    return &m_apps[static_cast<size_t>(((appCounter % n) + n) % n)];
}

bool PzCrossPromotionHandler::IsAllAppInstalled()
{
    if (!m_finished)
        return false;
    for (AppInfo& app : m_apps)
        if (!app.IsAppInstalled())
            return false;
    return true;
}

eng::Routine PzCrossPromotionHandler::OpenWhenAvailable(bool banner)
{
    // Once there is an app, the level has faded in and no other pop-up is up (the first
    // run's character choice, the daily gift).
    co_await eng::WaitUntil([this] { return IsAvailable() && UIHandler::IsSettledForPopup(); });
    if (banner) {
        UIPzCrossPromotionBanner::ShowCrossPromotion(UIPzCrossPromotionBanner::POS::TL, glm::vec3(0.0f));
        co_return;
    }
    // Through the offer's own rule: it opens at its tenth call.
    for (int call = 0; call < 10 * (GetAppCount() + 1); ++call) {
        UIPzCrossPromotion* page = UIPzCrossPromotion::instance.Get();
        if (!page || page->ShowCrossPromotion())
            co_return;
    }
}

} // namespace Pz
