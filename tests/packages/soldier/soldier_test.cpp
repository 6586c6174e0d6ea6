// The soldier AI on the generated soldier templates: sight, walls, difficulty, death contract,
// drops, sides, hit boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"
#include "packages/combatlinks.h"
#include "packages/hitbox.h"
#include "packages/raycastfire.h"
#include "packages/soldier/soldierai.h"
#include "packages/soldier/soldierlinks.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

class SoldierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soldier::Links::Clear();
    combat::Links::headShotEvent = nullptr;
    soldier::Links::damagePlayer = [this](GameObject&, float d, Transform& shooter) {
      playerDamage += d;
      ++playerHits;
      lastShooter = &shooter;
    };
  }
  void TearDown() override {
    soldier::Links::Clear();
    combat::Links::headShotEvent = nullptr;
  }

  GameObject* Box(const char* name, Vector3 centre, Vector3 size) {
    GameObject* go = tw->CreateGameObject(name);
    go->isStatic = true;
    go->transform().setPosition(centre);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  void Floor() { Box("Floor", {0, -0.5f, 0}, {80, 1, 80}); }
  GameObject* Player(Vector3 at) {
    GameObject* p = tw->CreateGameObject("Player");
    p->tag = "Player";
    p->transform().setPosition(at);
    auto* c = p->AddComponent<CapsuleCollider>();
    c->center = {0, 1, 0};
    c->radius = 0.4f;
    c->height = 2;
    return p;
  }
  SoldierAI* Spawn(const std::string& kind, Vector3 at, float yaw = 0) {
    auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/" + kind + ".json");
    GameObject* go = Instantiate(prefab, at, EulerToQuat({0, yaw, 0}));
    EXPECT_FALSE(go->activeSelf()) << "templates wait at their posts until brought in";
    go->SetActive(true);
    return go->GetComponent<SoldierAI>();
  }
  void run(double seconds) { tw.advance(seconds); }

  lstest::TestWorld tw;
  float playerDamage = 0;
  int playerHits = 0;
  Transform* lastShooter = nullptr;
};

}  // namespace

TEST_F(SoldierTest, SightNeedsTheConeAndAClearLine) {
  struct Case {
    const char* what;
    Vector3 player;
    bool wall;
    bool seen;
  } cases[] = {
      {"ahead", {0, 0, 10}, false, true},
      {"40 degrees off, inside the cone", {10 * std::sin(0.698f), 0, 10 * std::cos(0.698f)}, false, true},
      {"80 degrees off, outside the cone", {10 * std::sin(1.396f), 0, 10 * std::cos(1.396f)}, false, false},
      {"behind", {0, 0, -10}, false, false},
      {"beyond sight", {0, 0, 60}, false, false},
      {"behind a wall", {0, 0, 10}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lstest::TestWorld local;
    GameObject* floor = local->CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {80, 1, 80};
    if (c.wall) {
      GameObject* wall = local->CreateGameObject("Wall");
      wall->isStatic = true;
      wall->transform().setPosition({0, 1.5f, 5});
      wall->AddComponent<BoxCollider>()->size = {4, 3, 0.4f};
    }
    GameObject* p = local->CreateGameObject("Player");
    p->tag = "Player";
    p->transform().setPosition(c.player);
    auto* cap = p->AddComponent<CapsuleCollider>();
    cap->center = {0, 1, 0};
    cap->height = 2;
    cap->radius = 0.4f;
    auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/soldier_a.json");
    GameObject* go = Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    go->SetActive(true);
    auto* ai = go->GetComponent<SoldierAI>();
    EXPECT_EQ(ai->CanSee(p->transform(), true), c.seen);
    local.advance(0.5);
    EXPECT_EQ(ai->target.get() == &p->transform(), c.seen);
  }
}

TEST_F(SoldierTest, NeverShootsThroughAWall) {
  struct Case {
    const char* what;
    Vector3 wallCentre, wallSize;
    bool fires;
  } cases[] = {
      {"open ground", {0, -5, 0}, {0.1f, 0.1f, 0.1f}, true},
      {"a full wall between (from side to side: no way round)", {0, 1.5f, 6}, {80, 3, 0.4f}, false},
      // Eyes clear over a chest-high wall close in front, but the gun would fire into it.
      {"a wall in front of the gun", {0, 0.725f, 0.9f}, {2, 1.45f, 0.2f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lstest::TestWorld local;
    playerDamage = 0;
    playerHits = 0;
    GameObject* floor = local->CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {80, 1, 80};
    GameObject* wall = local->CreateGameObject("Wall");
    wall->isStatic = true;
    wall->transform().setPosition(c.wallCentre);
    wall->AddComponent<BoxCollider>()->size = c.wallSize;
    GameObject* p = local->CreateGameObject("Player");
    p->tag = "Player";
    p->transform().setPosition({0, 0, 12});
    auto* cap = p->AddComponent<CapsuleCollider>();
    cap->center = {0, 1, 0};
    cap->height = 2;
    cap->radius = 0.4f;
    auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/soldier_a.json");
    GameObject* go = Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    go->SetActive(true);
    auto* ai = go->GetComponent<SoldierAI>();
    ai->alertAfter = 0;  // it knows where the player is from the start
    local.advance(8);
    if (c.fires) {
      EXPECT_GT(ai->shotsFired, 5);
      EXPECT_GT(playerHits, 0);
    } else {
      EXPECT_EQ(ai->shotsFired, 0);
      EXPECT_EQ(playerHits, 0);
      // Asked directly, it still refuses.
      ai->target = &p->transform();
      EXPECT_FALSE(ai->FireShot());
      EXPECT_EQ(playerHits, 0);
    }
  }
}

TEST_F(SoldierTest, DifficultyChangesSpreadAndReaction) {
  struct Case {
    const char* stored;
    int rank;  // 0 easy, 1 medium, 2 hard
  } cases[] = {{"Easy", 0}, {"", 0}, {"Cheese", 0}, {"Medium", 1}, {"Hard", 2}};
  float spread[3], reaction[3], firstShot[3];
  int hits[3];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    lstest::TestWorld local;
    PlayerPrefs::SetString("Difficulty", c.stored);
    Random::InitState(7);
    int before = 0;
    float total = 0;
    soldier::Links::damagePlayer = [&](GameObject&, float d, Transform&) {
      if (before++ == 0) firstShot[c.rank] = float(Time::timeSinceLevelLoad);
      total += d;
    };
    GameObject* floor = local->CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {80, 1, 80};
    GameObject* p = local->CreateGameObject("Player");
    p->tag = "Player";
    p->transform().setPosition({0, 0, 8});
    auto* cap = p->AddComponent<CapsuleCollider>();
    cap->center = {0, 1, 0};
    cap->height = 2;
    cap->radius = 0.4f;
    auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/soldier_a.json");
    GameObject* go = Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    go->SetActive(true);
    auto* ai = go->GetComponent<SoldierAI>();
    if (c.rank == 0 && std::string(c.stored) != "Easy") {
      EXPECT_FLOAT_EQ(ai->currentSpread, spread[0]);
      EXPECT_FLOAT_EQ(ai->currentReaction, reaction[0]);
      continue;
    }
    spread[c.rank] = ai->currentSpread;
    reaction[c.rank] = ai->currentReaction;
    // Time to the first hit on a player in plain sight.
    Time::timeSinceLevelLoad = 0;
    local.advance(4);
    // Accuracy at 25 m: the same number of shots, counted hits.
    p->transform().setPosition({0, 0, 25});
    ai->target = &p->transform();
    int n = 0;
    before = 1;
    int counted = 0;
    soldier::Links::damagePlayer = [&](GameObject&, float, Transform&) { ++counted; };
    for (int i = 0; i < 400; ++i) n += ai->FireShot() ? 1 : 0;
    EXPECT_EQ(n, 400);
    hits[c.rank] = counted;
    (void)total;
  }
  EXPECT_GT(spread[0], spread[1]);
  EXPECT_GT(spread[1], spread[2]);
  EXPECT_GT(reaction[0], reaction[1]);
  EXPECT_GT(reaction[1], reaction[2]);
  EXPECT_GT(firstShot[0], firstShot[1]);
  EXPECT_GT(firstShot[1], firstShot[2]);
  EXPECT_LT(hits[0], hits[1]);
  EXPECT_LT(hits[1], hits[2]);
  PlayerPrefs::DeleteKey("Difficulty");
}

TEST_F(SoldierTest, DeathCallsTheLevelFirstThenFallsThenDrops) {
  std::vector<std::string> order;
  SoldierAI* ai = nullptr;
  soldier::Links::soldierDied = [&](SoldierAI& s) {
    EXPECT_EQ(&s, ai);
    auto* a = s.GetComponent<Animator>();
    order.push_back(std::string("died, falling=") + (a->GetBool("Dead") ? "yes" : "no"));
  };
  soldier::Links::companionDied = [&](SoldierAI&) { order.push_back("companion"); };
  soldier::Links::dropWeapon = [&](Transform& at) {
    EXPECT_EQ(&at, &ai->transform());
    auto* a = ai->GetComponent<Animator>();
    order.push_back(std::string("drop weapon, falling=") + (a->GetBool("Dead") ? "yes" : "no"));
  };
  Floor();
  ai = Spawn("soldier_c", {0, 0, 0});
  ai->TakeDamage(ai->health + 1, nullptr);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "died, falling=no");
  EXPECT_EQ(order[1], "drop weapon, falling=yes");
  EXPECT_TRUE(ai->dead);
  // Dead is dead: no second report, no second drop.
  ai->TakeDamage(50, nullptr);
  ai->Die();
  EXPECT_EQ(order.size(), 2u);
  run(2);
  auto* a = ai->GetComponent<Animator>();
  std::string st = a->GetCurrentAnimatorStateInfo(0).name();
  EXPECT_TRUE(st == "Death1" || st == "Death2") << st;

  // The companion reports through its own hook only.
  order.clear();
  SoldierAI* friendAi = Spawn("companion", {3, 0, 0});
  friendAi->TakeDamage(friendAi->health, nullptr);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "companion");
}

TEST_F(SoldierTest, DropsAtMostOneItemByItsFlags) {
  struct Case {
    bool w, h, g;
    const char* expect;
  } cases[] = {{true, true, true, "weapon"}, {false, true, true, "health"}, {false, false, true, "grenades"},
               {true, false, false, "weapon"}, {false, false, false, ""}};
  std::string dropped;
  soldier::Links::dropWeapon = [&](Transform&) { dropped += "weapon"; };
  soldier::Links::dropHealth = [&](Transform&) { dropped += "health"; };
  soldier::Links::dropGrenades = [&](Transform&) { dropped += "grenades"; };
  Floor();
  for (const Case& c : cases) {
    dropped.clear();
    SoldierAI* ai = Spawn("soldier_a", {0, 0, 0});
    ai->isWeapons = c.w;
    ai->isHealth = c.h;
    ai->isGrenade = c.g;
    ai->TakeDamage(1000, nullptr);
    EXPECT_EQ(dropped, c.expect) << c.w << c.h << c.g;
  }
}

TEST_F(SoldierTest, HitBoxesFeedHealthOnceAndTheHeadReportsFirst) {
  Floor();
  SoldierAI* ai = Spawn("soldier_a", {0, 0, 10}, 180);
  ai->alertAfter = 1000;
  float before = ai->health;
  std::vector<float> headEvents;
  combat::Links::headShotEvent = [&] { headEvents.push_back(ai->health); };
  GameObject* gun = tw->CreateGameObject("Gun");
  auto* rf = gun->AddComponent<raycastfire>();
  rf->inaccuracy = 0;
  rf->damage = 10;
  auto* anim = ai->GetComponent<Animator>();
  auto shootAt = [&](const char* bone) {
    Transform* b = anim->GetBoneTransform(bone);
    Vector3 at = b->position() + b->rotation() * b->gameObject().GetComponent<BoxCollider>()->center;
    gun->transform().setPosition(Vector3(at.x, at.y, 0));
    gun->transform().setRotation(LookRotation(at - gun->transform().position()));
    rf->Fire();
    tw.frames(1);
  };
  tw.frames(1);
  // Body: damage × 1, counted once although the shot also sends "Damage" up the bones.
  shootAt("mixamorig:Spine2");
  EXPECT_FLOAT_EQ(ai->health, before - 10);
  EXPECT_TRUE(headEvents.empty());
  // Head: the HUD hears of it before the damage lands; damage × 3.
  shootAt("mixamorig:Head");
  ASSERT_EQ(headEvents.size(), 1u);
  EXPECT_FLOAT_EQ(headEvents[0], before - 10);
  EXPECT_FLOAT_EQ(ai->health, before - 40);
  // A blast's message alone still hurts.
  ai->gameObject().SendMessage("Damage", 15.f);
  tw.frames(1);
  EXPECT_FLOAT_EQ(ai->health, before - 55);
  // The hit made it turn on the player... who is not in this test; the shooter it knows is none.
  // A dead body's boxes catch no more rays.
  ai->TakeDamage(1000, nullptr);
  headEvents.clear();
  shootAt("mixamorig:Head");
  EXPECT_TRUE(headEvents.empty());
}

TEST_F(SoldierTest, BossIsTougherWithAHeavierGun) {
  Floor();
  SoldierAI* a = Spawn("soldier_a", {0, 0, 0});
  SoldierAI* boss = Spawn("boss", {4, 0, 0});
  EXPECT_GE(boss->health, 4 * a->health);
  EXPECT_GT(boss->damage, a->damage);
  EXPECT_GT(boss->magazine, a->magazine);
  EXPECT_LT(boss->fireInterval, a->fireInterval);
  // Bigger too: its head stands higher.
  tw.frames(1);
  float ha = a->GetComponent<Animator>()->GetBoneTransform("mixamorig:Head")->position().y;
  float hb = boss->GetComponent<Animator>()->GetBoneTransform("mixamorig:Head")->position().y;
  EXPECT_GT(hb, ha + 0.1f);
}

TEST_F(SoldierTest, TeamsNeverTargetTheirOwnSide) {
  Floor();
  // Two enemy soldiers face each other, the player is not around.
  SoldierAI* a = Spawn("soldier_a", {0, 0, 0}, 0);
  SoldierAI* b = Spawn("soldier_b", {0, 0, 10}, 180);
  a->alertAfter = b->alertAfter = 0;
  run(3);
  EXPECT_FALSE(a->target);
  EXPECT_FALSE(b->target);
  EXPECT_EQ(a->shotsFired + b->shotsFired, 0);
  // One changes sides (a deathmatch bot): now they fight, and only each other.
  b->team = 1;
  run(6);
  EXPECT_EQ(a->target.get(), &b->transform());
  EXPECT_EQ(b->target.get(), &a->transform());
  EXPECT_GT(a->shotsHit + b->shotsHit, 0);
  EXPECT_TRUE(a->health < a->maxHealth || b->health < b->maxHealth);
}

TEST_F(SoldierTest, CompanionFightsForThePlayer) {
  Floor();
  GameObject* p = Player({0, 0, -2});
  SoldierAI* mate = Spawn("companion", {1, 0, 0}, 0);
  // Alone with the player: nobody to fight, and it never shoots him.
  run(2);
  EXPECT_FALSE(mate->target);
  EXPECT_EQ(mate->shotsFired, 0);
  // An enemy in front: the companion takes it on; the enemy picks the nearest of the two.
  SoldierAI* enemy = Spawn("soldier_a", {1, 0, 14}, 180);
  run(6);
  EXPECT_EQ(mate->target.get(), &enemy->transform());
  EXPECT_GT(mate->shotsFired, 0);
  EXPECT_TRUE(enemy->target.get() == &mate->transform() || enemy->target.get() == &p->transform());
  EXPECT_LT(enemy->health, enemy->maxHealth);
  // The companion's bullets never reach the player, even when he steps into the line.
  p->transform().setPosition({1, 0, 7});
  int hitsBefore = playerHits;
  Transform* shooter = lastShooter;
  mate->target = &enemy->transform();
  for (int i = 0; i < 30; ++i) mate->FireShot();
  EXPECT_TRUE(playerHits == hitsBefore || shooter != &mate->transform());
  for (int i = hitsBefore; i < playerHits; ++i) EXPECT_NE(lastShooter, &mate->transform());
}

TEST_F(SoldierTest, HitsMakeItTurnAndFightBack) {
  Floor();
  GameObject* p = Player({0, 0, -10});
  SoldierAI* ai = Spawn("soldier_a", {0, 0, 0}, 0);  // facing away from the player
  ai->alertAfter = 1000;
  run(1);
  EXPECT_FALSE(ai->target) << "the player is behind it";
  ai->ApplyHitBoxDamage(10, false);
  run(4);
  EXPECT_EQ(ai->target.get(), &p->transform());
  EXPECT_GT(playerHits, 0);
  EXPECT_EQ(lastShooter, &ai->transform());
}

TEST_F(SoldierTest, TouchingTheEnemyColliderReportsOnce) {
  Floor();
  int touched = 0;
  soldier::Links::enemyColliderTouched = [&](SoldierAI&) { ++touched; };
  GameObject* zone = tw->CreateGameObject("Zone");
  zone->tag = "EnemyCollider";
  zone->transform().setPosition({0, 1, 5});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {2, 2, 2};
  SoldierAI* ai = Spawn("soldier_a", {0, 0, 0});
  run(1);
  EXPECT_EQ(touched, 0);
  ai->transform().setPosition({0, 0, 5});
  run(1);
  EXPECT_EQ(touched, 1);
  run(1);
  EXPECT_EQ(touched, 1);
}

TEST_F(SoldierTest, ClosesInOnTheNavMeshAndHidesBehindCover) {
  Floor();
  // A crate of cover between the soldier's way and the player.
  GameObject* crate = Box("Crate", {0, 0.6f, 16}, {2, 1.2f, 1});
  auto& nav = tw->service<NavigationService>();
  ASSERT_TRUE(nav.Rebake()) << nav.lastBakeError();
  GameObject* p = Player({0, 0, 0});
  SoldierAI* ai = Spawn("soldier_a", {0, 0, 40}, 180);
  ai->fireRange = 22;
  run(1);
  ASSERT_EQ(ai->target.get(), &p->transform()) << "in plain sight down the yard";
  run(10);
  float dist = glm::length(ai->transform().position() - p->transform().position());
  EXPECT_LT(dist, 22.5f) << "it came into range";
  // The cover spot is on the crate's far side from the player, and hides a crouching soldier.
  Vector3 spot;
  ASSERT_TRUE(ai->FindCover(p->transform().position(), spot));
  EXPECT_GT(spot.z, crate->transform().position().z + 0.5f);
  EXPECT_LT(std::abs(spot.x), 1.5f);
  EXPECT_EQ(ai->state, SoldierState::Cover);
  EXPECT_LT(glm::length(Vector3(spot.x, 0, spot.z) - Vector3(ai->transform().position().x, 0, ai->transform().position().z)), 1.0f);
  EXPECT_GT(ai->shotsFired, 0) << "it fires over the crate";
}

TEST_F(SoldierTest, FullHeightWallsAreNoFiringCover) {
  Floor();
  // A container beside the soldier would hide it, but it could not shoot from behind it.
  Box("Container", {3, 1.3f, 10}, {2.4f, 2.6f, 6});
  auto& nav = tw->service<NavigationService>();
  ASSERT_TRUE(nav.Rebake()) << nav.lastBakeError();
  Player({3, 0, 0});
  SoldierAI* ai = Spawn("soldier_a", {3, 0, 16}, 180);
  Vector3 spot;
  EXPECT_FALSE(ai->FindCover({3, 0, 0}, spot)) << spot.x << ", " << spot.z;
  // A chest-high crate in the same place is cover it can fight from.
  Box("Crate", {-3, 0.6f, 12}, {2, 1.2f, 1});
  ASSERT_TRUE(nav.Rebake());
  ai->transform().setPosition({-3, 0, 16});
  ASSERT_TRUE(ai->FindCover({-3, 0, 0}, spot));
  EXPECT_GT(spot.z, 12.5f);
}

// No friendly fire, whoever pulls the trigger: the player's shots through hit boxes spare team-1
// soldiers but hurt team 0 (a blast hurts both); a soldier's bullet that meets its own side stops
// there without harm; a team-1 soldier's bullets never reach the player.
TEST_F(SoldierTest, NoFriendlyFire) {
  Floor();
  GameObject* p = Player({0, 0, -6});
  struct Case {
    const char* what;
    int team;
    bool hurt;
  };
  const Case cases[] = {{"enemy side", 0, true}, {"player's side", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoldierAI* ai = Spawn("soldier_a", {float(c.team) * 6, 0, 0});
    ai->team = c.team;
    ai->alertAfter = 1000;
    const float full = ai->health;
    ai->ApplyHitBoxDamage(10, false);  // the player's shot on a hit box
    EXPECT_EQ(ai->health < full, c.hurt);
    const float afterShot = ai->health;
    EXPECT_EQ(ai->lastHitByPlayer, c.hurt);
    ai->gameObject().SendMessage("Damage", 15.f);  // a grenade or a barrel going off beside it
    tw.frames(1);
    EXPECT_LT(ai->health, afterShot);
  }

  // Two soldiers of one side in a line: the rear one's bullets at its mate do nothing.
  SoldierAI* rear = Spawn("soldier_a", {-6, 0, 0});
  SoldierAI* mate = Spawn("soldier_a", {-6, 0, 5});
  rear->alertAfter = mate->alertAfter = 1000;
  rear->currentSpread = 0;
  tw.frames(1);
  rear->target = &mate->transform();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(rear->FireShot());
  EXPECT_EQ(rear->shotsFired, 10);
  EXPECT_EQ(rear->shotsHit, 0);
  EXPECT_FLOAT_EQ(mate->health, mate->maxHealth);
  // Once it stands on the other side, the same shots land.
  mate->team = 1;
  for (int i = 0; i < 3; ++i) rear->FireShot();
  EXPECT_GT(rear->shotsHit, 0);
  EXPECT_LT(mate->health, mate->maxHealth);
  EXPECT_EQ(mate->lastAttacker.get(), &rear->transform());

  // A player's-side soldier aimed straight at the player: no damage reaches him.
  SoldierAI* friendly = Spawn("soldier_a", {0, 0, -12});
  friendly->team = 1;
  friendly->currentSpread = 0;
  tw.frames(1);
  friendly->target = &p->transform();
  const int hitsBefore = playerHits;
  for (int i = 0; i < 10; ++i) friendly->FireShot();
  EXPECT_EQ(playerHits, hitsBefore);
}

// A soldier with roam points walks from one to another on the mesh while nobody is in sight,
// breaks off to fight an enemy it meets, and roams on once that enemy is dead.
TEST_F(SoldierTest, RoamsBetweenPointsAndFightsWhoItMeets) {
  Floor();
  auto& nav = tw->service<NavigationService>();
  ASSERT_TRUE(nav.Rebake()) << nav.lastBakeError();
  std::vector<Ref<Transform>> points;
  for (Vector3 at : {Vector3(-12, 0, 0), Vector3(12, 0, 0), Vector3(0, 0, 14)}) {
    GameObject* go = tw->CreateGameObject("Point");
    go->transform().setPosition(at);
    points.emplace_back(&go->transform());
  }
  SoldierAI* ai = Spawn("soldier_a", {0, 0, -10});
  ai->team = 1;
  ai->roamPoints = points;
  ai->roamIndex = 0;
  // Roaming: it reaches points, and each next one is another than the one reached.
  std::vector<int> order{ai->roamIndex};
  for (int step = 0; step < 60 * 40 && ai->roamVisits < 4; ++step) {
    tw.frames(1);
    if (ai->roamIndex != order.back()) order.push_back(ai->roamIndex);
  }
  EXPECT_GE(ai->roamVisits, 4) << "it stopped roaming";
  for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
  EXPECT_FALSE(ai->target);

  // An enemy in the open: it turns to fight.
  Vector3 ahead = glm::normalize(Vector3(ai->transform().forward().x, 0, ai->transform().forward().z));
  SoldierAI* enemy = Spawn("soldier_a", ai->transform().position() + ahead * 8.f);
  enemy->transform().setRotation(LookRotation(-ahead));
  run(3);
  EXPECT_EQ(ai->target.get(), &enemy->transform());
  EXPECT_GT(ai->shotsFired, 0);
  enemy->Die();
  const int visits = ai->roamVisits;
  run(12);
  EXPECT_FALSE(ai->target);
  EXPECT_GT(ai->roamVisits, visits) << "it went back to roaming";
}
