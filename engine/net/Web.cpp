#include "engine/net/Web.h"

#include "engine/net/CurlWebBackend.h"
#include "engine/net/NullWebBackend.h"

namespace eng {
namespace {

std::unique_ptr<WebBackend>& Installed()
{
    static std::unique_ptr<WebBackend> backend = std::make_unique<NullWebBackend>();
    return backend;
}

class PumpSystemImpl : public EngineSystem {
public:
    void BeginFrame() override { WebRequests::Pump(); }
};

} // namespace

void WebRequests::Install(std::unique_ptr<WebBackend> backend)
{
    Installed() = backend ? std::move(backend) : std::make_unique<NullWebBackend>();
}

void WebRequests::InstallDefault(bool networked)
{
    if (networked)
        Install(std::make_unique<CurlWebBackend>());
    else
        Install(std::make_unique<NullWebBackend>());
}

WebBackend& WebRequests::Backend() { return *Installed(); }
WebRequestId WebRequests::Send(WebRequest request, WebCallback callback)
{
    return Installed()->Send(std::move(request), std::move(callback));
}
void WebRequests::Cancel(WebRequestId id) { Installed()->Cancel(id); }
void WebRequests::Pump() { Installed()->Pump(); }
size_t WebRequests::PendingCount() { return Installed()->PendingCount(); }

EngineSystem& WebRequests::PumpSystem()
{
    static PumpSystemImpl system;
    return system;
}

} // namespace eng
