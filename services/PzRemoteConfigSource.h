#pragma once
// PzRemoteConfigSource: what the remote update asks of the analytics service: whether
// its remote configuration has arrived, and one value of it by key. The analytics
// client installs itself; until then there is no source and nothing is ever ready.
#include <string>

namespace Pz {

class PzRemoteConfigSource {
public:
    virtual ~PzRemoteConfigSource() = default;

    virtual bool IsRemoteConfigsReady() const = 0;
    // The value of key as the service sent it, or defaultValue when the key is absent.
    virtual std::string GetRemoteConfigsValueAsString(const std::string& key,
                                                      const std::string& defaultValue) const = 0;

    // The source the remote update reads, or none.
    static inline PzRemoteConfigSource* s_installed = nullptr;
};

} // namespace Pz
