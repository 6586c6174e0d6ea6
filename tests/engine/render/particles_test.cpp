/*
 * Runs a ParticleSystem through emission, ageing, stopping, deactivation and motion, and checks
 * the live count or the particles themselves. The fixture gives each test a world and a system
 * emitting 10 particles per second that live 100 s, so unless a test shortens the lifetime nothing
 * dies and the count equals what was emitted. Time passes through world frames of 0.02 s, except
 * in the motion test, which calls Simulate itself to fix the step.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"

using namespace engine;

namespace {

class Particles : public ::testing::Test {
 protected:
  World world;
  ParticleSystem* make(bool playOnAwake = false) {
    GameObject* go = world.CreateGameObject("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->emissionRate = 10;
    ps->startLifetime = 100;
    return ps;
  }
  // The time scale is static and outlives the fixture's world, so a changed value would slow the
  // next test.
  void TearDown() override { Time::timeScale = 1; }
};

TEST_F(Particles, EmissionRateCountsParticlesPerSecondOfGameTime) {
  ParticleSystem* ps = make();
  ps->Play();
  world.Advance(1.0, 0.02f);
  // 10 per second, give or take the frame that straddles the second.
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  world.Advance(2.0, 0.02f);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, TimeScaleStretchesAndStopsTheSimulation) {
  ParticleSystem* ps = make();
  ps->Play();
  Time::timeScale = 0;
  world.Advance(1.0, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  // Two seconds at half speed are one second of game time, hence about 10 particles and not 20.
  Time::timeScale = 0.5f;
  world.Advance(2.0, 0.02f);
  EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(Particles, BurstLifetimeAndMaximum) {
  ParticleSystem* ps = make();
  ps->startLifetime = 0.5f;
  ps->maxParticles = 25;
  ps->Emit(10);  // works while not playing
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_FALSE(ps->isPlaying());
  // With 10 alive, only 15 of these 40 fit under the maximum of 25. The rest are dropped, not
  // queued: the count later falls to 0.
  ps->Emit(40);
  EXPECT_EQ(ps->particleCount(), 25);
  world.Advance(0.4, 0.02f);
  EXPECT_EQ(ps->particleCount(), 25);
  world.Advance(0.2, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, StopEndsEmissionAndLetsParticlesRunOut) {
  ParticleSystem* ps = make();
  ps->startLifetime = 1;
  ps->Play();
  world.Advance(0.5, 0.02f);
  int alive = ps->particleCount();
  EXPECT_GT(alive, 0);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // The oldest particle is now at most 0.8 s old, below the lifetime of 1 s.
  world.Advance(0.3, 0.02f);
  EXPECT_EQ(ps->particleCount(), alive);  // no new ones, none old enough to die
  world.Advance(1.0, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, OneShotStopsEmittingAfterItsDuration) {
  ParticleSystem* ps = make();
  ps->looping = false;
  ps->duration = 0.5f;
  ps->startLifetime = 0.3f;
  ps->emissionRate = 20;
  ps->Play();
  world.Advance(2.0, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  // Playing again restarts the duration, so 0.25 s later the system is still inside its 0.5 s.
  ps->Play();
  world.Advance(0.25, 0.02f);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, PlayOnAwakeAndDeactivation) {
  ParticleSystem* ps = make(true);
  world.Advance(0.5, 0.02f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  // Deactivation discards the live particles and takes the system off the renderer's list; after
  // reactivation one frame is enough for playOnAwake to start it again.
  ps->gameObject().SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(world.service<Renderer>().particleSystems().size(), 0u);
  ps->gameObject().SetActive(true);
  world.Frames(1);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, MotionFollowsSpeedDirectionAndGravity) {
  ParticleSystem* ps = make();
  ps->shape = ParticleShape::Point;  // straight along the emitter's forward
  ps->startSpeed = 2;
  ps->gravityModifier = 1;
  ps->gameObject().transform().setPosition({1, 5, 0});
  ps->gameObject().transform().setEulerAngles({0, 90, 0});  // forward = +X
  ps->Emit(1);
  const float dt = 0.01f;
  for (int i = 0; i < 100; ++i) ps->Simulate(dt);
  ASSERT_EQ(ps->particleCount(), 1);
  Vector3 p = ps->particles()[0].position;
  EXPECT_NEAR(p.x, 1 + 2.f, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-3f);
  // Semi-implicit Euler: drop is g * t^2 / 2 within a step's worth.
  EXPECT_NEAR(p.y, 5 - 9.81f * 0.5f, 0.06f);
  // Velocity changes before position, so the fall is slightly too long: 9.81 * 0.0001 * 5050 =
  // 4.954 against the exact 4.905. The error is 0.049, inside the tolerance, and always downwards.
  EXPECT_LT(p.y, 5 - 9.81f * 0.5f + 1e-3f);
}

TEST_F(Particles, ConeSpreadStaysInsideItsAngle) {
  ParticleSystem* ps = make();
  ps->shapeAngle = 10;
  ps->Emit(200);
  for (const Particle& p : ps->particles()) {
    // The emitter is not rotated, so its forward is +Z. Cosine falls as the angle grows, so
    // staying within 10 degrees means being at least cos(10).
    float cosA = glm::dot(glm::normalize(p.velocity), Vector3(0, 0, 1));
    EXPECT_GE(cosA, std::cos(glm::radians(10.f)) - 1e-4f);
  }
}

}  // namespace
