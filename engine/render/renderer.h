#pragma once
// The renderer service: keeps the lists of cameras, renderers, lights and particle systems, advances
// the particles after LateUpdate, and draws the frame into the open window (forward shading, sky, fog,
// cameras in depth order, then the UI overlay). Headless (no window) it touches no GL at all.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleSystem;
class GpuResources;

// What one drawn frame cost: draw calls (meshes, sky, particles, lines and UI), triangles sent, mesh
// renderers drawn and mesh renderers left out by culling (summed over the cameras); and the shadow
// map's casters: drawn into it, and left out because their shadow cannot fall inside the map or any
// camera's view.
struct RenderCounts {
  long long drawCalls = 0;
  long long triangles = 0;
  long long drawn = 0;
  long long culled = 0;
  long long shadowCasters = 0;
  long long shadowCulled = 0;
};

class Renderer : public Service {
 public:
  Renderer();
  ~Renderer() override;

  void lateFrame(float dt) override;
  void render() override;
  void sceneUnloading() override {}
  int order() const override { return 1000; }  // after every other service

  // Drawn after the 3D cameras with the drawable size in pixels; ImGui is mid-frame, so the hook may
  // fill ImGui draw lists (see ui_draw.h).
  static void SetOverlay(std::function<void(int w, int h)> overlay);
  // Whether the built-in drawing of the engine/ui widgets runs (on by default) before the overlay.
  static void SetDrawUi(bool on);

  // Whether frames are kept for ReadFrame and Screenshot (on by default): each is drawn offscreen and
  // copied to the window. Off, frames go straight into the window (one full-screen copy a frame less)
  // and cannot be read back; the game turns it off for plain play (no script, no --screenshot).
  static void SetKeepFrames(bool on);

  // Writes the last drawn frame as PNG; false (with a logged error) headless, before the first frame,
  // with frames not kept, or when the file cannot be written.
  static bool Screenshot(const std::filesystem::path& file);
  // The last drawn frame as RGBA8, first row at the top; false when nothing was drawn or frames are
  // not kept.
  static bool ReadFrame(int& w, int& h, std::vector<uint8_t>& rgba);

  // The counts of the last frame drawn into a window (zero before the first).
  static RenderCounts LastFrameCounts();

  // Size in pixels of the last 3D pass (below the window's size at lower quality levels).
  void lastSceneSize(int& w, int& h) const { w = lastSceneSize_[0]; h = lastSceneSize_[1]; }

  // Frames drawn into a window so far (tests).
  long long framesDrawn() const { return framesDrawn_; }
  // Present the frame (swap buffers) at the end of render(); the app's loop turns it off to present itself.
  void setPresent(bool on) { present_ = on; }

  // ---- registration (components call these in OnEnable / OnDisable) ----
  void add(Camera* c);
  void remove(Camera* c);
  void add(MeshRenderer* r);
  void remove(MeshRenderer* r);
  void add(Light* l);
  void remove(Light* l);
  void add(LineRenderer* l);
  void remove(LineRenderer* l);
  void add(ParticleSystem* p);
  void remove(ParticleSystem* p);

  const std::vector<Camera*>& cameras() const { return cameras_; }
  // In the order they were enabled. Removal leaves a hole that the next call closes, so switching
  // off or destroying N renderers costs N, not N squared.
  const std::vector<MeshRenderer*>& meshRenderers() const;
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
  const std::vector<LineRenderer*>& lineRenderers() const { return lines_; }

 private:
  GpuResources* gpu();
  std::vector<Camera*> cameras_;
  mutable std::vector<MeshRenderer*> meshes_;
  mutable bool meshHoles_ = false;
  std::vector<Light*> lights_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleSystem*> particles_;
  long long framesDrawn_ = 0;
  int lastSceneSize_[2] = {0, 0};
  bool present_ = true;
};

}  // namespace engine
