#pragma once
// Small scene builders and an event recorder shared by the physics tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;

// Writes down every physics callback it receives, as "<kind> <other object name>".
struct Recorder : Behaviour {
  std::vector<std::string> events;
  std::vector<ControllerColliderHit> hits;
  void OnTriggerEnter(Collider& o) override { events.push_back("TriggerEnter " + o.name()); }
  void OnTriggerStay(Collider& o) override { events.push_back("TriggerStay " + o.name()); }
  void OnTriggerExit(Collider& o) override { events.push_back("TriggerExit " + o.name()); }
  void OnCollisionEnter(const Collision& c) override { events.push_back("CollisionEnter " + c.gameObject->name); }
  void OnCollisionStay(const Collision& c) override { events.push_back("CollisionStay " + c.gameObject->name); }
  void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit " + c.gameObject->name); }
  void OnControllerColliderHit(const ControllerColliderHit& h) override { hits.push_back(h); }
  int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

inline GameObject* Box(World& w, const std::string& name, Vector3 pos, Vector3 size, int layer = 0,
                       bool isStatic = true, bool trigger = false) {
  GameObject* go = w.CreateGameObject(name);
  go->layer = layer;
  go->isStatic = isStatic;
  go->transform().setPosition(pos);
  auto* b = go->AddComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return go;
}

// Every test starts from the default layer matrix and trigger setting.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    Physics::queriesHitTriggers = true;
    Physics::gravity = Vector3(0, -9.81f, 0);
  }
  void TearDown() override { SetUp(); }
  World w;
};

}  // namespace physics_test
