// The ray-fire shot contract (surfaces, hit boxes and head shots, props, zombies, the snowman,
// pellets, pushes, tracers, the bullet-time branch, the punch ray) and the combat packages around it:
// grenade thrower and grenade, explosive barrel, weapon pickup.
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"
#include "packages/explosiveprop.h"
#include "packages/weaponpickup.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::json;
using engine::Vector3;

namespace {

// Stands in for a zombie: it counts the onDamage calls and keeps the last hit position. The amount
// is dropped, so tests using it can prove how often and where a shot landed, but not how hard.
class FakeZombie : public engine::Behaviour, public combat::ZombieTarget {
 public:
  int hits = 0;
  Vector3 lastPos{0};
  void onDamage(float amt, const Vector3& pos) override { ++hits, lastPos = pos; }
};
// Attack leaves health alone, so a test sets health by hand to move the snowman from alive to
// spent.
class FakeSnowman : public engine::Behaviour, public combat::SnowmanTarget {
 public:
  int health = 100;
  int attacks = 0;
  int snowmanHealth() const override { return health; }
  void Attack() override { ++attacks; }
};
// The bullet-time round as the drone's sequence will provide it.
class FakeRound : public engine::Behaviour, public combat::BulletTimeRound {
 public:
  // Static because the shot creates the round from a prefab, so the test has no pointer to the
  // instance. The count outlives a single test, which is why BulletTimeTest::SetUp sets it back to
  // zero. target is not reset, so read it only after launched shows a fresh launch.
  static inline int launched = 0;
  static inline Vector3 target{0};
  void Launch(engine::Transform*, const Vector3& hitPoint) override { ++launched, target = hitPoint; }
  void StartSequence(const Vector3&, engine::GameObject*) override {}
  static void Describe(engine::TypeInfo<FakeRound>& t) { t.inherit<engine::Behaviour>(); }
};

}  // namespace

LS_COMPONENT(wtest::HudSpy);
// BulletTimeTest names this type by the string "FakeRound" in a prefab's component list, so the
// string there and the class name must stay the same.
LS_COMPONENT(FakeRound);

namespace {

// A prefab with a name and no components. The name is all that Count and GameObject::Find need to
// tell which impact a shot chose.
std::shared_ptr<engine::Prefab> Marker(const std::string& name) { return wtest::PrefabOf(name, json::object()); }

// Shared stage for the shot tests: a HUD spy, a carrier and a firer at (0, 1, 0), with a
// differently named marker for each impact kind. Tests place boxes along +z and call Fire or
// MeleeHit directly, so most results can be read without running a frame.
class RayFireTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  raycastfire* rf = nullptr;
  wtest::HudSpy* hud = nullptr;
  weaponselector* carrier = nullptr;

  void SetUp() override {
    // Preferences and the collision matrix are reached through static calls rather than through
    // tw, so a fresh world alone would not clear what an earlier test left there.
    engine::PlayerPrefs::DeleteAll();
    engine::Physics::ResetCollisionMatrix();
    hud = tw->CreateGameObject("HUD")->AddComponent<wtest::HudSpy>();
    carrier = tw->CreateGameObject("Player")->AddComponent<weaponselector>();
    GameObject* g = tw->CreateGameObject("RayFirer");
    g->transform().setPosition(Vector3(0, 1, 0));
    rf = g->AddComponent<raycastfire>();
    // With no spread the ray runs straight along +z at height 1, which lets tests check hit
    // positions to within 0.01.
    rf->inaccuracy = 0;
    rf->impactPlain = Marker("ImpactPlain");
    rf->impactConcrete = Marker("ImpactConcrete");
    rf->impactWood = Marker("ImpactWood");
    rf->impactBlood = Marker("ImpactBlood");
    rf->impactWater = Marker("ImpactWater");
    rf->impactMetal = Marker("ImpactMetal");
    rf->impactGlass = Marker("ImpactGlass");
    rf->impactMelee = Marker("ImpactMelee");
    rf->impactZombieBlood = Marker("ImpactZombieBlood");
    rf->impactNoDecal = Marker("ImpactNoDecal");
  }
  // Puts a 2 x 2 plate, 0.2 thick, across the firing line. z is its centre, so the ray meets the
  // front face 0.1 earlier: a box at 5 is hit at 4.9, one at 20 at 19.9. The position is set after
  // parenting and is meant in world space, so a parent placed elsewhere does not shift it.
  GameObject* box(const std::string& name, float z, const std::string& tag = "Untagged", GameObject* parent = nullptr) {
    GameObject* g = tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(Vector3(0, 1, z));
    g->tag = tag;
    g->AddComponent<engine::BoxCollider>()->size = Vector3(2, 2, 0.2f);
    return g;
  }
  static int Count(const std::string& name) {
    int n = 0;
    // Destroyed objects can still be in the list, so they are filtered out. The comparison and the
    // && give a bool, which adds 0 or 1.
    for (GameObject* g : engine::World::current().allObjects()) n += g->name == name && !g->destroyed();
    return n;
  }
};

struct SurfaceCase {
  const char* tag;
  const char* impact;
};
class SurfaceTest : public RayFireTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTest, SurfacesGetTheirImpactAndNoDamage) {
  GameObject* wall = box("Wall", 5, GetParam().tag);
  // The dummy is here to catch a stray "Damage" message; a plain surface must not send one.
  auto* dummy = wall->AddComponent<TargetDummy>();
  rf->Fire();
  EXPECT_EQ(Count(GetParam().impact), 1);
  GameObject* fx = engine::GameObject::Find(GetParam().impact);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().parent(), &wall->transform()) << "impacts stick to what they hit";
  EXPECT_NEAR(fx->transform().position().z, 4.9f, 0.01f);
  EXPECT_NEAR(glm::dot(fx->transform().up(), Vector3(0, 0, -1)), 1.f, 1e-3f) << "up along the surface normal";
  EXPECT_EQ(dummy->damageMessages, 0);
  EXPECT_EQ(rf->raysHit, 1);
}

// "dirt" shares the "nodecal" impact. "flesh" bleeds but still gets no damage from Fire, unlike
// the punch ray, which does damage it.
INSTANTIATE_TEST_SUITE_P(Tags, SurfaceTest,
                         ::testing::Values(SurfaceCase{"Untagged", "ImpactPlain"},
                                           SurfaceCase{"concrete", "ImpactConcrete"},
                                           SurfaceCase{"nodecal", "ImpactNoDecal"}, SurfaceCase{"dirt", "ImpactNoDecal"},
                                           SurfaceCase{"metal", "ImpactMetal"},
                                           SurfaceCase{"wood", "ImpactWood"}, SurfaceCase{"water", "ImpactWater"},
                                           SurfaceCase{"glass", "ImpactGlass"}, SurfaceCase{"flesh", "ImpactBlood"}));

// The ray still counts as a hit, so raysHit and the choice of impact are separate results.
TEST_F(RayFireTest, OtherTagsWithoutATargetLeaveNoImpact) {
  box("Crate", 5, "Gernade");
  rf->Fire();
  EXPECT_EQ(rf->raysHit, 1);
  for (const char* n : {"ImpactPlain", "ImpactConcrete", "ImpactBlood"}) EXPECT_EQ(Count(n), 0) << n;
}

// headFlag and bodyShot are separate on purpose. A collider named "mixamorig:Head" with headFlag
// false must clear the HUD's body-shot flag, yet raise no HeadShotEvent.
struct HitBoxCase {
  const char* collider;
  bool headFlag;
  float multiplier;
  bool bodyShot;
};
class HitBoxTest : public RayFireTest, public ::testing::WithParamInterface<HitBoxCase> {};

TEST_P(HitBoxTest, HeadColliderCountsAsHeadShot) {
  const HitBoxCase& c = GetParam();
  GameObject* soldier = tw->CreateGameObject("Soldier");
  auto* dummy = soldier->AddComponent<TargetDummy>();
  GameObject* part = box(c.collider, 5, "Untagged", soldier);
  auto* hb = part->AddComponent<HitBox>();
  hb->isHead = c.headFlag;
  hb->damageMultiplier = c.multiplier;
  // Starts from the opposite of the expected value, so the check passes only if the shot really
  // writes the flag.
  hud->isbodyShot = !c.bodyShot;
  rf->damage = 40;
  rf->Fire();
  // box() made this part "Untagged" and set no layer, so the tag and layer seen here do not come
  // from the test's own setup.
  EXPECT_EQ(part->tag, "HitBox");
  EXPECT_EQ(part->layer, 14);
  EXPECT_EQ(hud->isbodyShot, c.bodyShot);
  EXPECT_EQ(hud->calls["HeadShotEvent"], c.headFlag ? 1 : 0);
  // With damage 40, a multiplier of 2 leaves 100 - 80 = 20 and one of 0.5 leaves 100 - 20 = 80.
  EXPECT_FLOAT_EQ(dummy->health, 100 - 40 * c.multiplier);
  EXPECT_EQ(dummy->damageMessages, 1) << "\"Damage\" travels up to the soldier";
  EXPECT_EQ(Count("ImpactBlood"), 1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, HitBoxTest,
                         ::testing::Values(HitBoxCase{"mixamorig:Head", true, 2.f, false},
                                           HitBoxCase{"mixamorig:Head", false, 1.f, false},
                                           HitBoxCase{"mixamorig:Spine", false, 1.f, true},
                                           HitBoxCase{"mixamorig:LeftLeg", false, 0.5f, true}));

// No frame runs between Fire and the checks, so all eight impacts must come from within the call.
// The plate reaches 1 unit to each side at a distance of 4.9, wide enough for this small spread.
TEST_F(RayFireTest, PelletsAreRaysInTheSameFrame) {
  box("Wall", 5);
  rf->projectilecount = 8;
  rf->inaccuracy = 0.05f;
  rf->Fire();
  EXPECT_EQ(rf->shotsFired, 8);
  EXPECT_EQ(Count("ImpactPlain"), 8);
  // A count of zero fires nothing, so the running total stays at 8.
  rf->projectilecount = 0;
  rf->Fire();
  EXPECT_EQ(rf->shotsFired, 8);
}

// The front face is at 49.9, beyond a range of 40 and within 60. raysHit adds up over shots, so
// the final 1 comes from the second shot alone.
TEST_F(RayFireTest, RangeLimitsTheRay) {
  box("Wall", 50);
  rf->range = 40;
  rf->Fire();
  EXPECT_EQ(rf->raysHit, 0);
  rf->range = 60;
  rf->Fire();
  EXPECT_EQ(rf->raysHit, 1);
}

TEST_F(RayFireTest, BodiesArePushedAlongTheShot) {
  GameObject* crate = box("Crate", 5, "wood");
  auto* rb = crate->AddComponent<engine::Rigidbody>();
  // Without gravity, and with nothing else touching the crate, its speed along z can be put down
  // to the shot.
  rb->useGravity = false;
  rf->force = 500;
  rf->Fire();
  tw.frames(2);
  EXPECT_GT(rb->velocity().z, 1.f);
}

TEST_F(RayFireTest, ZombieTakesOnDamageAtTheHitPoint) {
  GameObject* z = box("Zombie", 5, "VorkaZombie");
  auto* zombie = z->AddComponent<FakeZombie>();
  rf->Fire();
  EXPECT_EQ(zombie->hits, 1);
  EXPECT_NEAR(zombie->lastPos.z, 4.9f, 0.01f);
  GameObject* blood = engine::GameObject::Find("ImpactZombieBlood");
  ASSERT_NE(blood, nullptr);
  // Zombie blood stays unparented, whereas surface impacts become children of what they hit.
  EXPECT_EQ(blood->transform().parent(), nullptr);
}

TEST_F(RayFireTest, RagdollBoneOfAZombieTakesNoDamage) {
  // After death the bones come back tagged "VorkaZombie" but carry no state manager of their own.
  GameObject* root = tw->CreateGameObject("ZombieRoot");
  // The root has no collider and sits 15 units behind the bone, so the ray meets the bone. The
  // zombie target is on the parent: zero hits shows the shot does not search upwards for it, while
  // a hit box's "Damage" message does travel up.
  root->transform().setPosition(Vector3(0, 1, 20));
  auto* zombie = root->AddComponent<FakeZombie>();
  box("Bone", 5, "VorkaZombie", root);
  rf->Fire();
  EXPECT_EQ(rf->raysHit, 1);
  EXPECT_EQ(zombie->hits, 0);
  EXPECT_EQ(Count("ImpactZombieBlood"), 0);
}

TEST_F(RayFireTest, SnowmanAttacksOnlyWhileItHasHealth) {
  auto* snowman = box("Snowman", 5, "Snow")->AddComponent<FakeSnowman>();
  rf->Fire();
  EXPECT_EQ(snowman->attacks, 1);
  snowman->health = 0;
  rf->Fire();
  EXPECT_EQ(snowman->attacks, 1);
  // Still one after two shots, so a spent snowman neither attacks nor bleeds.
  EXPECT_EQ(Count("ImpactZombieBlood"), 1);
}

TEST_F(RayFireTest, BarrelExplodesWhenItsHealthRunsOut) {
  GameObject* barrel = box("Barrel", 5, "Barrel");
  barrel->layer = 14;
  auto* prop = barrel->AddComponent<ExplosiveProp>();
  prop->explosion = wtest::PrefabOf("Blast", {{"components", {{{"type", "explosionForce"}}}}});
  // The Ref turns false once the barrel is gone, where a raw pointer would dangle. That is why
  // prop is read before the frame that removes the barrel, and only ref after it.
  engine::Ref<GameObject> ref = barrel;
  rf->damage = 60;
  rf->Fire();
  // The first shot leaves 100 - 60 = 40; the second takes another 60, more than is left, and sets
  // off the explosion.
  EXPECT_FLOAT_EQ(prop->health, 40) << "one shot, one hit's worth of damage";
  rf->Fire();
  EXPECT_TRUE(prop->exploded);
  EXPECT_EQ(Count("Blast"), 1);
  tw.frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(RayFireTest, ExplosiveRoundsBlowUpWhereTheyHit) {
  box("Wall", 5, "concrete");
  rf->explosion = wtest::PrefabOf("Blast", json::object());
  rf->Fire();
  GameObject* blast = engine::GameObject::Find("Blast");
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(blast->transform().position().z, 4.9f, 0.01f);
}

TEST_F(RayFireTest, TracerOnlyWithTheActionCamera) {
  box("Wall", 5);
  rf->tracer = wtest::PrefabOf("Tracer", {{"components", {{{"type", "LineRenderer"}}}}});
  rf->useTracer = true;
  rf->Fire();
  EXPECT_EQ(Count("Tracer"), 0);
  // useTracer was already on for the first shot, so the carrier's flag is the one thing that
  // changes between no tracer and one.
  carrier->actionCamActive = true;
  rf->Fire();
  ASSERT_EQ(Count("Tracer"), 1);
  auto* line = engine::GameObject::Find("Tracer")->GetComponent<engine::LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_NEAR(line->GetPosition(1).z, 4.9f, 0.01f);
}

// Sets up all that the bullet-time branch uses except bulletTimeMinDistance, which each test
// picks. The hit box's face is 19.9 away, so a minimum of 10 allows the kill shot and 30 rules it
// out.
class BulletTimeTest : public RayFireTest {
 protected:
  TargetDummy* dummy = nullptr;
  GameObject* muzzle = nullptr;
  void SetUp() override {
    RayFireTest::SetUp();
    FakeRound::launched = 0;
    GameObject* soldier = tw->CreateGameObject("Soldier");
    dummy = soldier->AddComponent<TargetDummy>();
    box("mixamorig:Spine", 20, "Untagged", soldier)->AddComponent<HitBox>();
    rf->useTracer = true;
    carrier->actionCamActive = true;
    rf->bulletTemplate = wtest::PrefabOf("Round", {{"components", {{{"type", "FakeRound"}}}}});
    rf->bulletSpawnPoint = &tw->CreateGameObject("Spawn")->transform();
    muzzle = tw->CreateGameObject("Muzzle");
    rf->currentMuzzle = &muzzle->transform();
  }
};

TEST_F(BulletTimeTest, FarHitPlaysTheKillShotInsteadOfDamaging) {
  rf->bulletTimeMinDistance = 10;
  // Empties the log first, so an "Action Cam" line found later must come from this shot.
  engine::Debug::TakeBuffered();
  rf->Fire();
  EXPECT_EQ(FakeRound::launched, 1);
  EXPECT_NEAR(FakeRound::target.z, 19.9f, 0.01f);
  EXPECT_FLOAT_EQ(dummy->health, 100);
  // The kill shot replaces the damage: health stays full, but the soldier's dummy component is
  // switched off and the muzzle object is deactivated.
  EXPECT_FALSE(dummy->enabled());
  EXPECT_FALSE(muzzle->activeSelf());
  bool logged = false;
  for (auto& l : engine::Debug::TakeBuffered()) logged |= l.text == "Action Cam";
  EXPECT_TRUE(logged);
}

TEST_F(BulletTimeTest, NearHitDamagesAsUsual) {
  rf->bulletTimeMinDistance = 30;
  rf->Fire();
  EXPECT_EQ(FakeRound::launched, 0);
  EXPECT_LT(dummy->health, 100);
}

// The distance would qualify, 19.9 against 10, so the carrier's flag alone sends the shot back to
// normal damage.
TEST_F(BulletTimeTest, OffWithoutTheCarriersActionCamera) {
  carrier->actionCamActive = false;
  rf->bulletTimeMinDistance = 10;
  rf->Fire();
  EXPECT_EQ(FakeRound::launched, 0);
  EXPECT_LT(dummy->health, 100);
}

struct MeleeCase {
  const char* tag;
  float distance;
  const char* impact;  // null: no hit
};
class MeleeHitTest : public RayFireTest, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(MeleeHitTest, PunchRayIsThreeUnitsWithFixedDamage) {
  const MeleeCase& c = GetParam();
  // Adding 0.1 cancels the plate's half thickness, so the front face lies exactly c.distance away.
  auto* target = box("Target", c.distance + 0.1f, c.tag)->AddComponent<TargetDummy>();
  // Range and damage get values far from the punch's own. A result of 50 damage, and a miss at
  // 3.5, shows that MeleeHit uses neither.
  rf->range = 100;
  rf->damage = 999;
  rf->MeleeHit();
  if (c.impact) {
    EXPECT_EQ(target->damageMessages, 1);
    EXPECT_FLOAT_EQ(target->messageDamage, 50);
    EXPECT_EQ(Count(c.impact), 1);
  } else {
    EXPECT_EQ(target->damageMessages, 0);
  }
}

// 2.8 and 3.5 lie on either side of the three-unit reach. Concrete and untagged targets take the
// punch's damage too, with ImpactMelee in place of blood.
INSTANTIATE_TEST_SUITE_P(Punches, MeleeHitTest,
                         ::testing::Values(MeleeCase{"flesh", 2.5f, "ImpactBlood"},
                                           MeleeCase{"concrete", 2.5f, "ImpactMelee"},
                                           MeleeCase{"Untagged", 2.8f, "ImpactMelee"},
                                           MeleeCase{"flesh", 3.5f, nullptr}));

// ---- grenade, barrel, pickup ----

TEST_F(RayFireTest, ThrownGrenadeBlowsUpABarrel) {
  carrier->grenade = 3;
  GameObject* floor = tw->CreateGameObject("Floor");
  floor->AddComponent<engine::BoxCollider>()->size = Vector3(40, 0.2f, 40);
  // Half the floor's thickness is 0.1, so its top lies at height 0, where the barrel, 1 high and
  // centred at 0.5, stands.
  floor->transform().setPosition(Vector3(0, -0.1f, 0));
  auto blast = wtest::PrefabOf("Blast", {{"components", {{{"type", "explosionForce"}, {"fields", {{"radius", 4}}}}}}});
  GameObject* barrel = tw->CreateGameObject("Barrel");
  barrel->transform().setPosition(Vector3(0, 0.5f, 6));
  barrel->layer = 14;
  barrel->AddComponent<engine::BoxCollider>()->size = Vector3(0.6f, 1, 0.6f);
  barrel->AddComponent<ExplosiveProp>()->explosion = blast;
  engine::Ref<GameObject> barrelRef = barrel;

  GameObject* hand = tw->CreateGameObject("GrenadeHand");
  hand->transform().setPosition(Vector3(0, 1.5f, 0.5f));
  auto* thrower = hand->AddComponent<GrenadeThrower>();
  thrower->throwForce = 6;
  thrower->grenade = wtest::PrefabOf(
      "Grenade", {{"components",
                   {{{"type", "Rigidbody"}},
                    {{"type", "SphereCollider"}, {"fields", {{"radius", 0.05}}}},
                    {{"type", "Grenade"}, {"fields", {{"fuseTime", 2}}}}}}});
  hand->SendMessage("throwstuff");
  // The grenade is taken from the carrier during the message itself, before time moves on.
  EXPECT_EQ(carrier->grenade, 2);
  tw.advance(0.5);
  GameObject* g = engine::GameObject::Find("Grenade");
  ASSERT_NE(g, nullptr);
  // Must happen before the fuse ends, since the blast is what sets off the barrel. Half a second
  // in, the two-second fuse is still burning.
  g->GetComponent<Grenade>()->explosion = blast;  // a template made in code cannot be named in the grenade's file
  EXPECT_GT(g->transform().position().z, 0.6f) << "the grenade flies forward";
  // Brings the total to 2.5 seconds, past the two-second fuse.
  tw.advance(2.0);
  EXPECT_EQ(engine::GameObject::Find("Grenade"), nullptr);
  EXPECT_FALSE(barrelRef) << "the barrel went off";
  EXPECT_GE(Count("Blast"), 2) << "the grenade's blast and the barrel's";
}

TEST_F(RayFireTest, ThrowerTakesNoGrenadeFromAnEmptyCarrier) {
  carrier->grenade = 0;
  GameObject* hand = tw->CreateGameObject("GrenadeHand");
  auto* thrower = hand->AddComponent<GrenadeThrower>();
  thrower->grenade = Marker("Grenade");
  hand->SendMessage("throwstuff");
  // Waits as long as the throwing test does before it looks for its grenade, so a delayed throw
  // would show up here too.
  tw.advance(0.5);
  EXPECT_EQ(thrower->thrown, 0);
  EXPECT_EQ(carrier->grenade, 0);
}

class PickupTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  wtest::HudSpy* hud = nullptr;
  weaponselector* carrier = nullptr;
  engine::CharacterController* body = nullptr;
  GameObject* guns[3] = {};
  engine::Ref<GameObject> pickup;
  void SetUp() override {
    engine::PlayerPrefs::DeleteAll();
    engine::Physics::ResetCollisionMatrix();
    hud = tw->CreateGameObject("HUD")->AddComponent<wtest::HudSpy>();
    GameObject* player = tw->CreateGameObject("Player");
    player->tag = "Player";
    // The player stays inactive until its three slots are in Weapons, so the selector becomes
    // active with a full list rather than an empty one.
    player->SetActive(false);
    body = player->AddComponent<engine::CharacterController>();
    carrier = player->AddComponent<weaponselector>();
    for (int i = 0; i < 3; ++i) {
      guns[i] = tw->CreateGameObject("Slot" + std::to_string(i), &player->transform());
      carrier->Weapons.push_back(&guns[i]->transform());
    }
    player->SetActive(true);
    GameObject* p = tw->CreateGameObject("Pickup");
    p->transform().setPosition(Vector3(0, 1, 4));
    auto* trig = p->AddComponent<engine::BoxCollider>();
    trig->isTrigger = true;
    p->AddComponent<WeaponPickup>()->slot = 2;
    // Held as a Ref because the pickup may be removed during walkIn, and the tests then ask
    // whether it still exists.
    pickup = p;
    tw.advance(0.3);
  }
  // Walks 40 x 0.15 = 6 units along z, through the trigger centred at 4. A frame after each small
  // step lets the overlap be noticed on the way, which a single large move could skip.
  void walkIn() {
    for (int i = 0; i < 40; ++i) {
      body->Move(Vector3(0, 0, 0.15f));
      tw.frames(1);
    }
  }
};

TEST_F(PickupTest, WalkingInSwitchesToItsSlotAndRemovesIt) {
  EXPECT_EQ(carrier->currentweapon, 0);
  walkIn();
  EXPECT_EQ(carrier->currentweapon, 2);
  EXPECT_TRUE(guns[2]->activeSelf());
  EXPECT_FALSE(guns[0]->activeSelf());
  EXPECT_FALSE(pickup);
}

// The player covers the same path as in the test above, so the reload flag is what keeps slot 0 in
// hand and leaves the pickup lying there.
TEST_F(PickupTest, IgnoredWhileAReloadRuns) {
  hud->isReloadTime = true;
  walkIn();
  EXPECT_EQ(carrier->currentweapon, 0);
  EXPECT_TRUE(pickup);
}

}  // namespace
