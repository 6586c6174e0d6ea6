#pragma once
// Frame timing for `--frame-stats`: wall time of every frame, split into physics (the fixed steps'
// physics work), drawing (the render pass, presenting included) and the rest (game logic: FixedUpdate,
// Update, routines, LateUpdate, animation, audio, UI), plus start-up to the first frame and the peak
// resident memory, and the renderer's draw calls, triangles, culled objects and shadow casters per frame. Probes are services bracketing the physics step and the render pass, so the frame
// loop needs no changes beyond BeginFrame/EndFrame around each frame.
#include <string>
#include <vector>

namespace engine {

class World;

struct FrameStatsSummary {
  long long frames = 0;
  double medianMs = 0, p95Ms = 0, meanMs = 0, maxMs = 0;
  double logicShare = 0, physicsShare = 0, renderShare = 0;  // of the summed frame time
  double firstFrameSeconds = 0;  // from process start to the end of the first frame
  // Per drawn frame, medians: draw calls, triangles, mesh renderers left out by culling, shadow
  // casters drawn into the sun's shadow map and casters left out of it.
  double drawCalls = 0, triangles = 0, culled = 0, shadowCasters = 0, shadowCulled = 0;
  long peakResidentMB = 0;
  std::string ToString() const;
};

class FrameStats {
 public:
  // Adds the probe services to the world and starts recording.
  static void Install(World& w);
  static bool installed();
  // Around each frame of the main loop (event pumping included).
  static void BeginFrame();
  static void EndFrame();
  static FrameStatsSummary Summary();
  static void Reset();

  // ---- probe hooks (the services call these) ----
  static void PhysicsBegin();
  static void PhysicsEnd();
  static void RenderBegin();

  // Nearest-rank percentile (p in 0..100) of the values; 0 for none.
  static double Percentile(std::vector<double> values, double p);
  // Peak resident set of this process in MB (getrusage).
  static long PeakResidentMB();
  // Seconds since this process started (a static initialiser takes the start time).
  static double SecondsSinceStart();
};

}  // namespace engine
