#pragma once
// PzAppsFlyer: the attribution hook of the boot sequence. No attribution service is
// contacted; it only records that the boot reached it.
namespace Pz {

class PzAppsFlyer {
public:
    static inline bool IsInitialized = false;
    static void Initialize() { IsInitialized = true; }
};

} // namespace Pz
