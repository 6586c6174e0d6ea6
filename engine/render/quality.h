#pragma once
#include <string>
// What the graphics quality level (Device quality 0 low, 1 medium, 2 high) changes in the renderer:
// the share of the window the 3D pass is drawn at (then scaled up; the UI stays sharp), how far the
// fog lets the eye see, and how many particles effects emit. A low-memory device's render scale
// (ScreenResolution) multiplies the level's own. Surface detail (the materials' normal maps) is left
// out at the lowest level; the maps' ambient occlusion is cheap and kept at every level.
namespace engine {

struct RenderQuality {
  float resolutionScale = 1;  // 3D pass size / window size
  float fogDistance = 1;      // linear fog distances times this; exponential densities divided by it
  float particles = 1;        // particle emission and caps times this
  bool shadows = true;        // the sun casts a shadow map
  int shadowMapSize = 2048;   // texels per side of the shadow map
  int shadowTaps = 4;         // samples per pixel: 1 hard edges, 4 softened
  bool normalMaps = true;     // the materials' "_BumpMap" bends the lighting per pixel
  bool ambientOcclusion = true;  // corners and floors beside walls darkened (static map geometry)

  // Shadows by name ("off", "low", "medium", "high"), replacing what the quality level says until
  // "auto"; false for an unknown name. Low: 1024 texels, hard; medium: 1536, softened; high: 2048.
  static bool SetShadowOverride(const std::string& name);
  static std::string ShadowOverride();  // "auto" when none
  // Normal maps and ambient occlusion on (1) or off (0) whatever the level says; -1 back to the level's.
  static void SetDetailOverride(int normalMaps, int ambientOcclusion);

  static RenderQuality ForLevel(int level);
  // The current device quality level with the device's render scale folded in.
  static RenderQuality Current();
  static void SetDeviceScale(float s);  // clamped to 0.1..1
  static float DeviceScale();
};

}  // namespace engine
