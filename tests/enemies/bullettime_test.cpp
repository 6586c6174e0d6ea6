// The bullet-time kill shot: the round deals its fixed damage on arrival and not before, the camera
// never takes a track whose space is blocked, and the time scale comes back whatever happens to the
// target or the round meanwhile.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/util/debug.h"
#include "enemies/bullettime.h"
#include "enemies/dronescript.h"
#include "enemies/snipersoldier.h"
#include "packages/sniper/ballistics.h"
#include "player/weaponselector.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// SetUp places a soldier 30 m down the z axis with a hit box on its spine; the tests launch a
// round at it from z 0, and most add a camera rig built by sequenceRig. The usual order is Launch,
// then StartSequence, then stepping time and reading the public fields of round, soldier and
// camera. The stored preferences, the time scale and the HUD hook are global, so SetUp gives them
// known values, and TearDown puts the hook and the time scale back. Stepped seconds are not game
// seconds while the slow motion runs.
class BulletTimeTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  SniperSoldier* soldier = nullptr;
  GameObject* spine = nullptr;
  std::vector<bool> hudShown;

  void SetUp() override {
    engine::PlayerPrefs::DeleteAll();
    engine::Physics::ResetCollisionMatrix();
    engine::Time::timeScale = 1;
    saved_ = bullettime::Hooks::hideHUD;
    // The lambda captures the fixture, so TearDown has to put the saved hook back before the
    // fixture is gone. Each call is recorded in order: false for hiding the HUD, true for showing
    // it.
    bullettime::Hooks::hideHUD = [this](bool show) { hudShown.push_back(show); };
    GameObject* s = make("Soldier", nullptr, Vector3(0, 0, 30));
    soldier = s->AddComponent<SniperSoldier>();
    // Positions given to make are world positions, even under a parent: the spine sits 1.2 m above
    // the soldier's feet, level with the round's start, so the flight is a straight 30 m.
    spine = make("mixamorig:Spine", s, Vector3(0, 1.2f, 30));
    spine->AddComponent<engine::BoxCollider>()->size = Vector3(0.5f, 0.6f, 0.3f);
    spine->AddComponent<HitBox>();
  }
  void TearDown() override {
    bullettime::Hooks::hideHUD = saved_;
    engine::Time::timeScale = 1;
  }
  GameObject* make(const std::string& name, GameObject* parent = nullptr, Vector3 at = Vector3(0)) {
    GameObject* g = tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(at);
    return g;
  }
  Bullet* round(Vector3 from = Vector3(0, 1.2f, 0)) {
    return make("Bullet", nullptr, from)->AddComponent<Bullet>();
  }
  // A track rig: path, clearance box on one side.
  template <class T>
  T* track(const std::string& name, GameObject* parent, Vector3 boxCentre) {
    GameObject* g = make(name, parent);
    auto* path = make(name + "Path", g)->AddComponent<engine::SmoothPath>();
    // The path runs 2 m behind to 2 m ahead of the box centre. For the right bullet track that is
    // from (2.5, 0, -2) to (2.5, 0, 2).
    path->waypoints = {{boxCentre + Vector3(0, 0, -2)}, {boxCentre + Vector3(0, 0, 2)}};
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->center = boxCentre;
    box->size = Vector3(1.5f, 1.5f, 1.5f);
    // The path and the box are assigned only after AddComponent returns, so start-up code run
    // inside that call cannot see them; the box is therefore switched off by hand below.
    T* c = g->AddComponent<T>();
    c->path = path;
    c->boxCollider = box;
    box->setEnabled(false);  // as the track's Awake does when the scene sets its box
    return c;
  }
  BulletTimeCamera* sequenceRig(std::vector<CamrigBulletPathController*>& bulletTracks,
                                std::vector<CamrigEnemyPathController*>& enemyTracks) {
    GameObject* holder = make("BulletTime");
    auto* cam = holder->AddComponent<BulletTimeCamera>();
    // The order fixes the indices that the tests check: 0 is the right-hand track at x 2.5, 1 the
    // left-hand one at x -2.5. The enemy tracks follow the same order.
    for (float side : {2.5f, -2.5f}) {
      auto* t = track<CamrigBulletPathController>(side > 0 ? "RightTrack" : "LeftTrack", holder, Vector3(side, 0, 0));
      bulletTracks.push_back(t);
      cam->bulletTracks.push_back(&t->gameObject());
    }
    for (float side : {2.5f, -2.5f}) {
      auto* t = track<CamrigEnemyPathController>(side > 0 ? "EnemyRight" : "EnemyLeft", holder, Vector3(side, 1, 0));
      // Layers listed here are the ones that block an enemy track. A crate on layer 0 is ignored,
      // and the same crate on layer 9 refuses the track.
      t->excludedMasks = {9};
      enemyTracks.push_back(t);
      cam->enemyTracks.push_back(&t->gameObject());
    }
    GameObject* cart = make("Cart", holder);
    cart->AddComponent<engine::DollyCart>();
    GameObject* vcam = make("VCam", cart);
    vcam->AddComponent<engine::VirtualCamera>();
    cart->AddComponent<CameraCartController>();
    // The cart starts inactive, so a test that finds it active knows the sequence switched it on.
    cart->SetActive(false);
    cam->cart = cart;
    GameObject* clock = make("TimeScale", holder);
    // At a quarter speed four stepped seconds make one second of game time, so the 1.5 s flight of
    // a Sniper round takes 6 s of stepping.
    clock->AddComponent<TimeScaleController>()->slowTimeScale = 0.25f;
    cam->timeScaleController = clock;
    cam->finishingTime = 1;
    return cam;
  }
  GameObject* wall(const std::string& name, Vector3 at, int layer = 0) {
    GameObject* w = make(name, nullptr, at);
    w->layer = layer;
    // The wall is 0.5 m thick and reaches 20 m either way along z. Centred at x 2.5 it cuts
    // through the 1.5 m clearance box of the right-hand track, which spans x 1.75 to 3.25, and
    // leaves the left side free.
    w->AddComponent<engine::BoxCollider>()->size = Vector3(0.5f, 4, 40);
    return w;
  }

 private:
  std::function<void(bool)> saved_;
};

TEST_F(BulletTimeTest, TheRoundDealsItsDamageOnArrivalAndNotBefore) {
  struct Case { const char* mode; float speed; double arrival; };
  // The arrival is the 30 m distance over the speed: 30 / 10 = 3.0 s and 30 / 20 = 1.5 s.
  for (Case c : {Case{"Campaign", 10, 3.0}, Case{"Sniper", 20, 1.5}}) {
    SCOPED_TRACE(c.mode);
    // The mode has to be stored before round() creates the Bullet, since its speed is checked
    // right after creation, before Launch.
    engine::PlayerPrefs::SetString("Mode", c.mode);
    // Both modes use the fixture's one soldier, which the first round leaves dead, so its state is
    // reset by hand.
    soldier->dead = false;
    soldier->health = 100;
    soldier->hits = 0;
    Bullet* b = round();
    // A Ref tests false once its object is destroyed, which a raw pointer cannot tell.
    engine::Ref<Bullet> alive = b;
    EXPECT_FLOAT_EQ(b->shootingForces, c.speed);
    b->Launch(&spine->transform(), Vector3(0, 1.2f, 30));
    EXPECT_EQ(b->currentEnemy.get(), static_cast<engine::Component*>(soldier));
    // The two steps bracket the arrival by 0.1 s on either side, so both an early and a late hit
    // fail.
    tw.advance(c.arrival - 0.1);
    EXPECT_TRUE(alive);
    EXPECT_FALSE(b->isEnemyShot);
    EXPECT_FLOAT_EQ(soldier->health, 100) << "nothing before arrival";
    tw.advance(0.2);
    EXPECT_FALSE(alive) << "the round is gone once it has landed";
    EXPECT_TRUE(soldier->dead);
    EXPECT_TRUE(b->isEnemyShot);
  }
}

TEST_F(BulletTimeTest, ClearanceTestsRefuseBlockedSpace) {
  std::vector<CamrigBulletPathController*> bt;
  std::vector<CamrigEnemyPathController*> et;
  sequenceRig(bt, et);
  GameObject* probe = make("Probe", nullptr, Vector3(0, 1.2f, 0));
  engine::Transform& p = probe->transform();
  EXPECT_TRUE(bt[0]->CheckIfPathISClear(&p, 4, p.rotation()));
  GameObject* w = wall("RightWall", Vector3(2.5f, 1, 10));
  EXPECT_FALSE(bt[0]->CheckIfPathISClear(&p, 4, p.rotation())) << "the sweep along the track meets the wall";
  EXPECT_TRUE(bt[1]->CheckIfPathISClear(&p, 4, p.rotation()));
  // For a bullet track the mask names layers to ignore, the opposite of the enemy tracks' list.
  // Bit 0 is the layer the wall was made with.
  bt[0]->mask = 1 << 0;
  EXPECT_TRUE(bt[0]->CheckIfPathISClear(&p, 4, p.rotation())) << "masked layers do not block";
  engine::World::current().DestroyImmediate(w);

  // Around the target only the listed layers block.
  GameObject* t = make("Target", nullptr, Vector3(0, 0, 30));
  engine::Transform& tt = t->transform();
  GameObject* crate = wall("Crate", Vector3(2.5f, 1, 30), 0);
  EXPECT_TRUE(et[0]->CheckIfPathISClear(&tt, 0, tt.rotation()));
  crate->layer = 9;
  EXPECT_FALSE(et[0]->CheckIfPathISClear(&tt, 0, tt.rotation()));
  EXPECT_TRUE(et[1]->CheckIfPathISClear(&tt, 0, tt.rotation()));
}

TEST_F(BulletTimeTest, TheSequenceRidesFreeTracksInSlowMotionAndRestoresTime) {
  engine::PlayerPrefs::SetString("Mode", "Sniper");
  std::vector<CamrigBulletPathController*> bt;
  std::vector<CamrigEnemyPathController*> et;
  BulletTimeCamera* cam = sequenceRig(bt, et);
  auto* ballistics = make("Ballistics")->AddComponent<SniperBallistics>();
  auto* eye = make("Eye")->AddComponent<engine::Camera>();
  GameObject* rigScreen = make("RigScreen");
  cam->camerasOff = {eye};
  cam->hideDuring = {rigScreen};
  wall("RightWall", Vector3(2.5f, 1, 10));           // blocks the right track beside the round
  // The shed covers z 10 to 50, so it stands beside the target but well clear of the round's
  // start, and the left bullet track stays free.
  wall("Shed", Vector3(-2.5f, 1, 30), 9);            // blocks the left track at the target
  Bullet* b = round();
  b->Launch(&spine->transform(), Vector3(0, 1.2f, 30));
  b->StartSequence(Vector3(0, 1.2f, 30), &cam->gameObject());
  EXPECT_TRUE(cam->isRunning);
  EXPECT_EQ(cam->bulletTrackIndex, 1) << "the blocked right track is not chosen";
  EXPECT_TRUE(cam->cart->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.25f);
  EXPECT_TRUE(ballistics->isBulletTimeRunning);
  ASSERT_EQ(hudShown.size(), 1u);
  EXPECT_FALSE(hudShown[0]);
  EXPECT_FALSE(eye->enabled()) << "the covered camera is not drawn meanwhile";
  EXPECT_FALSE(rigScreen->activeSelf());
  tw.advance(5.2);  // 1.3 s of game time at a quarter speed: 4 m to go
  EXPECT_FALSE(soldier->dead);
  EXPECT_TRUE(cam->onEnemyTrack);
  EXPECT_EQ(cam->enemyTrackIndex, 0) << "the shed blocks the left track at the target";
  // That makes 6.7 s in all: the round landed at about 6 s, and the finishing time of 1 s is not
  // yet over. The next step reaches 7.9 s, when it is.
  tw.advance(1.5);
  EXPECT_TRUE(soldier->dead);
  EXPECT_TRUE(cam->isRunning) << "the finishing shot lingers";
  tw.advance(1.2);
  EXPECT_FALSE(cam->isRunning);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  EXPECT_FALSE(cam->cart->activeSelf());
  EXPECT_FALSE(ballistics->isBulletTimeRunning);
  ASSERT_EQ(hudShown.size(), 2u);
  EXPECT_TRUE(hudShown[1]);
  EXPECT_TRUE(eye->enabled());
  EXPECT_TRUE(rigScreen->activeSelf());
}

TEST_F(BulletTimeTest, TimeComesBackWhenTheTargetDiesOrVanishesMeanwhile) {
  enum class Meanwhile { KilledByAnotherShot, TargetRemoved, RoundRemoved };
  // TargetRemoved comes last because it destroys the fixture's only soldier, which the other two
  // passes still need as a target.
  for (Meanwhile what : {Meanwhile::KilledByAnotherShot, Meanwhile::RoundRemoved, Meanwhile::TargetRemoved}) {
    SCOPED_TRACE(int(what));
    std::vector<CamrigBulletPathController*> bt;
    std::vector<CamrigEnemyPathController*> et;
    BulletTimeCamera* cam = sequenceRig(bt, et);
    Bullet* b = round();
    b->Launch(&spine->transform(), Vector3(0, 1.2f, 30));
    b->StartSequence(Vector3(0, 1.2f, 30), &cam->gameObject());
    tw.advance(0.5);
    EXPECT_LT(engine::Time::timeScale, 1.f);
    switch (what) {
      case Meanwhile::KilledByAnotherShot: soldier->ApplyHitBoxDamage(500, false); break;
      // The spine is a child of the soldier and goes with it, so the fixture's pointer is cleared
      // too.
      case Meanwhile::TargetRemoved: engine::World::current().DestroyImmediate(&soldier->gameObject()); spine = nullptr; break;
      case Meanwhile::RoundRemoved: engine::World::current().DestroyImmediate(&b->gameObject()); break;
    }
    // Long enough for the slowest ride: 30 m at 10 m/s is 3 s of game time, or 12 s of stepping at
    // a quarter speed.
    tw.advance(15);
    EXPECT_FALSE(cam->isRunning);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
    // The rig is removed so that the next pass, which builds its own, has only one in the world.
    engine::World::current().DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(BulletTimeTest, AnActionCameraKillShotLaunchesTheVisibleRound) {
  engine::PlayerPrefs::SetString("Mode", "Sniper");
  std::vector<CamrigBulletPathController*> bt;
  std::vector<CamrigEnemyPathController*> et;
  BulletTimeCamera* cam = sequenceRig(bt, et);
  make("Player")->AddComponent<weaponselector>()->actionCamActive = true;
  GameObject* firer = make("FPCamera", nullptr, Vector3(0, 1.2f, 0));
  auto* rf = firer->AddComponent<raycastfire>();
  // Without spread the shot runs straight along z at the height of the spine.
  rf->inaccuracy = 0;
  rf->useTracer = true;
  rf->bulletSpawnPoint = &firer->transform();
  rf->bulletTimeController = &cam->gameObject();
  rf->ballistics = make("Ballistics")->AddComponent<SniperBallistics>();
  // The bullet prefab is made in memory, a single object with one Bullet component; its reference
  // is just a label here and no file is written for it.
  auto prefab = std::make_shared<engine::Prefab>();
  prefab->ref = "asset:test/bullet.json";
  prefab->data = {{"name", "Bullet"}, {"components", {{{"type", "Bullet"}}}}};
  rf->bulletTemplate = prefab;
  // Empties the log buffer, so an "Action Cam" entry found afterwards must come from this Fire.
  engine::Debug::TakeBuffered();
  rf->Fire();
  auto* flying = engine::FindObjectOfType<Bullet>();
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(flying->ray.get(), rf) << "the round finds the ray fire on \"FPCamera\"";
  EXPECT_FALSE(soldier->dead) << "the kill waits for the round";
  EXPECT_TRUE(cam->isRunning);
  bool logged = false;
  for (auto& l : engine::Debug::TakeBuffered()) logged |= l.text == "Action Cam";
  EXPECT_TRUE(logged);
  // Covers the 6 s slow-motion flight and the 1 s finishing time.
  tw.advance(8);
  EXPECT_TRUE(soldier->dead);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
}

}  // namespace
