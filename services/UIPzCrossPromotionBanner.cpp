#include "services/UIPzCrossPromotionBanner.h"

#include "app/PzHelper.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "services/PzStreamVideo.h"
#include "services/analytics/Analytics.h"

#include <string>

ENG_REGISTER_COMPONENT(Pz::UIPzCrossPromotionBanner)
ENG_REGISTER_COMPONENT(Pz::PzCPVideoMarker)

namespace Pz {

void UIPzCrossPromotionBanner::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_videoHolder", m_videoHolder);
    f.Field("m_videoPlayer", m_videoPlayer);
}

void UIPzCrossPromotionBanner::Awake()
{
    instance = this;
    UIPage::Awake();
}

void UIPzCrossPromotionBanner::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
}

void UIPzCrossPromotionBanner::SetUp(bool editor)
{
    UIPage::SetUp(editor);
    if (!editor && m_plusMarkers[0])
        return;
    for (size_t i = 0; i < m_plusMarkers.size(); ++i)
        m_plusMarkers[i] = PzHelper::FindChildRecursive<eng::RectTransform>(&gameObject(), MARKER_NAMES[i]);
}

bool UIPzCrossPromotionBanner::IsHaveCrossPromotion()
{
    const PzCrossPromotionHandler* handler = PzCrossPromotionHandler::Instance();
    return handler && handler->IsAvailable();
}

eng::Transform* UIPzCrossPromotionBanner::GetVideoTransform()
{
    UIPzCrossPromotionBanner* page = instance.Get();
    eng::GameObject* holder = page ? page->m_videoHolder.Get() : nullptr;
    return holder ? &holder->transform() : nullptr;
}

void UIPzCrossPromotionBanner::HideCrossPromotion()
{
    if (UIPzCrossPromotionBanner* page = instance.Get()) {
        page->Enable(false);
        page->Show(false);
    }
}

void UIPzCrossPromotionBanner::ShowApp()
{
    PzStreamVideo* video = m_videoPlayer.Get();
    eng::RawImage* frame = video ? video->m_frameImage.Get() : nullptr;
    if (frame)
        frame->gameObject().SetActive(m_showingApp.has_value());
    if (video && m_showingApp)
        video->PlayVideo(m_showingApp->m_videoPath, true);
}

bool UIPzCrossPromotionBanner::ShowCrossPromotion(POS pos, const glm::vec3& offset)
{
    UIPzCrossPromotionBanner* page = instance.Get();
    if (!page)
        return false;
    page->m_plusBTPos = pos;
    eng::RectTransform* marker = page->m_plusMarkers[static_cast<size_t>(pos)].Get();
    if (eng::GameObject* holder = page->m_videoHolder.Get()) {
        if (marker)
            holder->transform().SetParent(marker, false);
        holder->transform().SetLocalScale(glm::vec3(1.0f));
        holder->transform().SetLocalPosition(offset);
    }
    std::optional<AppInfo> found;
    if (PzCrossPromotionHandler* handler = PzCrossPromotionHandler::Instance()) {
        for (int attempt = 0; attempt <= handler->GetAppCount() && !handler->IsAllAppInstalled(); ++attempt) {
            AppInfo* app = handler->GetApp(page->m_nAppCounter++);
            if (!app)
                break;
            if (!app->IsAppInstalled()) {
                found = *app;
                break;
            }
        }
    }
    // Off and on again: the page runs its transition from the start.
    page->Show(false);
    page->Enable(true);
    page->m_showingApp = found;
    page->ShowApp();
    return true;
}

bool UIPzCrossPromotionBanner::ShowCrossPromotion(const glm::vec3& ppos)
{
    if (!ShowCrossPromotion(POS::TL, glm::vec3(0.0f)))
        return false;
    if (eng::Transform* holder = GetVideoTransform())
        holder->SetPosition(ppos);
    return true;
}

void UIPzCrossPromotionBanner::NextApp()
{
    m_showingApp.reset();
    if (PzCrossPromotionHandler* handler = PzCrossPromotionHandler::Instance()) {
        for (int attempt = 0; attempt < handler->GetAppCount(); ++attempt) {
            AppInfo* app = handler->GetApp(m_nAppCounter++);
            m_showingApp = *app;
            if (!app->IsAppInstalled())
                break;
        }
    }
    ShowApp();
}

void UIPzCrossPromotionBanner::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    const std::string& name = button.gameObject().name();
    if (IsName(button, "CancelButton") || IsName(button, DARK_PANEL) || IsName(button, "ExitButton")) {
        // the click only
    } else if (name.find("CrossPomotionButton") != std::string::npos) {
        if (m_showingApp) {
            eng::Application::OpenURL(m_showingApp->GetStoreLink());
            Analytics::NewCrossPromotionEvent(m_showingApp->m_name);
        } else {
            PzHelper::MoreGames("");
        }
    } else {
        return;
    }
    NextApp();
}

void PzCPVideoMarker::Reflect(eng::Fields& f) { f.Field("m_canvas", m_canvas); }

void PzCPVideoMarker::LateUpdate()
{
    eng::Transform* holder = UIPzCrossPromotionBanner::GetVideoTransform();
    if (!holder)
        return;
    const glm::vec3 p = transform().position();
    glm::vec3 target(p.x, p.y, 0.0f);
    if (const eng::Canvas* canvas = m_canvas.Get())
        if (const eng::EventCamera* camera = canvas->worldCamera())
            target = glm::vec3(eng::RectTransformUtility::WorldToScreenPoint(camera, p), 0.0f);
    holder->SetPosition(target);
    holder->SetRotation(transform().rotation());
    holder->SetLocalScale(transform().localScale());
}

} // namespace Pz
