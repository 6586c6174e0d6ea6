// The shipped sniper missions: every one of the fifty is loaded, its nest is clear of the map, every
// target stands free, and each target can be seen and hit from the nest inside the mission's look
// limits (aimed at the head, the round's predicted path strikes the target first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/timeline/timeline.h"
#include "engine/util/mathf.h"
#include "engine/prefs/player_prefs.h"
#include "enemies/dronescript.h"
#include "enemies/snipersoldier.h"
#include "level/levelscontrollersniper.h"
#include "packages/explosiveprop.h"
#include "packages/raycastfire.h"
#include "packages/sniper/ballistics.h"
#include "packages/sniper/sniperrig.h"
#include "player/sniper.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// One thing the player has to shoot: the object a hit must belong to, the world point to aim at,
// and a word for the failure messages.
struct Target {
  GameObject* root;
  Vector3 aim;
  std::string what;
};

// Works on the shipped scene and not on a built one, so a failure here points at content as often
// as at code. The scene holds all missions, and the sight test switches through them without
// reloading.
class SniperSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::timeScale = 1;
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::SetString("Mode", "Sniper");
    // The mode and the mission have to be stored before the scene is loaded, since its controller
    // reads them as it starts.
    engine::PlayerPrefs::SetInt("LevelSniper", 1);
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    // The scene is taken by its fixed build index. If another scene stood there, no controller
    // would be found and the assertion below would stop the test.
    tw->LoadSceneNow(4);
    tw.frames(1);
    lc = LevelsControllerSniper::Instance();
    ASSERT_NE(lc, nullptr);
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
  }
  // Collects the targets below a mission's object. Inactive objects are passed over, so the
  // mission has to be enabled first. An object counts once, as the first kind that matches.
  std::vector<Target> targets(GameObject* mission) {
    std::vector<Target> out;
    for (GameObject* go : tw->allObjects()) {
      if (!go->activeInHierarchy() || !go->transform().IsChildOf(&mission->transform())) continue;
      if (go->GetComponent<SniperSoldier>()) {
        engine::Transform* head = go->transform().Find("Armature/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/"
                                                      "mixamorig:Spine2/mixamorig:Neck/mixamorig:Head");
        // When the full bone path does not lead to the head, any object of that name under the
        // soldier will do; failing that, the aim is 1.6 m above its root.
        if (!head)
          for (GameObject* g : tw->allObjects())
            if (g->name == "mixamorig:Head" && g->transform().IsChildOf(&go->transform())) head = &g->transform();
        out.push_back({go, head ? head->position() : go->transform().position() + Vector3(0, 1.6f, 0), "soldier"});
      } else if (go->GetComponent<DroneScript>()) {
        out.push_back({go, go->transform().position(), "drone"});
      } else if (go->GetComponent<ExplosiveProp>()) {
        auto* c = go->GetComponent<engine::Collider>();
        // The aim is the middle of the collider, where a shot is sure to meet the body, rather
        // than the object's origin, which may lie elsewhere.
        out.push_back({go, c ? c->bounds().center : go->transform().position(), "barrel"});
      }
    }
    return out;
  }
  lstest::TestWorld tw;
  LevelsControllerSniper* lc = nullptr;
  SniperMouseLook* look = nullptr;
};

TEST_F(SniperSceneTest, EveryMissionIsComplete) {
  // The controller's lists are indexed by the same mission number, so one that is shorter than the
  // others would be read past its end.
  const size_t n = lc->Levels.size();
  ASSERT_EQ(n, 50u);
  for (auto* v : {&lc->totalEnemies, &lc->levelCash}) EXPECT_EQ(v->size(), n);
  EXPECT_EQ(lc->dialoguesData.size(), n);
  EXPECT_EQ(lc->playerSpwanPosition.size(), n);
  EXPECT_EQ(lc->ViewLimits.size(), n);
  EXPECT_EQ(lc->TargetOffSet.size(), n);
  for (size_t m = 0; m < n; ++m) {
    SCOPED_TRACE(m + 1);
    EXPECT_TRUE(lc->Levels[m]);
    EXPECT_TRUE(lc->playerSpwanPosition[m]);
    EXPECT_TRUE(lc->dialoguesData[m].cutScene);
    EXPECT_FALSE(lc->dialoguesData[m].headings.empty());
    EXPECT_FALSE(lc->dialoguesData[m].dialogues.empty());
    EXPECT_GT(lc->levelCash[m], 0);
    EXPECT_GE(lc->totalEnemies[m], 2);
    EXPECT_TRUE(lc->dialoguesData[m].cutScene->GetComponent<engine::Timeline>());
  }
  EXPECT_TRUE(lc->dialoguePanel && lc->headingText && lc->dialogueText && lc->gameplayHeading);
  EXPECT_TRUE(lc->CutSceneCamera && lc->playerController && lc->HUD && lc->fireButton && lc->typingClip);
  EXPECT_TRUE(lc->Truck && lc->TruckPos && lc->Helicopter && lc->HelicopterPos);
  // The rig is off during the cut scene, so the rifle can only be looked up after the hand-over.
  lc->SkipCutScene();
  tw.frames(2);
  auto* rifle = engine::FindObjectOfType<sniper>();
  ASSERT_NE(rifle, nullptr) << "the rifle is drawn at the hand-over";
  EXPECT_TRUE(rifle->aimSlider && rifle->zoomImage && rifle->bulletTranform && rifle->weaponfirer);
  EXPECT_TRUE(rifle->weaponfirer->ballistics && rifle->weaponfirer->bulletTemplate);
  // The rig holds the rifle model (body, scope, bolt, magazine), not stand-in boxes: the magazine
  // the reload hides is the model's, and the flash and the round leave from its barrel's tip.
  ASSERT_TRUE(rifle->scopeOriginal && rifle->clipShell && rifle->muzzle);
  int modelParts = 0;
  for (auto* r : rifle->scopeOriginal->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    // rfind with position 0 tests for a prefix: it gives 0 only if the mesh name starts with this
    // path.
    EXPECT_EQ(r->mesh.rfind("asset:models/weapons/sniper_rifle.gltf#", 0), 0u) << r->mesh;
    ++modelParts;
  }
  EXPECT_GE(modelParts, 5);
  auto* mag = rifle->clipShell->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(mag, nullptr);
  EXPECT_EQ(mag->mesh, "asset:models/weapons/sniper_rifle.gltf#magazine");
  auto* body = rifle->scopeOriginal->GetComponentInChildren<engine::MeshRenderer>();
  ASSERT_TRUE(body && body->mesh == "asset:models/weapons/sniper_rifle.gltf#frame");
  Vector3 mn, mx;
  body->worldBounds(mn, mx);
  Vector3 tip = rifle->muzzle->position();
  Vector3 forward = rifle->transform().forward();
  // Clamping gives the point of the box nearest to the tip; for a tip inside the box it is the tip
  // itself and the distance is 0.
  Vector3 nearest = glm::clamp(tip, mn, mx);
  EXPECT_LT(engine::Distance(tip, nearest), 0.05f) << "the flash sits at the barrel";
  // The frame is the barrel's length: the tip lies at its front end along the rifle's forward.
  Vector3 centre = 0.5f * (mn + mx), half = 0.5f * (mx - mn);
  // Projects the world box onto the rifle's forward. With centre z = 5, half length 0.5 and
  // forward along z, front is 5.5 and back 4.5, so the tip must lie beyond 4.5 + 0.9 * 1 = 5.4.
  float front = glm::dot(centre, forward) + glm::dot(half, glm::abs(forward));
  float back = glm::dot(centre, forward) - glm::dot(half, glm::abs(forward));
  EXPECT_GT(glm::dot(tip, forward), back + 0.9f * (front - back)) << "at the front end";
  EXPECT_GT(glm::dot(rifle->bulletTranform->position() - tip, forward), 0.f) << "the round starts ahead of it";
}

TEST_F(SniperSceneTest, EveryTargetIsInSightOfItsNestWithinTheLookLimits) {
  lc->SkipCutScene();
  tw.frames(2);
  look = SniperMouseLook::Instance();
  ASSERT_NE(look, nullptr);
  raycastfire* rf = engine::FindObjectOfType<raycastfire>();
  SniperBallistics* b = SniperBallistics::Instance();
  ASSERT_TRUE(rf && b);
  engine::Transform* eye = look->cameraTransform.get();
  for (int m = 0; m < int(lc->Levels.size()); ++m) {
    SCOPED_TRACE("mission " + std::to_string(m + 1));
    // Repeats a skipped hand-over for each mission. The current mission comes first, because the
    // hand-over takes nest, limits and offsets from it, and the skip flag is set every time
    // because the hand-over clears it.
    lc->currentLevel = m;
    lc->EnableLevels(m);
    lc->isCutSceneSkipped = true;
    lc->CutSceneCompleted();
    // The frame lets the moved rig and the newly enabled mission settle before the physics
    // queries.
    tw.frames(1);
    GameObject* mission = lc->Levels[size_t(m)].get();
    // The nest: the rig stands on the roof, nothing of the map around its head.
    for (engine::Collider* c : engine::Physics::OverlapSphere(eye->position(), 0.4f))
      EXPECT_TRUE(c->transform().IsChildOf(&lc->playerController->transform())) << "nest inside " << c->gameObject().name;
    std::vector<Target> ts = targets(mission);
    // If the stored count were higher than the targets present, shooting them all would not bring
    // it to 0.
    EXPECT_EQ(int(ts.size()), lc->totalEnemies[size_t(m)]);
    for (const Target& t : ts) {
      SCOPED_TRACE(t.root->name + " (" + t.what + ")");
      // Not inside the map's walls.
      for (engine::Collider* c : engine::Physics::OverlapSphere(t.root->transform().position() + Vector3(0, 1.0f, 0), 0.2f))
        EXPECT_TRUE(c->transform().IsChildOf(&t.root->transform()) || c->gameObject().layer != 9)
            << "stands inside " << c->gameObject().name;
      // Inside the look limits: aiming there needs no clamp.
      look->LookAtPoint(t.aim);
      Vector3 d = t.aim - eye->position();
      // Yaw is 0 along +z and grows towards +x, so d = (10, 0, 10) gives 45 degrees. Pitch is
      // taken against the horizontal distance and is positive upwards.
      float yaw = glm::degrees(std::atan2(d.x, d.z));
      float pitch = glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
      // LookAtPoint clamps to the mission's limits, so any difference from the unclamped angle
      // means the target lies outside them. DeltaAngle compares yaw across the wrap, where 180 and
      // -180 are the same direction.
      EXPECT_NEAR(engine::Mathf::DeltaAngle(look->rotationX, yaw), 0, 0.01f) << "yaw outside the limits";
      EXPECT_NEAR(look->rotationY, pitch, 0.01f) << "pitch outside the limits";
      // Seen and struck first along the round's path from the rifle's ray.
      BallisticHit hit;
      // The round starts at the rifle's ray, not at the eye, so a ledge can block one and leave
      // the other free.
      Vector3 from = rf->transform().position();
      // A failed assertion ends the whole test, so the remaining targets and missions go
      // unchecked; hit is not filled in a way the next lines could use.
      ASSERT_TRUE(b->Predict(from, t.aim - from, rf->range, hit)) << "the round reaches nothing";
      // The collider struck may sit on a bone far below the target's root, so the check asks for
      // descent and not for the same object.
      EXPECT_TRUE(hit.hitTransform->IsChildOf(&t.root->transform()))
          << "the round meets " << hit.hitTransform->gameObject().name << " first";
    }
  }
}

}  // namespace
