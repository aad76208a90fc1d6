#include "ads/PzAdsEntity.h"

#include "ads/PzAdsHandler.h"

namespace Pz {

void PzAdsEntity::OnInterstitialEnd()
{
    if (PzAdsHandler* handler = PzAdsHandler::Live())
        handler->ResetTimer(0);
}

} // namespace Pz
