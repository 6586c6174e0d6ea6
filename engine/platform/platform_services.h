#pragma once
// Per-frame glue for the platform stand-ins that keep their own clocks (the ad network).
#include "engine/core/world.h"

namespace engine {

class AdNetworkTicker : public Service {
 public:
  void frameStart(float unscaledDt) override;
  int order() const override { return -100; }
};

// Installs the platform services on a world (the program and end-to-end tests call it).
void InstallPlatformServices(World& w);

}  // namespace engine
