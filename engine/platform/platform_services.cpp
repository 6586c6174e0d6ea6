#include "engine/platform/platform_services.h"

#include "engine/ads/ad_network.h"
#include "engine/core/assets.h"
#include "engine/util/debug.h"

namespace engine {

// Ad callbacks fire on the main loop, at the start of a frame, as the SDK's would.
void AdNetworkTicker::frameStart(float unscaledDt) { AdNetwork::Tick(unscaledDt); }

void InstallPlatformServices(World& w) {
  w.service<AdNetworkTicker>();
  if (auto err = AdNetwork::LoadConfig(Assets::ContentRoot() / "ads.json")) Debug::LogError(*err);
}

}  // namespace engine
