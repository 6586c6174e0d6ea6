// The combat props: the blast of explosionForce, silent timed effects, the flickering light, the
// squad hand-over and the respawn volume.
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Stands in for a zombie by implementing ZombieTarget. It counts direct onDamage calls and sums
// their amounts, so a test can tell that route apart from the "Damage" messages a TargetDummy
// counts.
class FakeZombie : public engine::Behaviour, public combat::ZombieTarget {
 public:
  int hits = 0;
  float total = 0;
  // Starts away from the origin, where the blasts go off, so a comparison with Vector3(0) can pass
  // only after onDamage has stored a position.
  Vector3 lastPos{9, 9, 9};
  void onDamage(float amt, const Vector3& pos) override { ++hits, total += amt, lastPos = pos; }
};

class BlastTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  // The collision matrix is reached through a static call and not through tw, so it is reset here
  // rather than left to the fresh world.
  void SetUp() override { engine::Physics::ResetCollisionMatrix(); }

  // The root carries no collider. The boxes sit on child parts, so a receiver on the root is
  // reached through a part's parents. Parts are 0.2 high and 0.3 apart, which leaves a gap of 0.1
  // between them, and the layer is set on the root and on each part.
  GameObject* body(const std::string& name, Vector3 at, int layer, int colliders = 1) {
    GameObject* g = tw->CreateGameObject(name);
    g->transform().setPosition(at);
    g->layer = layer;
    for (int i = 0; i < colliders; ++i) {
      GameObject* part = tw->CreateGameObject(name + "Part" + std::to_string(i), &g->transform());
      part->layer = layer;
      part->transform().setLocalPosition(Vector3(0, 0.3f * float(i), 0));
      part->AddComponent<engine::BoxCollider>()->size = Vector3(0.2f);
    }
    return g;
  }
  // Radius and damage are filled in after AddComponent and before the single frame, so the blast
  // has to read them during that frame. Its messages can be checked as soon as this returns;
  // pushed bodies need further frames.
  void explode(Vector3 at, float radius = 5, float damage = 150) {
    GameObject* e = tw->CreateGameObject("Explosion");
    e->transform().setPosition(at);
    auto* ex = e->AddComponent<explosionForce>();
    ex->radius = radius;
    ex->damage = damage;
    tw.frames(1);
  }
};

// Messages go out per collider, not per object: both parts of Near, at heights 0 and 0.3, lie
// inside radius 5, so its dummy receives 2 x 150 = 300. Far, at distance 8, receives nothing.
TEST_F(BlastTest, EveryColliderInTheSphereDamagesItsObjectOnce) {
  GameObject* near = body("Near", Vector3(2, 0, 0), 14, 2);
  auto* nearDummy = near->AddComponent<TargetDummy>();
  GameObject* far = body("Far", Vector3(8, 0, 0), 14);
  auto* farDummy = far->AddComponent<TargetDummy>();
  // Empties the log, so the count at the end covers this blast alone.
  engine::Debug::TakeBuffered();
  explode(Vector3(0));
  EXPECT_EQ(nearDummy->damageMessages, 2);
  EXPECT_FLOAT_EQ(nearDummy->messageDamage, 300);
  EXPECT_EQ(farDummy->damageMessages, 0);
  int sent = 0;
  for (auto& l : engine::Debug::TakeBuffered()) sent += l.text == "Send Message";
  EXPECT_EQ(sent, 2);
}

// Gravity is off on both bodies, so the blast is what gives them speed and the outer one, at 7
// against a radius of 5, can be compared with exactly zero.
TEST_F(BlastTest, BodiesInsideArePushedOutsideAreNot) {
  GameObject* inside = body("Inside", Vector3(2, 0, 0), 0);
  auto* rbIn = inside->AddComponent<engine::Rigidbody>();
  rbIn->useGravity = false;
  GameObject* outside = body("Outside", Vector3(7, 0, 0), 0);
  auto* rbOut = outside->AddComponent<engine::Rigidbody>();
  rbOut->useGravity = false;
  explode(Vector3(0));
  tw.frames(3);
  EXPECT_GT(rbIn->velocity().x, 0.f);
  EXPECT_EQ(rbOut->velocity(), Vector3(0));
}

TEST_F(BlastTest, ZombieTakesOnDamageAndTheMessage) {
  GameObject* z = body("Zombie", Vector3(1, 0, 0), 0);
  // The fake goes on the collider's own object while the dummy sits on its parent, so one collider
  // must serve both routes: onDamage directly and the message upwards.
  auto* zombie = z->GetComponentsInChildren<engine::BoxCollider>()[0]->gameObject().AddComponent<FakeZombie>();
  auto* parentDummy = z->AddComponent<TargetDummy>();  // a "Damage" receiver among the parents
  explode(Vector3(0), 5, 120);
  EXPECT_EQ(zombie->hits, 1);
  EXPECT_FLOAT_EQ(zombie->total, 120);
  EXPECT_EQ(zombie->lastPos, Vector3(0));
  EXPECT_EQ(parentDummy->damageMessages, 1);
}

TEST_F(BlastTest, LayerFourteenGetsOnlyTheMessageEvenOnAZombie) {
  GameObject* z = body("ZombieBox", Vector3(1, 0, 0), 14);
  GameObject* part = &z->GetComponentsInChildren<engine::BoxCollider>()[0]->gameObject();
  auto* zombie = part->AddComponent<FakeZombie>();
  auto* dummy = z->AddComponent<TargetDummy>();
  explode(Vector3(0));
  EXPECT_EQ(zombie->hits, 0);
  EXPECT_EQ(dummy->damageMessages, 1);
}

TEST_F(BlastTest, RotatesAndRemovesItself) {
  GameObject* e = tw->CreateGameObject("Explosion");
  auto* ex = e->AddComponent<explosionForce>();
  ex->myrotation = Vector3(-90, 0, 0);
  ex->waitTime = 0.5f;
  // A Ref tests false once its object is destroyed, which the raw pointer could not show.
  engine::Ref<GameObject> ref = e;
  tw.frames(1);
  // Euler angles read back in the range 0 to 360, so -90 appears as 270.
  EXPECT_NEAR(e->transform().eulerAngles().x, 270.f, 0.01f);
  tw.advance(0.6);
  EXPECT_FALSE(ref);
}

TEST_F(BlastTest, PlaysOneSoundAndMovesItToTheFront) {
  GameObject* e = tw->CreateGameObject("Explosion");
  // Keeps the source quiet until the blast plays its own clip, so exactly one sound can be
  // expected.
  e->AddComponent<engine::AudioSource>()->playOnAwake = false;
  auto* ex = e->AddComponent<explosionForce>();
  auto a = engine::AudioClip::Get("synth:explosion");
  auto b = engine::AudioClip::Get("synth:rocket");
  auto c = engine::AudioClip::Get("synth:shot_heavy");
  ex->explodeSounds = {a, b, c};
  tw.frames(1);
  EXPECT_TRUE(ex->myaudio->isPlaying());
  // The pick may be any of the three clips, so the test reads whichever now stands first and
  // compares it with what is playing. The size check shows that the clip was moved, not copied or
  // dropped.
  auto played = ex->explodeSounds[0];
  auto playing = tw->service<engine::AudioService>().Playing();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0], played->name);
  EXPECT_EQ(ex->explodeSounds.size(), 3u);
  EXPECT_GE(ex->myaudio->pitch, 0.9f);
  EXPECT_LE(ex->myaudio->pitch, 1.0f);
}

struct SilentCase {
  int sfx;
  float volume;
};
class WaitAndDestroyTest : public ::testing::TestWithParam<SilentCase> {};

// The effect is assembled while inactive, so the volume, the wait time and the preference are in
// place when it wakes. No frame runs before the volume check, so silencing has to happen on
// activation. The two advances, 0.4 s and then 0.6 s in total, bracket the 0.5 s wait.
TEST_P(WaitAndDestroyTest, EffectsAreSilentWithSoundOffAndGoAway) {
  lstest::TestWorld tw;
  engine::PlayerPrefs::SetInt("sfxvolume", GetParam().sfx);
  GameObject* fx = tw->CreateGameObject("Impact");
  fx->SetActive(false);
  auto* src = fx->AddComponent<engine::AudioSource>();
  src->volume = 0.8f;
  fx->AddComponent<waitAndDestroy>()->waitTime = 0.5f;
  fx->SetActive(true);
  EXPECT_FLOAT_EQ(src->volume, GetParam().volume);
  engine::Ref<GameObject> ref = fx;
  tw.advance(0.4);
  EXPECT_TRUE(ref);
  tw.advance(0.2);
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Sound, WaitAndDestroyTest, ::testing::Values(SilentCase{0, 0.f}, SilentCase{1, 0.8f}));

TEST(Lightflicker, IntensityStaysBetweenItsBounds) {
  lstest::TestWorld tw;
  GameObject* g = tw->CreateGameObject("Lamp");
  auto* light = g->AddComponent<engine::Light>();
  auto* f = g->AddComponent<Lightflicker>();
  // Both start outside the allowed range on the wrong side, so the first frame replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 120; ++i) {
    tw.frames(1);
    lo = std::min(lo, light->intensity);
    hi = std::max(hi, light->intensity);
  }
  EXPECT_GE(f->randomintensity, 0.f);
  EXPECT_LT(f->randomintensity, 6.f);
  EXPECT_GE(lo, 0.5f);
  EXPECT_LE(hi, 2.5f);
  EXPECT_GT(hi - lo, 0.01f) << "the light flickers";
}

TEST(SquadMemberSetter, HandsTheMembersToTheCaptain) {
  lstest::TestWorld tw;
  auto* captain = tw->CreateGameObject("Captain")->AddComponent<SquadCaptain>();
  auto* a = tw->CreateGameObject("A")->AddComponent<FormationFollower>();
  auto* b = tw->CreateGameObject("B")->AddComponent<FormationFollower>();
  GameObject* setter = tw->CreateGameObject("Setter");
  // Inactive while its fields are filled. The hand-over then has to happen within SetActive(true),
  // as no frame follows, and the members must keep their order.
  setter->SetActive(false);
  auto* s = setter->AddComponent<SquadMemberSetter>();
  s->captain = captain;
  s->squadMembers = {a, b};
  setter->SetActive(true);
  ASSERT_EQ(captain->squad.size(), 2u);
  EXPECT_EQ(captain->squad[1].get(), b);
  EXPECT_EQ(a->captain.get(), captain);
}

TEST(Respawn, PutsWhatEntersBackAtTheNode) {
  lstest::TestWorld tw;
  engine::Physics::ResetCollisionMatrix();
  GameObject* node = tw->CreateGameObject("Node");
  node->transform().setPosition(Vector3(0, 5, 0));
  GameObject* volume = tw->CreateGameObject("KillZone");
  volume->transform().setPosition(Vector3(0, -10, 0));
  auto* box = volume->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = Vector3(20, 2, 20);
  volume->AddComponent<Respawn>()->RespawnNode = &node->transform();
  GameObject* faller = tw->CreateGameObject("Faller");
  // Starts inside the trigger, which spans y -11 to -9. With gravity off, the body stays at the
  // node's height of 5 after the move.
  faller->transform().setPosition(Vector3(0, -10, 0));
  faller->AddComponent<engine::SphereCollider>();
  faller->AddComponent<engine::Rigidbody>()->useGravity = false;
  tw.frames(3);
  EXPECT_NEAR(faller->transform().position().y, 5.f, 0.01f);
}

}  // namespace
