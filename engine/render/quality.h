#pragma once
// What the graphics quality level (Device quality 0 low, 1 medium, 2 high) changes in the renderer:
// the share of the window the 3D pass is drawn at (then scaled up; the UI stays sharp), how far the
// fog lets the eye see, and how many particles effects emit. A low-memory device's render scale
// (ScreenResolution) multiplies the level's own.
namespace engine {

struct RenderQuality {
  float resolutionScale = 1;  // 3D pass size / window size
  float fogDistance = 1;      // linear fog distances times this; exponential densities divided by it
  float particles = 1;        // particle emission and caps times this
  bool shadows = true;        // reserved for shadow drawing (none is drawn yet)

  static RenderQuality ForLevel(int level);
  // The current device quality level with the device's render scale folded in.
  static RenderQuality Current();
  static void SetDeviceScale(float s);  // clamped to 0.1..1
  static float DeviceScale();
};

}  // namespace engine
