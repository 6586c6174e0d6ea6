#include "engine/render/quality.h"

#include <algorithm>

#include "engine/device/device.h"

namespace engine {

namespace {
float g_deviceScale = 1;
}

RenderQuality RenderQuality::ForLevel(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return {0.75f, 0.7f, 0.5f, false};
    case 1: return {0.9f, 0.85f, 0.75f, false};
    default: return {1.f, 1.f, 1.f, true};
  }
}

RenderQuality RenderQuality::Current() {
  RenderQuality q = ForLevel(Device::GetQualityLevel());
  q.resolutionScale *= g_deviceScale;
  return q;
}

void RenderQuality::SetDeviceScale(float s) { g_deviceScale = std::clamp(s, 0.1f, 1.f); }
float RenderQuality::DeviceScale() { return g_deviceScale; }

}  // namespace engine
