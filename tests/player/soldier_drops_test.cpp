// What a dead soldier leaves behind reaches the player: the carrier's health and grenade pickups are
// triggers, and walking into one collects it.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "packages/soldier/soldierlinks.h"
#include "player/weaponselector.h"
#include "tests/player/player_rig.h"

namespace {

using namespace engine;
using namespace player_test;

// Each case starts from 500 hitpoints and 10 grenades and checks both numbers, so a pickup that
// changed the wrong one would fail too.
TEST_F(PlayerRig, DroppedHealthAndGrenadePickupsAreCollected) {
  struct Case {
    const char* what;
    std::function<void(Transform&)> drop;
    float hitpoints;
    int grenades;
  } cases[] = {
      {"health", soldier::Links::dropHealth, 525, 10},
      {"grenades", soldier::Links::dropGrenades, 500, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world per case keeps the first case's player and carrier out of the second, where
    // the tag search must find exactly one pickup.
    lstest::TestWorld local;
    // Centred at -0.5 and 1 thick, the floor has its top at y = 0.
    Box(local.world(), "Floor", {0, -0.5f, 0}, {60, 1, 60});
    GameObject* carrierObj = local->CreateGameObject("Carrier");
    auto* ws = carrierObj->AddComponent<weaponselector>();
    ws->pickupHealth = Assets::Get<Prefab>("asset:prefabs/pickups/health.json");
    ws->pickupGrenade = Assets::Get<Prefab>("asset:prefabs/pickups/grenades.json");
    ws->grenade = 10;
    // The soldier fell 3 m ahead; the drop lands a metre further on, as the carrier places it.
    GameObject* corpse = local->CreateGameObject("Soldier");
    corpse->transform().setPosition({0, 0, 3});
    // Calling an empty std::function throws, so an unset link is reported here first.
    ASSERT_TRUE(c.drop) << "the game wires the drops to the carrier";
    c.drop(corpse->transform());
    local.frames(1);
    // The tag really is spelled "Gernade", and the search depends on that spelling.
    auto pickups = GameObject::FindGameObjectsWithTag(std::string(c.what) == "health" ? "Health" : "Gernade");
    ASSERT_EQ(pickups.size(), 1u);
    // The reference tests false once the object is destroyed, which is how the pickup's removal is
    // seen below.
    Ref<GameObject> pickup(pickups[0]);
    ASSERT_TRUE(pickup->GetComponent<Collider>()->isTrigger) << "the fixture must show the trigger case";

    body = local->CreateGameObject("Player");
    body->tag = "Player";
    body->transform().setPosition({0, 0.05f, 0});
    cc = body->AddComponent<CharacterController>();
    cc->height = 2;
    cc->radius = 0.4f;
    cc->center = {0, 1, 0};
    body->AddComponent<playerrotate>();
    pc = body->AddComponent<playercontroller>();
    pc->mask = -1;
    local.frames(30);
    // Set after the player has settled, so nothing that happens on landing can shift the starting
    // value.
    pc->hitpoints = 500;
    TouchInput::SetScriptedAxis("Vertical", 1);
    // 1.5 s of walking at the default speed 5 covers about 7.5 m, well past the drop about 4 m
    // ahead.
    local.frames(90);
    TouchInput::SetScriptedAxis("Vertical", 0);
    EXPECT_FALSE(pickup) << "walked through it: collected and removed";
    EXPECT_FLOAT_EQ(pc->hitpoints, c.hitpoints);
    EXPECT_EQ(ws->grenade, c.grenades);
  }
}

}  // namespace
