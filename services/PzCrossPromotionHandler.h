#pragma once
// PzCrossPromotionHandler: the maker's other games, advertised inside this one. It
// downloads the list of promoted apps from the maker's file host (setting
// "hosts.cross_promo"), then one short video per app into the file cache, and makes the
// apps available one by one for the two promotion pages. Nothing in the game starts it
// by itself; the setting "promo.start" (true, or banner) makes the boot start the
// download and open the full-screen offer (or the corner banner) once it can.
#include "app/Singleton.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "services/PzAppList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

class PzDownloadText;
class PzDownloadVideo;

struct AppInfo {
    std::string m_name;
    std::string m_bundleID;
    std::string m_videoPath; // the cached video file
    bool m_installed = false; // found installed once; never reset

    const std::string& GetBundleID() const { return m_bundleID; }
    std::string GetStoreLink() const;
    // Known installed, or tested now (and remembered when it is).
    bool IsAppInstalled();
};

class PzCrossPromotionHandler : public Singleton<PzCrossPromotionHandler> {
public:
    static constexpr const char* URL = "/site/orvanestorage/applist_android_video.txt?attredirects=0&d=1";
    static constexpr const char* URL_ROOT = "/site/orvanestorage/{0}.mp4?attredirects=0&d=1";
    static constexpr const char* OWN_APP = "vantrel"; // never promoted
    static constexpr size_t MAX_APPS = 50;            // list entries read at most

    eng::Ref<PzDownloadText> m_textDownloader;
    eng::Ref<PzDownloadVideo> m_imageDownloader;
    std::vector<AppURLInfo> m_tempList;
    std::vector<AppInfo> m_apps;
    bool m_finished = false;
    int m_remainingCounter = 5; // calls between two full-screen offers after the first

    // The list, then every app's video, one at a time.
    eng::Routine StartDownload();
    void StartDownloadVideos();
    // Reads an app list into m_tempList (appending); true when it held more than one entry.
    bool GetAppList(std::string_view text);

    bool IsAvailable() const { return m_finished && !m_apps.empty(); }
    AppInfo* GetApp(int appCounter);
    int GetAppCount() const { return static_cast<int>(m_apps.size()); }
    bool IsAllAppInstalled();

    // The host with a path and query of this class; "" (logged) without the host setting.
    static std::string HostUrl(const std::string& pathAndQuery);
    static std::string GetStoreLink(const std::string& bundleID);
    static bool IsAppInstalled(const std::string& bundleID);
    // Asks the platform's package manager; a desktop has none, so nothing is installed.
    static bool IsAppInstalledAndroid(const std::string& bundleID);
    static bool IsAppInstallediOS(const std::string& /*bundleID*/) { return false; }

    void Awake() override;
    void Start() override;

private:
    eng::Routine DownloadVideos();
    eng::Routine OpenWhenAvailable(bool banner);
};

} // namespace Pz
