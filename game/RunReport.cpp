#include "game/RunReport.h"

#include "ads/PzAdsHandler.h"
#include "data/UserData.h"
#include "gameplay/level/TqLevelManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <chrono>
#include <cmath>

RunReport::RunReport(std::FILE* out) : m_out(out)
{
    m_token = eng::SceneManager::AddSceneLoaded(
        [this](eng::Scene& scene, eng::LoadSceneMode) { OnSceneLoaded(scene.name()); });
    if (m_out)
        Pz::PzAdsHandler::s_shownLine = [this](const std::string& line) { Print(line); };
}

RunReport::~RunReport()
{
    eng::SceneManager::RemoveSceneLoaded(m_token);
    if (m_out)
        Pz::PzAdsHandler::s_shownLine = nullptr;
}

bool RunReport::IsGameScene(const std::string& name) { return name.rfind("Ingame", 0) == 0; }

void RunReport::Frame(float seconds)
{
    const auto begin = std::chrono::steady_clock::now();
    eng::Engine::Frame(seconds);
    const auto end = std::chrono::steady_clock::now();
    m_simSeconds += std::chrono::duration<double>(end - begin).count();
    ++m_frames;
    // The manager of the attempt is gone by the time the next game scene reports in,
    // so the end of its level is noted while it is still there.
    if (const TqLevelManager* lm = TqLevelManager::I.Get(); lm && m_attempt) {
        m_levelSeen = true;
        if (lm->IsFinished())
            m_finishedSeen = true;
    }
}

void RunReport::OnSceneLoaded(const std::string& name)
{
    if (!IsGameScene(name))
        return;
    const int frame = m_frames + 1; // the loading frame is still running
    if (m_attempt && m_finishedSeen) {
        const int level = UserData::GetCurrLevel();
        const bool won = level > m_levelAtStart;
        const int score = won ? TqLevelManager::m_score : 0;
        (won ? m_won : m_lost) += 1;
        m_lastEndFrame = frame;
        Emit("level " + std::to_string(m_levelAtStart + 1) + (won ? " won" : " lost") + " score " +
             std::to_string(score) + " diamonds " + std::to_string(UserData::GetDiamonds()) + " frames " +
             std::to_string(frame - m_attemptStartFrame));
    } else if (m_attempt && m_levelSeen) {
        // A game scene without a level (after a replay) hands over to the level
        // loader's scene at once; that bounce is no attempt.
        eng::Log::Warning("run report: the game scene was reloaded before its level ended; the attempt starts again");
    }
    m_attempt = true;
    m_finishedSeen = false;
    m_levelSeen = false;
    m_levelAtStart = UserData::GetCurrLevel();
    m_attemptStartFrame = frame;
}

std::string RunReport::Summary()
{
    const double ms = SimMilliseconds();
    const long long fps = ms > 0.0 ? std::llround(m_frames * 1000.0 / ms) : 0;
    const std::string line = "summary levels " + std::to_string(LevelEnds()) + " won " + std::to_string(m_won) +
                             " lost " + std::to_string(m_lost) + " frames " + std::to_string(m_frames) +
                             " sim_ms " + std::to_string(std::llround(ms)) + " fps " + std::to_string(fps);
    Emit(line);
    const Pz::PzAdCounts& ads = Pz::PzAdsHandler::RunCounts();
    Emit("ads interstitial " + std::to_string(ads.interstitial) + " rewarded " + std::to_string(ads.rewarded) +
         " app_open " + std::to_string(ads.appOpen) + " banner_shows " + std::to_string(ads.bannerShows));
    return line;
}

void RunReport::Emit(const std::string& line)
{
    m_lines.push_back(line);
    Print(line);
}

void RunReport::Print(const std::string& line)
{
    if (m_out) {
        std::fprintf(m_out, "%s\n", line.c_str());
        std::fflush(m_out);
    }
}
