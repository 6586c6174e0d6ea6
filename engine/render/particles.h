#pragma once
// Particle systems: points emitted from the object (a cone around its forward axis, or a sphere),
// simulated in world space on scaled game time after LateUpdate, drawn as camera-facing quads.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/components.h"

namespace engine {

struct Particle {
  Vector3 position{0};
  Vector3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color{1, 1, 1, 1};
};

enum class ParticleShape { Cone = 0, Sphere = 1, Point = 2 };

class ParticleSystem : public RendererComponent {
 public:
  float duration = 5;     // one emission cycle, seconds
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};  // colour at the end of life (fade out by default)
  float endSizeFactor = 1;     // size at the end of life, as a factor of the start size
  float gravityModifier = 0;   // times the world gravity (9.81 down)
  float emissionRate = 10;     // particles per second while playing
  int maxParticles = 1000;
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;   // cone half-angle, degrees
  float shapeRadius = 0;   // emitted from a disc/sphere of this radius
  float speedRandomness = 0;     // +- fraction of startSpeed
  float lifetimeRandomness = 0;  // +- fraction of startLifetime
  float drag = 0;                // velocity lost per second (fraction)

  void Play();
  // Stops emitting; live particles run out their lives (or vanish with clear = true).
  void Stop(bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { particles_.clear(); }
  // Emits `count` particles now, whether playing or not.
  void Emit(int count);

  // Playing: emitting, or stopped by the end of a non-looping cycle with particles still alive.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return int(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  std::vector<Particle>& particles() { return particles_; }

  // One simulation step (the renderer service calls it with the scaled frame time).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<ParticleSystem>& t);

 private:
  void spawn();
  float rand01();
  std::vector<Particle> particles_;
  std::mt19937 rng_{0x5eed};
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool autoPlay_ = false;  // playOnAwake is honoured on the first step after enabling, so fields set
                           // right after AddComponent count
  float time_ = 0;        // into the current cycle
  float emitCarry_ = 0;   // fractional particles owed by the rate
  float delayLeft_ = 0;
};

}  // namespace engine
