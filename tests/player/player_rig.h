#pragma once
// A player body built in code the way the prefab builds it: capsule, look scripts, the body, a camera
// child that takes the recoil, on a floor whose top is y = 0.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "tests/support/test_world.h"

namespace player_test {

using namespace engine;

inline GameObject* Box(World& w, const std::string& name, Vector3 pos, Vector3 size, std::string tag = "Untagged") {
  GameObject* go = w.CreateGameObject(name);
  go->isStatic = true;
  go->tag = tag;
  go->transform().setPosition(pos);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

class PlayerRig : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
  }
  World& w() { return tw.world(); }
  void floor() { Box(w(), "Floor", {0, -0.5f, 0}, {60, 1, 60}); }
  // The player with its feet at `feet`.
  void spawn(Vector3 feet = {0, 0.05f, 0}) {
    body = w().CreateGameObject("Player");
    body->tag = "Player";
    body->transform().setPosition(feet);
    cc = body->AddComponent<CharacterController>();
    cc->height = 2;
    cc->radius = 0.4f;
    cc->center = {0, 1, 0};
    rot = body->AddComponent<playerrotate>();
    pc = body->AddComponent<playercontroller>();
    pc->mask = -1;
    cam = w().CreateGameObject("MainCamera", &body->transform());
    cam->transform().setLocalPosition({0, 1.75f, 0});
    camrot = cam->AddComponent<camerarotate>();
    camrot->normalSens = 2;
    pc->mycamera = &cam->transform();
    pc->recoilCamera = &cam->transform();
  }
  // Holds a button for one frame, then releases it for one.
  void tap(const std::string& button) {
    TouchInput::SetScriptedButton(button, true);
    tw.frames(1);
    TouchInput::SetScriptedButton(button, false);
    tw.frames(1);
  }
  // Frames until the body stands on something (at most two seconds).
  void settle() {
    for (int i = 0; i < 120 && !(cc->isGrounded() && pc->prevGrounded); ++i) tw.frames(1);
    ASSERT_TRUE(cc->isGrounded());
  }
  Vector3 feet() const { return body->transform().position(); }

  lstest::TestWorld tw;
  GameObject* body = nullptr;
  GameObject* cam = nullptr;
  CharacterController* cc = nullptr;
  playerrotate* rot = nullptr;
  playercontroller* pc = nullptr;
  camerarotate* camrot = nullptr;
};

}  // namespace player_test
