#include "engine/sdk/MobileAds.h"

#include "engine/sdk/TestAdNetwork.h"

namespace eng {
namespace {
std::unique_ptr<MobileAdsSdk>& Current()
{
    static std::unique_ptr<MobileAdsSdk> sdk;
    return sdk;
}
} // namespace

MobileAdsSdk& MobileAds::Get()
{
    std::unique_ptr<MobileAdsSdk>& sdk = Current();
    if (!sdk)
        sdk = std::make_unique<TestAdNetwork>(TestAdNetwork::Options::FromSettings());
    return *sdk;
}

void MobileAds::Install(std::unique_ptr<MobileAdsSdk> sdk) { Current() = std::move(sdk); }
void MobileAds::Reset() { Current().reset(); }
bool MobileAds::IsInstalled() { return Current() != nullptr; }

} // namespace eng
