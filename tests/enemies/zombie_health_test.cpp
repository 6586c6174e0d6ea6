// Zombie health: damage from every weapon, hit reactions and stagger, the two deaths, the kill
// report, fading and removal, and the road of a wave zombie.
#include "packages/explosiveprop.h"
#include "packages/raycastfire.h"
#include "player/combatprops.h"
#include "tests/enemies/zombie_fixture.h"

namespace zombie_test {
namespace {

class ZombieHealth : public ZombieYard {
 protected:
  // A yard with one zombie, the clock past the first hit-reaction delay.
  VorkaZombieStateManager* one(const ZombieOptions& o = {}) {
    floor();
    bake();
    tw.advance(2.1);
    VorkaZombieStateManager* z = zombie(o);
    wake(z);
    tw.frames(1);
    return z;
  }
  static bool gone(const Ref<GameObject>& r) { return !r; }
};

TEST_F(ZombieHealth, HitReactionsComeAtMostEveryTwoSecondsAndCycle) {
  VorkaZombieStateManager* z = one();
  z->ZombieHealthStats.Health = 1000;
  z->ZombieHealthStats.CurrentHealth = 1000;
  std::vector<int> ids;
  for (int k = 0; k < 8; ++k) {  // a hit every second
    float before = z->ZombieHealthStats.lastplay;
    z->onDamage(1, {0, 1, 0});
    if (z->ZombieHealthStats.lastplay != before) ids.push_back(z->_animator->GetInteger("HitID"));
    tw.advance(1.0);
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_FLOAT_EQ(z->ZombieHealthStats.CurrentHealth, 992);
}

TEST_F(ZombieHealth, StaggerLastsTheHitClipAndTheCooldown) {
  VorkaZombieStateManager* z = one();
  z->onDamage(10, {0, 1, 0});
  tw.frames(2);
  ASSERT_TRUE(z->ZombieHealthStats.DisableMotion);
  double start = Time::time;
  ASSERT_TRUE(until([&] { return !z->ZombieHealthStats.DisableMotion && !z->ZombieHealthStats.cooldown; }, 3));
  // 0.8 s of hit clip, then 0.85 s of cooldown.
  EXPECT_NEAR(Time::time - start, 0.8 + 0.85, 0.1);
  EXPECT_TRUE(z->Locomotion.VorkaAgent->isStopped);
}

struct DeathCase {
  const char* name;
  DeathType type;
};
class ZombieDeaths : public ZombieHealth, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(ZombieDeaths, AnimatedOrRagdollByDeathType) {
  const DeathCase& c = GetParam();
  auto deathController = AnimatorController::FromJson(json::parse(kController), "death");
  zombielinks::Links::deathController = [deathController] { return deathController; };
  VorkaZombieStateManager* z = one({.death = c.type});
  Ref<GameObject> body = &z->gameObject();
  Animator* anim = z->_animator.get();
  ASSERT_EQ(z->AllChildRBodies.size(), 3u);
  Rigidbody* head = z->AllChildRBodies[2].get();
  for (auto& rb : z->AllChildRBodies) {
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->GetComponent<Collider>()->enabled());
  }
  Vector3 headAt = head->transform().position();

  z->onDamage(150, headAt + Vector3(0, 0, -0.5f));
  EXPECT_EQ(z->currentZombieState, ZombieStates::Die);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(indicators, 1);
  // Every collider is off, but the ragdoll's bones come back for a ragdoll death.
  for (auto& col : z->AllColliders) {
    bool bone = col->gameObject().name.starts_with("mixamorig:");
    EXPECT_EQ(col->enabled(), bone && c.type == DeathType::Ragdoll) << col->gameObject().name;
  }
  tw.frames(2);
  EXPECT_FALSE(z->GetComponent<NavMeshAgent>());
  EXPECT_FALSE(z->GetComponent<Rigidbody>());  // the root body goes; no joint on the root
  EXPECT_FALSE(z->chaseBehaviour.lastPlayerPosition);

  if (c.type == DeathType::Animation) {
    EXPECT_TRUE(anim->enabled());
    EXPECT_EQ(anim->runtimeAnimatorController, deathController);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Death1"));
    for (auto& rb : z->AllChildRBodies) EXPECT_TRUE(rb->isKinematic);
    tw.advance(0.5);
    EXPECT_NEAR(glm::distance(head->transform().position(), headAt), 0, 1e-3f);
  } else {
    EXPECT_FALSE(anim->enabled());
    EXPECT_NE(anim->runtimeAnimatorController, deathController);
    for (auto& rb : z->AllChildRBodies) {
      EXPECT_FALSE(rb->isKinematic);
      EXPECT_TRUE(rb->GetComponent<Collider>()->enabled());
      EXPECT_EQ(rb->gameObject().tag, "VorkaZombie");
    }
    EXPECT_EQ(CurrentPhysics()->activeJointCount(), 2u);
    tw.advance(0.5);
    // Thrown away from the hit (in +z) and falling.
    EXPECT_GT(head->transform().position().z, headAt.z + 0.05f);
    EXPECT_LT(head->transform().position().y, headAt.y);
    // The joint keeps the head near the spine.
    Rigidbody* spine = z->AllChildRBodies[1].get();
    EXPECT_LT(glm::distance(head->transform().position(), spine->transform().position()), 0.7f);
    tw.advance(1.0);
    EXPECT_TRUE(body->GetComponent<VorkaZombieStateManager>());
    // At rest on the floor, not through it.
    for (auto& rb : z->AllChildRBodies) EXPECT_GT(rb->transform().position().y, -0.05f) << rb->gameObject().name;
  }
  // Both the body and (after a ragdoll death) the manager go at destroyTime, 2 s after death.
  ASSERT_TRUE(until([&] { return gone(body); }, 2));
  EXPECT_EQ(kills, 1);
}

INSTANTIATE_TEST_SUITE_P(Types, ZombieDeaths,
                         ::testing::Values(DeathCase{"animation", DeathType::Animation}, DeathCase{"ragdoll", DeathType::Ragdoll}),
                         [](const ::testing::TestParamInfo<DeathCase>& i) { return std::string(i.param.name); });

TEST_F(ZombieHealth, KillIsReportedOnceWhenTwoBulletsLandInOneStep) {
  VorkaZombieStateManager* z = one({.death = DeathType::Ragdoll});
  // Two rays from one gun in the same frame (a shotgun's pellets), both lethal.
  GameObject* gun = w().CreateGameObject("Gun");
  gun->transform().setPosition({0, 1.2f, -5});
  auto* fire = gun->AddComponent<raycastfire>();
  fire->damage = 60;
  fire->inaccuracy = 0;
  fire->range = 50;
  fire->FireOneShot();
  fire->FireOneShot();
  // And a blast that reaches every collider of the body in that step too.
  z->onDamage(150, {0, 0, 0});
  EXPECT_EQ(z->currentZombieState, ZombieStates::Die);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(indicators, 1);
  EXPECT_EQ(z->killsReported(), 1);
  tw.advance(0.5);
  // The ragdoll's bones take shots but carry no state manager: nothing more is reported.
  fire->FireOneShot();
  tw.frames(1);
  EXPECT_EQ(kills, 1);
}

TEST_F(ZombieHealth, BlastsKillThroughTheDamageEntry) {
  VorkaZombieStateManager* z = one();
  float before = z->ZombieHealthStats.CurrentHealth;
  ASSERT_EQ(before, 50);
  // The grenade's and the barrel's blast are the same explosion component.
  auto blast = std::make_shared<Prefab>();
  blast->data = json::parse(R"({"name": "Blast", "components": [
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "explosionForce", "fields": {"radius": 5, "power": 200, "damage": 150, "waitTime": 1}}]})");
  GameObject* barrelGo = w().CreateGameObject("Barrel");
  barrelGo->SetActive(false);
  barrelGo->transform().setPosition({0, 0, 3});
  auto* barrel = barrelGo->AddComponent<ExplosiveProp>();
  barrel->explosion = blast;
  barrelGo->AddComponent<BoxCollider>();
  barrelGo->SetActive(true);
  barrel->Damage(500);
  tw.frames(2);
  EXPECT_EQ(z->currentZombieState, ZombieStates::Die);
  EXPECT_EQ(kills, 1);
}

TEST_F(ZombieHealth, FadeThenRemovalOrRemovalAfterDestroyTime) {
  struct Case {
    bool fade;
    double goneBy;
  } cases[] = {{true, 1.0}, {false, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade ? "fade" : "no fade");
    if (!w().service<NavigationService>().navMesh()) {
      floor();
      bake();
      tw.advance(2.1);
    }
    VorkaZombieStateManager* z = zombie({.at = {c.fade ? 3.f : -3.f, 0, 0}});
    z->ZombieHealthStats.fadeZombieMesh = c.fade;
    auto fader = std::make_shared<Material>("Fade");
    z->ZombieHealthStats.faderMaterial = fader;
    GameObject* skin = w().CreateGameObject("Skin", &z->transform());
    auto* mr = skin->AddComponent<MeshRenderer>();
    mr->sharedMaterial = std::make_shared<Material>();
    mr->sharedMaterial->color = Color{0.4f, 0.6f, 0.3f, 1};
    z->ZombieHealthStats.allRenderers = {mr};
    wake(z);
    tw.frames(1);
    Ref<GameObject> body = &z->gameObject();
    z->onDamage(100, {0, 0, 0});
    double t0 = Time::time;
    tw.advance(0.4);
    ASSERT_TRUE(body);
    EXPECT_EQ(mr->drawMaterial()->color.a, 1.f);
    if (c.fade) {
      EXPECT_EQ(mr->drawMaterial()->shader, "Fade");
      tw.advance(0.35);
      ASSERT_TRUE(body);
      float a = mr->drawMaterial()->color.a;
      EXPECT_GT(a, 0.f);
      EXPECT_LT(a, 1.f);
      EXPECT_NEAR(mr->drawMaterial()->color.g, 0.6f, 1e-5f);  // the skin keeps its colour as it fades
    }
    ASSERT_TRUE(until([&] { return !body; }, 3));
    EXPECT_NEAR(Time::time - t0, c.goneBy, 0.1);
  }
}

TEST_F(ZombieHealth, DyingOnALinkKeepsTheAgent) {
  VorkaZombieStateManager* z = one();
  z->offmeshBehaviour.isTraversing = true;
  z->onDamage(100, {0, 0, 0});
  tw.frames(1);
  EXPECT_TRUE(z->GetComponent<NavMeshAgent>());
}

TEST_F(ZombieHealth, WaveZombieIsBuiltInactiveReleasedAndReportsItsDeathOnce) {
  floor();
  bake();
  playercontroller* pc = player({6, 0.05f, 6});
  // The spawner's template, as a prefab file gives it.
  Prefab prefab;
  prefab.data = json::parse(R"({"name": "Zombie A", "layer": 13, "components": [
      {"type": "NavMeshAgent", "fields": {"speed": 2, "autoTraverseOffMeshLink": false}},
      {"type": "Rigidbody", "fields": {"isKinematic": true}},
      {"type": "CapsuleCollider", "fields": {"height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]}},
      {"type": "VorkaZombieStateManager", "fields": {"sightBehaviour": {"Angle": 120, "targetMask": 1}}}]})");
  GameObject* holder = w().CreateGameObject("Waves");
  GameObject* point = w().CreateGameObject("SP 1");
  point->transform().setPosition({-4, 0, -4});

  GameObject* built = zombiewaves::BuildInactive(prefab, &holder->transform());
  ASSERT_TRUE(built);
  EXPECT_FALSE(holder->activeSelf());
  auto* m = built->GetComponent<VorkaZombieStateManager>();
  ASSERT_TRUE(m);
  tw.advance(1);
  EXPECT_FALSE(built->activeInHierarchy());
  EXPECT_FALSE(built->transform().Find("Sensor Trigger"));  // not set up yet
  EXPECT_FALSE(m->chaseBehaviour.lastPlayerPosition);

  int deaths = 0;
  SpawnHelper* helper = zombiewaves::Release(built, &point->transform(), &pc->transform(), 2,
                                             [&](SpawnHelper& h) { ++deaths; EXPECT_EQ(h._myWave, 2); });
  ASSERT_TRUE(helper);
  EXPECT_TRUE(built->activeInHierarchy());
  EXPECT_NEAR(glm::distance(built->transform().position(), Vector3(-4, 0, -4)), 0, 1e-4f);
  tw.advance(2);
  // A wave zombie always chases the wave's target, wherever it looks.
  EXPECT_EQ(m->currentZombieState, ZombieStates::Chasing);
  EXPECT_EQ(m->chaseBehaviour.targetPosition.get(), &pc->transform());
  EXPECT_LT(glm::distance(built->transform().position(), pc->transform().position()), 12.f);  // 14.1 at release
  m->onDamage(100, {0, 0, 0});
  m->onDamage(100, {0, 0, 0});
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(kills, 1);
}

TEST_F(ZombieHealth, NewVariationDeathGoesToItsOwnHook) {
  floor();
  bake();
  VorkaZombieStateManager* z = zombie();
  auto* helper = z->gameObject().AddComponent<SpawnHelper>();
  int wave = 0, variation = 0;
  helper->onDetachFromWave = [&](SpawnHelper&) { ++wave; };
  helper->onNewVariationDead = [&](SpawnHelper&) { ++variation; };
  z->isNewVariation = true;
  wake(z);
  tw.frames(1);
  z->onDamage(100, {0, 0, 0});
  EXPECT_EQ(wave, 0);
  EXPECT_EQ(variation, 1);
}

}  // namespace
}  // namespace zombie_test
