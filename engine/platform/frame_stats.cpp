/*
 * Times each frame and summarises the samples on request. BeginFrame clears the per-frame fields,
 * the probe services stamp the clock as the world runs its services in order, and EndFrame turns
 * those stamps into samples and running totals. All of it lives in the single state object g,
 * which Summary reads without changing, so a summary can be taken repeatedly while recording goes
 * on.
 */
#include "engine/platform/frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
// Taken while static objects are initialised, so time the process spent before that is not
// counted.
const Clock::time_point g_processStart = Clock::now();

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct State {
  bool installed = false;
  bool inFrame = false;
  Clock::time_point frameStart, physicsStart, renderStart;
  bool renderStarted = false;
  // Adds up over the frame, since several fixed steps may run in one frame, or none.
  double physicsThisFrame = 0;
  std::vector<double> frameMs;
  // Filled only for frames that reached the render pass, so these can be shorter than frameMs.
  std::vector<double> drawCalls, triangles, culled, shadowCasters, shadowCulled;
  double totalFrame = 0, totalPhysics = 0, totalRender = 0;
  // Negative until the first frame has ended.
  double firstFrame = -1;
} g;

// Physics runs at order -100: these two bracket it inside every fixed step.
class PhysicsBeforeProbe : public Service {
 public:
  int order() const override { return -101; }
  void fixedStep(float) override { FrameStats::PhysicsBegin(); }
};
class PhysicsAfterProbe : public Service {
 public:
  int order() const override { return -99; }
  void fixedStep(float) override { FrameStats::PhysicsEnd(); }
};
// The renderer draws at order 1000; everything from here to the frame's end is drawing.
class RenderProbe : public Service {
 public:
  int order() const override { return 999; }
  void render() override { FrameStats::RenderBegin(); }
};

}  // namespace

void FrameStats::Install(World& w) {
  w.service<PhysicsBeforeProbe>();
  w.service<PhysicsAfterProbe>();
  w.service<RenderProbe>();
  g.installed = true;
}

bool FrameStats::installed() { return g.installed; }

void FrameStats::BeginFrame() {
  g.inFrame = true;
  g.frameStart = Clock::now();
  g.physicsThisFrame = 0;
  g.renderStarted = false;
}

void FrameStats::EndFrame() {
  // Without a matching BeginFrame, frameStart would be stale and give a false sample.
  if (!g.inFrame) return;
  g.inFrame = false;
  const double total = Since(g.frameStart);
  // A frame that drew nothing counts as zero drawing time; renderStart would still hold an earlier
  // frame's stamp.
  const double render = g.renderStarted ? Since(g.renderStart) : 0.0;
  g.frameMs.push_back(total * 1000.0);
  g.totalFrame += total;
  g.totalPhysics += g.physicsThisFrame;
  g.totalRender += render;
  if (g.renderStarted) {
    RenderCounts c = Renderer::LastFrameCounts();
    g.drawCalls.push_back(double(c.drawCalls));
    g.triangles.push_back(double(c.triangles));
    g.culled.push_back(double(c.culled));
    g.shadowCasters.push_back(double(c.shadowCasters));
    g.shadowCulled.push_back(double(c.shadowCulled));
  }
  if (g.firstFrame < 0) g.firstFrame = SecondsSinceStart();
}

void FrameStats::PhysicsBegin() { g.physicsStart = Clock::now(); }
void FrameStats::PhysicsEnd() {
  // Fixed steps run outside BeginFrame/EndFrame are left out, so physics time is only ever set
  // against frame time that was measured too.
  if (g.inFrame) g.physicsThisFrame += Since(g.physicsStart);
}
void FrameStats::RenderBegin() {
  g.renderStart = Clock::now();
  g.renderStarted = true;
}

void FrameStats::Reset() {
  // The probes stay in the world after a reset, so the flag has to survive it.
  const bool inst = g.installed;
  g = State{};
  g.installed = inst;
}

// Takes the values by copy because it sorts them; the recorded samples keep their frame order.
double FrameStats::Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With 10 values, p = 95 gives ceil(9.5) = 10, so index 9, the largest; p = 50 gives rank 5, so
  // index 4. p = 0 gives rank 0, which the next line maps to the smallest value.
  const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * double(v.size()));
  const size_t i = rank < 1 ? 0 : size_t(rank) - 1;
  return v[std::min(i, v.size() - 1)];
}

long FrameStats::PeakResidentMB() {
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return -1;
  return long(u.ru_maxrss / 1024);  // kilobytes on Linux
}

double FrameStats::SecondsSinceStart() { return Since(g_processStart); }

FrameStatsSummary FrameStats::Summary() {
  FrameStatsSummary s;
  s.frames = (long long)g.frameMs.size();
  s.medianMs = Percentile(g.frameMs, 50);
  s.p95Ms = Percentile(g.frameMs, 95);
  if (!g.frameMs.empty()) {
    s.meanMs = std::accumulate(g.frameMs.begin(), g.frameMs.end(), 0.0) / double(g.frameMs.size());
    s.maxMs = *std::max_element(g.frameMs.begin(), g.frameMs.end());
  }
  if (g.totalFrame > 0) {
    s.physicsShare = g.totalPhysics / g.totalFrame;
    s.renderShare = g.totalRender / g.totalFrame;
    // Logic is whatever remains: 10 s of frames with 2 s physics and 5 s drawing leave 0.3.
    // EndFrame reads the clock for drawing just after the total, so the shares can add up to
    // slightly more than 1, hence the clamp.
    s.logicShare = std::max(0.0, 1.0 - s.physicsShare - s.renderShare);
  }
  s.firstFrameSeconds = g.firstFrame < 0 ? 0 : g.firstFrame;
  s.drawCalls = Percentile(g.drawCalls, 50);
  s.triangles = Percentile(g.triangles, 50);
  s.culled = Percentile(g.culled, 50);
  s.shadowCasters = Percentile(g.shadowCasters, 50);
  s.shadowCulled = Percentile(g.shadowCulled, 50);
  s.peakResidentMB = PeakResidentMB();
  return s;
}

std::string FrameStatsSummary::ToString() const {
  return fmt::format(
      "frame stats: {} frames, median {:.2f} ms, p95 {:.2f} ms, mean {:.2f} ms, max {:.2f} ms; "
      "game logic {:.1f}%, physics {:.1f}%, drawing {:.1f}%; first frame {:.2f} s after start; "
      "peak resident memory {} MB; per frame (median) {:.0f} draw calls, {:.0f} triangles, {:.0f} culled objects, "
      "{:.0f} shadow casters drawn, {:.0f} left out",
      frames, medianMs, p95Ms, meanMs, maxMs, logicShare * 100, physicsShare * 100, renderShare * 100,
      firstFrameSeconds, peakResidentMB, drawCalls, triangles, culled, shadowCasters, shadowCulled);
}

}  // namespace engine
