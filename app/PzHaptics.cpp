#include "app/PzHaptics.h"

#include "data/UserData.h"

#include <utility>

namespace Pz {
namespace {
PzHaptics::Handler g_patterns;
} // namespace

void PzHaptics::Install(Handler patterns, std::function<void()> vibrate)
{
    g_patterns = std::move(patterns);
    UserData::SetVibrateHandler(std::move(vibrate));
}

bool PzHaptics::IsInstalled() { return static_cast<bool>(g_patterns); }

void PzHaptics::Play(Pattern pattern)
{
    if (g_patterns && UserData::IsVibrateOn())
        g_patterns(pattern);
}

} // namespace Pz
