// Zombie waves on a bare stage: stand-in zombies (empty templates) so that only the spawner's own
// rules show: releases at free points near the target, slots freed by deaths, the delay between
// waves, the final group at the custom points and the end reported exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/wavespawner.h"
#include "enemies/zombieprops.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// The prefab data holds nothing but a name, so a component found on a built zombie was put there
// by the spawner.
std::shared_ptr<Prefab> Template(const std::string& name) {
  auto p = std::make_shared<Prefab>();
  p->ref = "asset:test/" + name;
  p->data = json{{"name", name}};
  return p;
}

// The target stays at the world origin, so a point's coordinates give its distance directly. The
// spawner is created bare: points and waves have to be added before the first frame, because that
// is when it builds its zombies.
class Waves : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::timeScale = 1;
    PlayerPrefs::SetInt("sfxvolume", 1);
    target = &tw->CreateGameObject("Player")->transform();
    spawner = tw->CreateGameObject("Spawner")->AddComponent<WaveSpawner>();
    spawner->Target = target;
    spawner->levelComplete = [this] { ++ends; };
    // Drops log lines left from the set-up, so that cues() counts what the test itself causes.
    Debug::TakeBuffered();
  }
  void TearDown() override { Time::timeScale = 1; }
  Transform* point(const std::string& name, float x, float z, int maxAllowed = 2) {
    Transform* t = &tw->CreateGameObject(name)->transform();
    t->setPosition({x, 0, z});
    // The last value is the number of zombies now at the point, so a new point starts with all
    // maxAllowed slots free.
    spawner->_SpawnPoints.push_back({t, maxAllowed, 0});
    return t;
  }
  void wave(int count, std::vector<std::string> kinds) {
    Wave w;
    w.NoOfZombies = count;
    for (auto& k : kinds) w._ZombieTypes.push_back(Template(k));
    spawner->_Waves.push_back(w);
  }
  // Released zombies of a wave that are alive (active, carrying their helper).
  std::vector<SpawnHelper*> out() {
    std::vector<SpawnHelper*> r;
    for (auto& w : spawner->_Waves)
      for (auto& z : w._myZombies)
        if (z && z->activeSelf())
          if (auto* h = z->GetComponent<SpawnHelper>()) r.push_back(h);
    for (auto* h : FindObjectsOfType<SpawnHelper>())
      if (std::find(r.begin(), r.end(), h) == r.end() && h->gameObject().activeSelf()) r.push_back(h);
    return r;
  }
  // The helper reports the death first, while its object still exists. The pointer must not be
  // used after this, so tests ask out() for a fresh list.
  void kill(SpawnHelper* h) {
    GameObject& go = h->gameObject();
    h->DetachFromWave();
    Destroy(&go);
  }
  // Taking the buffered lines removes them from the buffer, so they are kept in log and the counts
  // are running totals for the test: cues("End") gives 1 after the first wave and 2 after the
  // second.
  int cues(const std::string& which) {
    for (auto& l : Debug::TakeBuffered()) log.push_back(l.text);
    return int(std::count(log.begin(), log.end(), "Wave cue " + which));
  }
  lstest::TestWorld tw;
  Transform* target = nullptr;
  WaveSpawner* spawner = nullptr;
  int ends = 0;
  std::vector<std::string> log;
};

TEST_F(Waves, EveryZombieIsBuiltInactiveAtTheStart) {
  point("SP 1", 5, 0);
  wave(5, {"Walker", "Runner"});
  wave(1, {"Walker", "Runner", "Crawler"});  // more templates than wanted: one of each
  tw.frames(2);
  ASSERT_EQ(spawner->_Waves[0]._myZombies.size(), 5u);
  ASSERT_EQ(spawner->_Waves[1]._myZombies.size(), 3u);
  // 5 + 3 = 8: the second wave asks for one zombie but gets one per template.
  EXPECT_EQ(spawner->_totalZombiesSpawned, 8);
  EXPECT_EQ(spawner->_Waves[0]._myZombies[0]->name, "Walker Wave : 0");
  EXPECT_EQ(spawner->_Waves[1]._myZombies[2]->name, "Crawler Wave : 1");
  for (auto& w : spawner->_Waves)
    for (auto& z : w._myZombies) {
      // activeInHierarchy is also false under an inactive parent, so this does not tell which
      // object is switched off. The last check of the test rules out the spawner, whose own
      // updates would stop with it.
      EXPECT_FALSE(z->activeInHierarchy());
      EXPECT_TRUE(z->transform().IsChildOf(&spawner->transform()));
    }
  EXPECT_TRUE(spawner->gameObject().activeSelf()) << "the spawner itself keeps running";
}

TEST_F(Waves, ReleasesOnlyAtFreePointsNearTheTargetAndADeathFreesASlot) {
  Transform* a = point("SP 1", 5, 0);
  Transform* b = point("SP 2", 0, 10);
  point("SP far", 0, 20);  // beyond the 15 m reach
  // Six zombies for four slots within reach, so the slots are the limit and not the size of the
  // wave.
  wave(6, {"Walker"});
  tw.frames(1);
  tw.advance(5.0);
  EXPECT_TRUE(out().empty()) << "nothing before the wave delay";
  tw.advance(1.6);
  EXPECT_EQ(out().size(), 1u);
  // 12.6 s have passed after this. The first release came between 5.0 and 6.6 s, so at 1.5 s apart
  // a fifth would be due by 12.6 s at the latest; its absence shows that the full points hold it
  // back.
  tw.advance(6.0);
  std::vector<SpawnHelper*> alive = out();
  ASSERT_EQ(alive.size(), 4u) << "two points of two slots";
  for (SpawnHelper* h : alive) {
    EXPECT_TRUE(h->_mySpawnPoint.get() == a || h->_mySpawnPoint.get() == b);
    EXPECT_EQ(h->Target.get(), target);
    EXPECT_EQ(h->gameObject().transform().parent(), h->_mySpawnPoint.get());
  }
  EXPECT_EQ(spawner->_SpawnPoints[0].currentlySpawned, 2);
  EXPECT_EQ(spawner->_SpawnPoints[2].currentlySpawned, 0);
  kill(alive[0]);
  tw.frames(1);
  EXPECT_EQ(out().size(), 3u);
  tw.advance(1.6);
  EXPECT_EQ(out().size(), 4u) << "the fifth comes 1.5 s after a death";
  EXPECT_EQ(ends, 0);
}

TEST_F(Waves, TheNextWaveComesOnlyWhenEveryBuiltZombieIsDeadAndAfterTheDelay) {
  // Five slots for two zombies, so a full point cannot be what delays a release here.
  point("SP 1", 3, 0, 5);
  wave(2, {"Walker"});
  wave(1, {"Runner"});
  tw.frames(1);
  tw.advance(8.5);
  ASSERT_EQ(out().size(), 2u);
  EXPECT_EQ(cues("Start"), 1);
  kill(out()[0]);
  tw.advance(1.0);
  EXPECT_EQ(spawner->_currentWave, 0) << "one of the wave's zombies still lives";
  // out() is built anew, so index 0 is now the survivor.
  kill(out()[0]);
  tw.frames(1);
  EXPECT_EQ(spawner->_currentWave, 1);
  EXPECT_EQ(cues("End"), 1);
  tw.advance(4.5);
  EXPECT_TRUE(out().empty()) << "the delay restarts for the new wave";
  // 4.5 + 2.5 = 7 s since the wave changed, which is past the restarted delay.
  tw.advance(2.5);
  ASSERT_EQ(out().size(), 1u);
  EXPECT_EQ(out()[0]->_myWave, 1);
  kill(out()[0]);
  tw.frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(cues("Start"), 1) << "the start cue belongs to the first wave only";
  EXPECT_EQ(cues("End"), 2);
  EXPECT_EQ(cues("Finish"), 1);
}

TEST_F(Waves, TheFinalGroupComesOutAtTheCustomPointsAndItsLastDeathEndsTheLevelOnce) {
  point("SP 1", 3, 0);
  wave(1, {"Walker"});
  std::vector<Transform*> custom;
  for (int i = 0; i < 2; ++i) {
    custom.push_back(&tw->CreateGameObject("CSP " + std::to_string(i))->transform());
    spawner->NewVariationSpawnPointList.push_back({custom.back(), 0});
  }
  // Three templates for two custom points: at least one point has to take more than one zombie for
  // all three to come out together.
  for (const char* k : {"BigA", "BigB", "BigC"}) spawner->NewVariationList.push_back(Template(k));
  tw.frames(1);
  tw.advance(7.0);
  ASSERT_EQ(out().size(), 1u);
  kill(out()[0]);
  tw.frames(2);
  std::vector<SpawnHelper*> group = out();
  ASSERT_EQ(group.size(), 3u) << "released together";
  EXPECT_TRUE(spawner->isNewvariationZombieActive);
  for (SpawnHelper* h : group) {
    const bool atCustom = h->_mySpawnPoint.get() == custom[0] || h->_mySpawnPoint.get() == custom[1];
    EXPECT_TRUE(atCustom) << h->gameObject().name;
  }
  EXPECT_EQ(ends, 0);
  for (int i = 0; i < 3; ++i) {
    // Checked before each death, so ends must still be 0 after the first and the second; the third
    // raises it to 1.
    EXPECT_EQ(ends, 0) << "death " << i;
    group[size_t(i)]->NewvariationZombieDead();
  }
  EXPECT_EQ(ends, 1);
  // Asks for the end again by two routes once it has been reported; neither may raise ends or log
  // a second finish cue.
  spawner->newvariationend();
  spawner->StartWaveCoroutine(false);
  tw.frames(2);
  EXPECT_EQ(ends, 1) << "the end is reported exactly once";
  EXPECT_EQ(cues("Finish"), 1);
}

TEST_F(Waves, ASpawnerWithoutItsSetUpWarnsAndReleasesNothing) {
  struct Case {
    const char* name;
    bool target, points, waves;
    const char* warning;
  };
  for (const Case& c : {Case{"no target", false, true, true, "Please assign a Target"},
                        Case{"no waves", true, true, false, "Please Create at least one Wave to start!"}}) {
    SCOPED_TRACE(c.name);
    auto* s = tw->CreateGameObject(c.name)->AddComponent<WaveSpawner>();
    s->levelComplete = [this] { ++ends; };
    if (c.target) s->Target = target;
    if (c.waves) {
      Wave w;
      w._ZombieTypes.push_back(Template("Walker"));
      s->_Waves.push_back(w);
    }
    // Emptied just before the frame in which the new spawner starts, so a warning from the
    // previous case cannot satisfy this one.
    Debug::TakeBuffered();
    tw.frames(1);
    bool warned = false;
    for (auto& l : Debug::TakeBuffered()) warned |= l.level == LogLevel::Warning && l.text == c.warning;
    EXPECT_TRUE(warned);
    EXPECT_EQ(s->_totalZombiesSpawned, 0);
    Destroy(&s->gameObject());
    tw.frames(1);
  }
  EXPECT_EQ(ends, 0);
}

TEST_F(Waves, CuesAreSilentWhenSoundEffectsAreOff) {
  // Replaces the 1 from SetUp before the spawner's first frame. The wave still runs and the level
  // still ends, so the missing cues are due to this setting and not to an idle spawner.
  PlayerPrefs::SetInt("sfxvolume", 0);
  point("SP 1", 3, 0);
  wave(1, {"Walker"});
  tw.frames(1);
  tw.advance(7.0);
  ASSERT_EQ(out().size(), 1u);
  kill(out()[0]);
  tw.frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(cues("Start") + cues("End") + cues("Finish"), 0);
}

}  // namespace
