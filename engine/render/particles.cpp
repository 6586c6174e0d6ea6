/*
 * Runs one object's particle effect: births, motion, ageing and the play state.
 * Renderer::lateFrame drives Simulate(), which honours a pending automatic start, moves and
 * compacts the live particles, then turns elapsed time into a whole number of spawn() calls.
 * Play() starts emission by setting flags and timers for the next step to act on, while Emit()
 * adds particles at once. Positions are in world space, so moving the object affects only later
 * births.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Advances rng_, so adding, dropping or reordering draws in spawn() changes every later particle
// for a given seed.
float ParticleSystem::rand01() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }

// A paused system just resumes, keeping its cycle time and remaining delay, and one still emitting
// is left alone. A one-shot that has finished emitting restarts from zero even while old particles
// live on.
void ParticleSystem::Play() {
  autoPlay_ = false;
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  emitCarry_ = 0;
  delayLeft_ = startDelay;
}

// Clearing playing_ does not freeze live particles: Simulate() moves them whatever that flag says,
// so without clear IsAlive() stays true until the last one expires.
void ParticleSystem::Stop(bool clear) {
  autoPlay_ = false;
  emitting_ = false;
  playing_ = false;
  paused_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
  // Lower quality levels keep fewer particles alive.
  const int cap = int(std::ceil(float(std::max(0, maxParticles)) * RenderQuality::Current().particles));
  // A birth over the cap is dropped, not queued. With maxParticles 1000 and a quality factor of
  // 0.5, requests beyond 500 live particles do nothing.
  if (int(particles_.size()) >= cap) return;
  Particle p;
  const Transform& t = transform();
  Quaternion rot = t.rotation();
  Vector3 dir(0, 0, 1), offset(0);
  switch (shape) {
    case ParticleShape::Cone: {
      // Uniform over the cone's cap around +Z.
      float half = glm::radians(std::clamp(shapeAngle, 0.f, 180.f));
      // Drawing the cosine evenly, not the angle, gives equal areas of the cap equal chances; an
      // even angle would crowd the axis.
      float cosA = 1 - rand01() * (1 - std::cos(half));
      float sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
      float phi = rand01() * 6.2831853f;
      dir = Vector3(sinA * std::cos(phi), sinA * std::sin(phi), cosA);
      if (shapeRadius > 0) {
        // The square root spreads births evenly over the disc: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the area. Sharing phi with dir makes the start
        // offset lean the same way as the flight.
        float r = shapeRadius * std::sqrt(rand01());
        offset = Vector3(r * std::cos(phi), r * std::sin(phi), 0);
      }
      break;
    }
    case ParticleShape::Sphere: {
      float z = rand01() * 2 - 1, phi = rand01() * 6.2831853f, s = std::sqrt(std::max(0.f, 1 - z * z));
      dir = Vector3(s * std::cos(phi), s * std::sin(phi), z);
      // The cube root fills the ball's volume evenly; without it births would bunch at the centre.
      offset = dir * (shapeRadius * std::cbrt(rand01()));
      break;
    }
    case ParticleShape::Point:
      break;
  }
  float speed = startSpeed * (1 + speedRandomness * (rand01() * 2 - 1));
  p.position = t.position() + rot * offset;
  p.velocity = rot * dir * speed;
  // Full randomness can bring the lifetime down to zero, and Simulate() divides by it, hence the
  // floor.
  p.lifetime = std::max(1e-3f, startLifetime * (1 + lifetimeRandomness * (rand01() * 2 - 1)));
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (autoPlay_) {
    autoPlay_ = false;
    if (playOnAwake) Play();
  }
  if (paused_ || dt <= 0) return;
  // Age and move the living ones first, so a particle born this step starts at the emitter.
  const Vector3 g(0, -kGravity * gravityModifier, 0);
  // Clamped at zero so a long step stops a particle instead of reversing it: drag 2 with dt 0.1
  // keeps 0.8 of the velocity, with dt 1 none.
  const float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
  size_t out = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    float k = p.age / p.lifetime;
    p.color = lerp(startColor, endColor, k);
    p.size = startSize * (1 + (endSizeFactor - 1) * k);
    // Survivors slide down over expired slots in their original order, so resize() below only cuts
    // off the tail.
    if (out != i) particles_[out] = p;
    ++out;
  }
  particles_.resize(out);

  if (emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      float used = std::min(delayLeft_, step);
      delayLeft_ -= used;
      step -= used;
    }
    if (step > 0) {
      // A one-shot emits only for what is left of its cycle: with duration 5 and time_ 4.98, a
      // 0.05 step emits for 0.02 seconds.
      float cycleLeft = looping ? step : std::max(0.f, duration - time_);
      float emitTime = std::min(step, cycleLeft);
      // The fraction carries over between steps, so low rates still emit: 10 per second at dt 0.02
      // adds 0.2 a step, about one particle every fifth step at full quality.
      emitCarry_ += std::max(0.f, emissionRate) * RenderQuality::Current().particles * emitTime;
      int n = int(emitCarry_);
      emitCarry_ -= float(n);
      Emit(n);
      time_ += step;
      if (looping && duration > 0) time_ = std::fmod(time_, duration);
      if (!looping && time_ >= duration) emitting_ = false;
    }
  }
  // A finished one-shot stays "playing" until its last particle is gone.
  if (!emitting_ && playing_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Awake() {
  // Each system gets its own stream, fixed per object so headless runs repeat exactly.
  rng_.seed(uint32_t(0x9e3779b9u ^ uint32_t(GetInstanceID() * 2654435761u)));
}

void ParticleSystem::OnEnable() {
  gameObject().world().service<Renderer>().add(this);
  autoPlay_ = true;
}

void ParticleSystem::OnDisable() {
  if (auto* r = gameObject().world().findService<Renderer>()) r->remove(this);
  // Deactivated effects come back fresh.
  Stop(true);
  autoPlay_ = false;
}

// Repeating OnDisable() is harmless: removing an unregistered system changes nothing, and the
// particles are already cleared.
void ParticleSystem::OnDestroy() { OnDisable(); }

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t) {
  RegisterEnum<ParticleShape>({{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}, {"Point", ParticleShape::Point}});
  t.inherit<RendererComponent>()
      .field("duration", &ParticleSystem::duration).range(0, 3600)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startDelay", &ParticleSystem::startDelay).range(0, 3600)
      .field("startLifetime", &ParticleSystem::startLifetime).above(0, 3600)
      .field("startSpeed", &ParticleSystem::startSpeed).range(-1e4, 1e4)
      .field("startSize", &ParticleSystem::startSize).range(0, 1e4)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("endSizeFactor", &ParticleSystem::endSizeFactor).range(0, 1e4)
      .field("gravityModifier", &ParticleSystem::gravityModifier).range(-100, 100)
      .field("emissionRate", &ParticleSystem::emissionRate).range(0, 1e5)
      .field("maxParticles", &ParticleSystem::maxParticles).range(0, 100000)
      .field("shape", &ParticleSystem::shape)
      .field("shapeAngle", &ParticleSystem::shapeAngle).range(0, 180)
      .field("shapeRadius", &ParticleSystem::shapeRadius).range(0, 1e4)
      .field("speedRandomness", &ParticleSystem::speedRandomness).range(0, 1)
      .field("lifetimeRandomness", &ParticleSystem::lifetimeRandomness).range(0, 1)
      .field("drag", &ParticleSystem::drag).range(0, 1e4)
      .method("Play", &ParticleSystem::Play)
      .method("Emit", &ParticleSystem::Emit).range(0, 100000)
      .method("Stop", &ParticleSystem::Stop)
      .method("Clear", &ParticleSystem::Clear)
      .property<bool>("isPlaying", [](ParticleSystem& p) { return p.isPlaying(); }, [](ParticleSystem& p, const bool& v) {
        // Writing true also resumes a paused system; writing false lets live particles finish.
        if (v) p.Play(); else p.Stop();
      });
}

}  // namespace engine

using engine::ParticleSystem;
LS_COMPONENT(ParticleSystem);
