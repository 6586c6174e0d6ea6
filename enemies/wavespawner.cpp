/*
 * Runs a level's zombie waves from copies built up front. Start fills the waves with inactive
 * zombies, then StartWave waits out the delay and SpawnWithDelay releases them one at a time at
 * free points near the target. A death comes back through DetachFromWave, which frees a slot and
 * starts StartWave again; that either resumes the release or, once the wave's list is empty, moves
 * to the next wave. After the last wave a new-variation group may come out, and its deaths lead
 * through newvariationend to finish. The coroutines share _currentWave, _delayTimer and the slot
 * counts.
 */
#include "enemies/wavespawner.h"

#include <algorithm>

#include "engine/core/registry_impl.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/particles.h"
#include "engine/ui/graphics.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/zombieprops.h"
#include "player/namedcall.h"

namespace {
const char* kAllSurvived = "All waves Survived !";

engine::Component* Director() {
  const engine::TypeInfoBase* type = engine::Registry::get().find("LevelManager");
  engine::World* w = engine::World::currentOrNull();
  return type && w ? w->FindObjectOfType(*type) : nullptr;
}

const char* CueName(WaveClipType t) {
  switch (t) {
    case WaveClipType::Start: return "Start";
    case WaveClipType::End: return "End";
    case WaveClipType::Finish: return "Finish";
  }
  return "?";
}
}  // namespace

// ---- sound cues ----

void WaveSoundProperties::Initialize(engine::GameObject& owner) {
  source = owner.AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
}

void WaveSoundProperties::PlayClip(WaveClipType type) {
  if (engine::PlayerPrefs::GetInt("sfxvolume") != 1) return;
  std::shared_ptr<engine::AudioClip> clip = type == WaveClipType::Start ? WaveStartClip
                                            : type == WaveClipType::End ? WaveEndClip
                                                                        : WaveFinishClip;
  engine::Debug::Log(std::string("Wave cue ") + CueName(type));
  if (source && clip) source->PlayOneShot(clip, 1);
}

// ---- spawner ----

void WaveSpawner::Awake() {
  Instance = this;
  _soundProperties.Initialize(gameObject());
  // A handler set before Awake is kept; the default only fills an empty one.
  if (!levelComplete)
    levelComplete = [] { playercalls::Call(Director(), "GameComplete"); };
}

void WaveSpawner::OnDestroy() {
  // Another spawner may have taken Instance over already, and this one going away must not clear
  // that entry.
  if (Instance.get() == this) Instance = nullptr;
}

// The order matters: InitializeWaves and SpawnAllWaves fill the lists first, because StartWave
// would take a wave with an empty list for a cleared one.
void WaveSpawner::Start() {
  if (!InitializeWaves()) return;
  SpawnAllWaves();
  StartCoroutine(StartWave(true));
}

// Builds one waiting zombie under the holder, which is created on first use. The name gets the
// zero-based wave index, and _totalZombiesSpawned counts copies built, not zombies let out.
engine::GameObject* WaveSpawner::buildCopy(const engine::Prefab& prefab, int wave) {
  if (!pool_) {
    // The holder sits under the spawner, switched off, so that nothing of a waiting zombie runs.
    engine::GameObject* holder = engine::World::current().CreateGameObject("Waiting", &transform());
    pool_ = &holder->transform();
  }
  engine::GameObject* z = zombiewaves::BuildInactive(prefab, pool_.get());
  if (!z) return nullptr;
  z->name = z->name + " Wave : " + std::to_string(wave);
  z->transform().setLocalPosition(engine::Vector3(0, 0, 0));
  z->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  z->SetActive(false);
  Zombie = z;
  ++_totalZombiesSpawned;
  return z;
}

// Puts one copy of each assigned type into each wave. A missing target or an empty wave list stops
// the waves from starting, while missing spawn points only give a warning.
bool WaveSpawner::InitializeWaves() {
  if (!Target) {
    engine::Debug::LogWarning("Please assign a Target");
    return false;
  }
  if (_SpawnPoints.empty()) engine::Debug::LogWarning("Please assign Spawn Points");
  if (_Waves.empty()) {
    engine::Debug::LogWarning("Please Create at least one Wave to start!");
    return false;
  }
  for (int w = 0; w < int(_Waves.size()); ++w)
    for (auto& t : _Waves[size_t(w)]._ZombieTypes)
      if (t)
        if (engine::GameObject* z = buildCopy(*t, w)) _Waves[size_t(w)]._myZombies.push_back(z);
  return true;
}

// Tops each wave up to NoOfZombies with random picks, skipping a type when its draw is above 0.5.
// With two types and NoOfZombies 5 the list starts at 2 and gains 3 more in a random mix. With
// three types and NoOfZombies 2 it stays at 3, as nothing is removed.
void WaveSpawner::SpawnAllWaves() {
  for (int w = 0; w < int(_Waves.size()); ++w) {
    Wave& wave = _Waves[size_t(w)];
    _currentWaveTotalZombies = int(wave._myZombies.size());
    // Without one usable type the loop below could never reach its count.
    const bool any = std::any_of(wave._ZombieTypes.begin(), wave._ZombieTypes.end(), [](auto& t) { return bool(t); });
    while (any && _currentWaveTotalZombies < wave.NoOfZombies) {
      for (auto& t : wave._ZombieTypes) {
        if (_currentWaveTotalZombies >= wave.NoOfZombies) break;
        if (!t || engine::Random::value() > 0.5f) continue;
        if (engine::GameObject* z = buildCopy(*t, w)) {
          wave._myZombies.push_back(z);
          ++_currentWaveTotalZombies;
        }
      }
    }
  }
  _currentWave = 0;
  _currentWaveTotalZombies = 0;
}

void WaveSpawner::StartWaveCoroutine(bool shouldPlayStartClip) { StartCoroutine(StartWave(shouldPlayStartClip)); }

// Setting the flag first also stops later StartWave calls and any release still waiting in
// SpawnWithDelay.
void WaveSpawner::finish() {
  if (finished_) return;  // the end is reported once
  finished_ = true;
  _soundProperties.PlayClip(WaveClipType::Finish);
  if (WavesHUD) StartCoroutine(WaveUIText(kAllSurvived));
  if (levelComplete) levelComplete();
}

// Runs at level start and again after wave deaths, so it first works out whether the wave is
// cleared, the last wave is over or the wave is still running. In a running wave _delayTimer is
// still above WaveStartDelay, so the release resumes without a second wait.
engine::Routine WaveSpawner::StartWave(bool shouldPlayStartClip) {
  if (finished_) co_return;
  auto cleared = [this] {
    if (_currentWave >= int(_Waves.size())) return false;
    auto& z = _Waves[size_t(_currentWave)]._myZombies;
    return z.empty() || !z.front();
  };
  if (cleared()) {
    _currentWave += 1;
    _currentWaveTotalZombies = 0;
    for (auto& p : _SpawnPoints) p.currentlySpawned = 0;
    _soundProperties.PlayClip(WaveClipType::End);
    // Zeroing the timer makes the next wave wait. With WaveStartDelay 5 and releaseInterval 1.5,
    // its first zombie comes about 6.5 scaled seconds later.
    _delayTimer = 0;
    // The end cue has just played, so the following wave starts without the start cue.
    shouldPlayStartClip = false;
    engine::Debug::Log("All Zombies Dead, Starting next wave : " + std::to_string(_currentWave));
  }
  if (_currentWave >= int(_Waves.size())) {
    if (NewVariationList.empty()) {
      finish();
      co_return;
    }
    if (isNewvariationZombieActive) co_return;  // the group is already out
    _currentWave = 0;
    const int points = int(NewVariationSpawnPointList.size());
    for (auto& t : NewVariationList) {
      if (!t || points == 0) continue;
      // The index moves on before use: with three points and a count of 0 the order is 1, 2, 0,
      // and a single point gives 0 each time.
      CustomSpawnPointCount += 1;
      if (CustomSpawnPointCount >= points) CustomSpawnPointCount = 0;
      engine::Transform* point = NewVariationSpawnPointList[size_t(CustomSpawnPointCount)].CustomSpawnPoint.get();
      if (!point) continue;
      engine::GameObject* z = buildCopy(*t, 0);
      if (!z) continue;
      engine::Ref<WaveSpawner> self(this);
      // These zombies get no wave callback; their death reports through onNewVariationDead
      // instead. The lambda holds a Ref, not a bare this, because a zombie may outlive the
      // spawner.
      SpawnHelper* h = zombiewaves::Release(z, point, Target.get(), 0, nullptr, this);
      h->onNewVariationDead = [self](SpawnHelper&) { if (self) self->newvariationend(); };
      if (auto* m = z->GetComponent<VorkaZombieStateManager>()) m->isNewVariation = true;
    }
    isNewvariationZombieActive = true;
  }
  while (_currentWave < int(_Waves.size())) {
    if (_delayTimer > WaveStartDelay) {
      SpawnThisWaveZombies(shouldPlayStartClip);
      co_return;
    }
    co_await engine::NextFrame{};
    _delayTimer += engine::Time::deltaTime;
  }
}

void WaveSpawner::SpawnThisWaveZombies(bool shouldPlayStartClip) {
  if (shouldPlayStartClip) _soundProperties.PlayClip(WaveClipType::Start);
  StartCoroutine(SpawnWithDelay(_currentWave));
}

engine::Routine WaveSpawner::SpawnWithDelay(int f) {
  if (f < 0 || f >= int(_Waves.size())) co_return;
  // Walks a copy, because DetachFromWave can erase from the live list while this coroutine is
  // suspended.
  std::vector<engine::Ref<engine::GameObject>> snapshot = _Waves[size_t(f)]._myZombies;
  for (auto& zr : snapshot) {
    if (!zr || zr->GetComponent<SpawnHelper>()) continue;
    co_await engine::WaitForSeconds{releaseInterval};
    // Checked again after the wait: meanwhile the zombie may have been destroyed or released by
    // another run of this coroutine, or the level may have finished.
    if (!zr || zr->GetComponent<SpawnHelper>() || finished_) continue;
    engine::Transform* point = DetermineSpawnPoint();
    if (!point) co_return;  // every slot taken: the next death resumes the release
    auto* m = zr->GetComponent<VorkaZombieStateManager>();
    if (point->gameObject().name == "SP 4" && m) {
      if (!m->comeFromDustbin && point->childCount() > 0)
        if (auto* ps = point->GetChild(0)->gameObject().GetComponent<engine::ParticleSystem>()) ps->Play();
      m->comeFromDustbin = true;
    }
    engine::Ref<WaveSpawner> self(this);
    zombiewaves::Release(zr.get(), point, Target.get(), _currentWave,
                         [self](SpawnHelper& h) { if (self) self->DetachFromWave(h); }, this);
    _currentWaveTotalZombies += 1;
  }
}

// Takes the first point in list order that has a free slot and lies within maxSpawnDistance of the
// target, and books the slot at once. With maxAllowed 2, a point already holding 2 is passed over.
// Null means no target, or no point both free and near enough.
engine::Transform* WaveSpawner::DetermineSpawnPoint() {
  if (!Target) return nullptr;
  const engine::Vector3 at = Target->position();
  for (auto& p : _SpawnPoints) {
    if (!p.SpawnPoint || p.currentlySpawned >= p.maxAllowed) continue;
    if (glm::distance(p.SpawnPoint->position(), at) > maxSpawnDistance) continue;
    p.currentlySpawned += 1;
    return p.SpawnPoint.get();
  }
  return nullptr;
}

// Gives back the slot booked by DetermineSpawnPoint and takes the zombie off its wave's list,
// along with entries that have become null. The erase has to come before StartWave, which reads
// that list to decide whether the wave is over.
void WaveSpawner::DetachFromWave(SpawnHelper& helper) {
  for (auto& p : _SpawnPoints) {
    if (!p.SpawnPoint || p.SpawnPoint.get() != helper._mySpawnPoint.get()) continue;
    p.currentlySpawned = std::max(0, p.currentlySpawned - 1);
    if (helper._myWave >= 0 && helper._myWave < int(_Waves.size())) {
      auto& list = _Waves[size_t(helper._myWave)]._myZombies;
      engine::GameObject* me = &helper.gameObject();
      list.erase(std::remove_if(list.begin(), list.end(), [me](auto& r) { return !r || r.get() == me; }), list.end());
    }
    StartCoroutine(StartWave(false));
  }
}

// Each death uses up one entry: with three in the list, the first two deaths shrink it to 2 and
// then 1, and the third calls finish.
void WaveSpawner::newvariationend() {
  isNewvariationZombieActive = true;
  if (NewVariationList.size() >= 2) {
    NewVariationList.erase(NewVariationList.begin());
    return;
  }
  finish();
}

int WaveSpawner::zombiesLeft() const {
  int n = 0;
  for (auto& w : _Waves)
    for (auto& z : w._myZombies) n += z ? 1 : 0;
  return n;
}

engine::Routine WaveSpawner::WaveUIText(std::string text) {
  engine::Ref<engine::CanvasGroup> panel = WavesHUD;
  if (!panel) co_return;
  engine::GameObject& go = panel->gameObject();
  go.SetActive(true);
  engine::Transform& t = go.transform();
  auto textOf = [](engine::Transform* c) { return c ? c->gameObject().GetComponent<engine::Text>() : nullptr; };
  if (t.childCount() > 0)
    if (engine::Text* label = textOf(t.GetChild(0))) label->text = text;
  if (text == kAllSurvived) {
    engine::Transform* root = t.root();
    if (root && root->childCount() > 0 && root->GetChild(0)->childCount() > 0)
      root->GetChild(0)->GetChild(0)->gameObject().SetActive(false);
    engine::Time::timeScale = 0.3f;
    if (t.childCount() > 0) {
      t.GetChild(t.childCount() - 1)->gameObject().SetActive(false);
      t.GetChild(0)->gameObject().SetActive(true);
      if (engine::Text* label = textOf(t.GetChild(0))) {
        label->text = "";
        label->fontSize = 60;
      }
    }
    // Waits in real time because the game is slowed: three scaled seconds at 0.3 would last ten
    // real ones.
    co_await engine::WaitForSecondsRealtime{3.f};
    engine::Time::timeScale = 1;
  }
  float elapsed = 0;
  // Fades in over 0.2 seconds of game time, so alpha is 0.25 after 0.05. The panel is tested on
  // each pass because it can be destroyed between frames.
  while (panel && panel->alpha < 1) {
    elapsed += engine::Time::deltaTime;
    panel->alpha = std::min(1.f, elapsed / 0.2f);
    co_await engine::NextFrame{};
  }
  co_await engine::WaitForSeconds{UIDuration};
  elapsed = 0;
  while (panel && panel->alpha > 0) {
    elapsed += engine::Time::deltaTime;
    panel->alpha = std::max(0.f, 1 - elapsed / 0.2f);
    co_await engine::NextFrame{};
  }
  if (panel) {
    panel->alpha = 0;
    panel->gameObject().SetActive(false);
  }
}

// ---- registration ----

void Wave::Describe(engine::TypeInfo<Wave>& t) {
  t.field("NoOfZombies", &Wave::NoOfZombies).range(0, 1000).field("_ZombieTypes", &Wave::_ZombieTypes).field("_myZombies", &Wave::_myZombies);
}
void WaveSpawnPoint::Describe(engine::TypeInfo<WaveSpawnPoint>& t) {
  t.field("SpawnPoint", &WaveSpawnPoint::SpawnPoint)
      .field("maxAllowed", &WaveSpawnPoint::maxAllowed).range(0, 1000)
      .field("currentlySpawned", &WaveSpawnPoint::currentlySpawned);
}
void CustomWaveSpawnPoint::Describe(engine::TypeInfo<CustomWaveSpawnPoint>& t) {
  t.field("CustomSpawnPoint", &CustomWaveSpawnPoint::CustomSpawnPoint)
      .field("CustomcurrentlySpawned", &CustomWaveSpawnPoint::CustomcurrentlySpawned);
}
void WaveSoundProperties::Describe(engine::TypeInfo<WaveSoundProperties>& t) {
  t.field("WaveStartClip", &WaveSoundProperties::WaveStartClip)
      .field("WaveEndClip", &WaveSoundProperties::WaveEndClip)
      .field("WaveFinishClip", &WaveSoundProperties::WaveFinishClip)
      .field("source", &WaveSoundProperties::source);
}

void WaveSpawner::Describe(engine::TypeInfo<WaveSpawner>& t) {
  t.inherit<engine::Behaviour>()
      .field("Target", &WaveSpawner::Target)
      .field("NewVariationList", &WaveSpawner::NewVariationList)
      .field("NewVariationSpawnPointList", &WaveSpawner::NewVariationSpawnPointList)
      .field("maxSpawnDistance", &WaveSpawner::maxSpawnDistance).range(0, 1e5)
      .field("UIDuration", &WaveSpawner::UIDuration).range(0, 600)
      .field("WaveStartDelay", &WaveSpawner::WaveStartDelay).range(0, 3600)
      .field("_Waves", &WaveSpawner::_Waves)
      .field("_SpawnPoints", &WaveSpawner::_SpawnPoints)
      .field("_soundProperties", &WaveSpawner::_soundProperties)
      .field("_currentWave", &WaveSpawner::_currentWave)
      .field("_currentWaveTotalZombies", &WaveSpawner::_currentWaveTotalZombies)
      .field("_totalZombiesSpawned", &WaveSpawner::_totalZombiesSpawned)
      .field("_delayTimer", &WaveSpawner::_delayTimer)
      .field("WavesHUD", &WaveSpawner::WavesHUD)
      .field("tabCount", &WaveSpawner::tabCount)
      .field("Zombie", &WaveSpawner::Zombie)
      .field("isNewvariationZombieActive", &WaveSpawner::isNewvariationZombieActive)
      .field("CustomSpawnPointCount", &WaveSpawner::CustomSpawnPointCount)
      .method("StartWaveCoroutine", &WaveSpawner::StartWaveCoroutine)
      .method("newvariationend", &WaveSpawner::newvariationend);
}

namespace {
const bool kWaveEnums = [] {
  engine::RegisterEnum<WaveClipType>({{"Start", WaveClipType::Start}, {"End", WaveClipType::End}, {"Finish", WaveClipType::Finish}});
  return true;
}();
}  // namespace

LS_RECORD(Wave);
LS_RECORD(WaveSpawnPoint);
LS_RECORD(CustomWaveSpawnPoint);
LS_RECORD(WaveSoundProperties);
LS_COMPONENT(WaveSpawner);
