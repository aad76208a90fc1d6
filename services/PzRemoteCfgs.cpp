#include "services/PzRemoteCfgs.h"

#include "engine/core/Prefs.h"

namespace Pz {

using eng::Prefs;

int PzRemoteCfgs::GetFirstAdSeconds() { return Prefs::GetInt(FIRST_AD_SECONDS, 40); }
void PzRemoteCfgs::SetFirstAdSeconds(int v) { Prefs::SetInt(FIRST_AD_SECONDS, v); }
int PzRemoteCfgs::GetAdFequencySeconds() { return Prefs::GetInt(AD_FREQUENCY_SECONDS, 40); }
void PzRemoteCfgs::SetAdFequencySeconds(int v) { Prefs::SetInt(AD_FREQUENCY_SECONDS, v); }
int PzRemoteCfgs::GetFirstAdLevel() { return Prefs::GetInt(FIRST_AD_LEVEL, 1); }
void PzRemoteCfgs::SetFirstAdLevel(int v) { Prefs::SetInt(FIRST_AD_LEVEL, v); }
int PzRemoteCfgs::GetAdFequencyLevels() { return Prefs::GetInt(AD_FREQUENCY_LEVELS, 1); }
void PzRemoteCfgs::SetAdFequencyLevels(int v) { Prefs::SetInt(AD_FREQUENCY_LEVELS, v); }
int PzRemoteCfgs::GetRatingPopUp() { return Prefs::GetInt(RATING_POP_UP, 2); }
void PzRemoteCfgs::SetRatingPopUp(int v) { Prefs::SetInt(RATING_POP_UP, v); }
int PzRemoteCfgs::GetPleaseRatePopUp() { return Prefs::GetInt(PLEASE_RATE_POP_UP, 5); }
void PzRemoteCfgs::SetPleaseRatePopUp(int v) { Prefs::SetInt(PLEASE_RATE_POP_UP, v); }

} // namespace Pz
