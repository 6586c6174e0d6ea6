/*
 * Works out the renderer's quality settings. Current() builds a fresh value on each call from the
 * device level's preset, then the device scale, then the overrides, so a setter takes effect at
 * the next call.
 */
#include "engine/render/quality.h"

#include <algorithm>

#include "engine/device/device.h"

namespace engine {

namespace {
float g_deviceScale = 1;
std::string g_shadowOverride = "auto";
// -1 follows the level, 0 forces off, 1 forces on.
int g_normalMapsOverride = -1, g_occlusionOverride = -1;

void ApplyShadows(RenderQuality& q, const std::string& level) {
  q.shadows = level != "off";
  // "off" and "high" both land on 2048; for "off" the size is unused because shadows is false.
  q.shadowMapSize = level == "low" ? 1024 : level == "medium" ? 1536 : 2048;
  q.shadowTaps = level == "low" ? 1 : 4;
}
}

RenderQuality RenderQuality::ForLevel(int level) {
  // Out-of-range levels take the nearest preset, so 5 reads as 2. The braces fill fields in
  // declaration order.
  switch (std::clamp(level, 0, 2)) {
    case 0: return {0.75f, 0.7f, 0.5f, true, 1024, 1, false, true};
    case 1: return {0.9f, 0.85f, 0.75f, true, 1536, 4, true, true};
    default: return {1.f, 1.f, 1.f, true, 2048, 4, true, true};
  }
}

RenderQuality RenderQuality::Current() {
  RenderQuality q = ForLevel(Device::GetQualityLevel());
  // Level 0 with a device scale of 0.5 gives 0.375.
  q.resolutionScale *= g_deviceScale;
  if (g_shadowOverride != "auto") ApplyShadows(q, g_shadowOverride);
  if (g_normalMapsOverride >= 0) q.normalMaps = g_normalMapsOverride != 0;
  if (g_occlusionOverride >= 0) q.ambientOcclusion = g_occlusionOverride != 0;
  return q;
}

bool RenderQuality::SetShadowOverride(const std::string& name) {
  // An unknown name leaves the previous override in force.
  if (name != "auto" && name != "off" && name != "low" && name != "medium" && name != "high") return false;
  g_shadowOverride = name;
  return true;
}

std::string RenderQuality::ShadowOverride() { return g_shadowOverride; }

void RenderQuality::SetDetailOverride(int normalMaps, int ambientOcclusion) {
  g_normalMapsOverride = normalMaps < 0 ? -1 : normalMaps != 0;
  g_occlusionOverride = ambientOcclusion < 0 ? -1 : ambientOcclusion != 0;
}

void RenderQuality::SetDeviceScale(float s) { g_deviceScale = std::clamp(s, 0.1f, 1.f); }
float RenderQuality::DeviceScale() { return g_deviceScale; }

}  // namespace engine
