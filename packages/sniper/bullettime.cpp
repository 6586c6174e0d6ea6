/*
 * Runs one slow-motion camera sequence at a time around a flying round. StartSequence hides the
 * interface, puts the cart on a free track and slows the clock, then leaves the coroutine run to
 * watch the round each frame and move the cart to a target track near the end. EndSequence
 * switches things back and is reached from run, from a new start, on disabling or by a direct
 * call. token_ ties a coroutine to its sequence: each start and each effective end raises it, so
 * an outdated run sees a different number and stops.
 */
#include "packages/sniper/bullettime.h"

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"
#include "packages/sniper/ballistics.h"

using engine::Vector3;

// A candidate has to be moved into place before its space can be tested, so rejected tracks stay
// where they were tried. The order of the list is the priority. Empty entries and objects without
// a Track are passed over.
int BulletTimeCamera::chooseTrack(const std::vector<engine::Ref<engine::GameObject>>& tracks, const Vector3& at,
                                  const Vector3& facing) {
  for (size_t i = 0; i < tracks.size(); ++i) {
    engine::GameObject* t = tracks[i].get();
    if (!t) continue;
    auto* track = combat::FindOn<bullettime::Track>(*t);
    if (!track) continue;
    engine::Transform& tr = t->transform();
    tr.setPosition(at);
    Vector3 f = facing;
    f.y = 0;
    // The heading is flattened to keep the track level: (3, -5, 4) becomes (3, 0, 4). Facing
    // straight up or down leaves no direction to turn to, and the track keeps its rotation.
    if (glm::length(f) > 1e-4f) tr.setRotation(engine::LookRotation(f));
    if (track->CheckIfPathISClear(&tr, checkDistance, tr.rotation())) return int(i);
  }
  return -1;
}

// Track and cart interfaces are looked up before the cart is switched on, so a missing one leaves
// the cart as it was. Position 0 starts the new path from its beginning, which matters when the
// cart comes over from another track.
void BulletTimeCamera::ride(const engine::Ref<engine::GameObject>& track, engine::Transform* target, float speed) {
  if (!cart || !track) return;
  auto* t = combat::FindOn<bullettime::Track>(*track);
  auto* c = combat::FindOn<bullettime::Cart>(*cart);
  if (!t || !c) return;
  cart->SetActive(true);
  c->InitDolly(t->trackPath(), target, speed);
  if (auto* dolly = cart->GetComponent<engine::DollyCart>()) dolly->SetCartPosition(0);
}

void BulletTimeCamera::StartSequence(engine::GameObject* round, const Vector3& hitPoint) {
  // The old sequence must restore what it hid before the same things are hidden again. This
  // happens even when the new round is null.
  if (isRunning) EndSequence();
  if (!round) return;
  auto* r = combat::FindOn<bullettime::Round>(*round);
  isRunning = true;
  onEnemyTrack = false;
  enemyTrackIndex = -1;
  ++sequences;
  if (SniperBallistics* b = SniperBallistics::Instance()) b->isBulletTimeRunning = true;
  if (bullettime::Hooks::hideHUD) bullettime::Hooks::hideHUD(false);
  for (auto& g : hideDuring)
    if (g) g->SetActive(false);
  for (auto& c : camerasOff)
    if (c) c->setEnabled(false);

  Vector3 dir = hitPoint - round->transform().position();
  bulletTrackIndex = chooseTrack(bulletTracks, round->transform().position(), dir);
  if (bulletTrackIndex >= 0) {
    // With bulletTrackSpeed at 0 the cart gets a tenth of the round's speed, so 50 gives 5. An
    // object without the Round interface gives 1.
    ride(bulletTracks[size_t(bulletTrackIndex)], &round->transform(),
         bulletTrackSpeed > 0 ? bulletTrackSpeed : (r ? r->GetBulletSpeed() * 0.1f : 1.f));
  } else {
    // The sequence goes on without the cart, and the target track may still be found later.
    engine::Debug::LogWarning("BulletTimeCamera: no free track beside the round");
  }
  if (timeScaleController)
    if (auto* clock = combat::FindOn<bullettime::Clock>(*timeScaleController)) clock->SlowDownTime();
  StartCoroutine(run(round, hitPoint, ++token_));
}

engine::Routine BulletTimeCamera::run(engine::Ref<engine::GameObject> round, Vector3 hitPoint, int token) {
  // Measured in real time, because slowed game time would stretch the limit.
  double started = engine::Time::realtimeSinceStartup;
  while (round && token == token_) {
    // The limit leaves only this loop and the finishing wait still follows, so the defaults allow
    // about 31.2 real seconds in all.
    if (engine::Time::realtimeSinceStartup - started > maxSequenceTime) break;
    // The bullet track rides along with the round.
    if (!onEnemyTrack && bulletTrackIndex >= 0)
      if (engine::GameObject* t = bulletTracks[size_t(bulletTrackIndex)].get()) t->transform().setPosition(round->transform().position());
    if (!onEnemyTrack && engine::Distance(round->transform().position(), hitPoint) < changeDistance) {
      // Set before a track is looked for, so the switch is tried once per sequence. If no target
      // track is free, the cart stays on its bullet track, which then stops following the round.
      onEnemyTrack = true;
      auto* r = combat::FindOn<bullettime::Round>(*round);
      engine::Transform* target = r ? r->GetHitEnemyTransform() : nullptr;
      Vector3 at = target ? target->root()->position() : hitPoint;
      // Seen from the side the round comes from, so it flies into the picture.
      Vector3 facing = round->transform().position() - at;
      // Negated, the facing runs the way the round flies: with the round at (0, 1, -5) and the
      // target at the origin it is (0, -1, 5), which is flattened to (0, 0, 5).
      enemyTrackIndex = chooseTrack(enemyTracks, at, -facing);
      if (enemyTrackIndex >= 0) ride(enemyTracks[size_t(enemyTrackIndex)], target ? target : nullptr, enemyTrackSpeed);
    }
    co_await engine::NextFrame{};
  }
  if (token != token_) co_return;
  co_await engine::WaitForSecondsRealtime{finishingTime};
  // Checked again because a new sequence may have begun during the wait, and this run must not end
  // it.
  if (token == token_) EndSequence();
}

void BulletTimeCamera::EndSequence() {
  // Lets repeated calls do nothing, such as OnDisable after a finished sequence. Otherwise objects
  // in hideDuring would be switched on although no sequence had hidden them.
  if (!isRunning) return;
  ++token_;
  isRunning = false;
  onEnemyTrack = false;
  if (cart) cart->SetActive(false);
  if (timeScaleController)
    if (auto* clock = combat::FindOn<bullettime::Clock>(*timeScaleController)) clock->SpeedUpTime();
  if (SniperBallistics* b = SniperBallistics::Instance()) b->isBulletTimeRunning = false;
  if (bullettime::Hooks::hideHUD) bullettime::Hooks::hideHUD(true);
  // Everything listed is switched on rather than put back to a remembered state, so an object that
  // was inactive before the sequence is active after it. The same goes for the cameras.
  for (auto& g : hideDuring)
    if (g) g->SetActive(true);
  for (auto& c : camerasOff)
    if (c) c->setEnabled(true);
}

// Disabling the component in mid-sequence must not leave the clock slow and the HUD hidden.
void BulletTimeCamera::OnDisable() { EndSequence(); }

void BulletTimeCamera::Describe(engine::TypeInfo<BulletTimeCamera>& t) {
  t.inherit<engine::Behaviour>()
      .field("bulletTracks", &BulletTimeCamera::bulletTracks)
      .field("enemyTracks", &BulletTimeCamera::enemyTracks)
      .field("cart", &BulletTimeCamera::cart)
      .field("timeScaleController", &BulletTimeCamera::timeScaleController)
      .field("hideDuring", &BulletTimeCamera::hideDuring)
      .field("camerasOff", &BulletTimeCamera::camerasOff)
      .field("checkDistance", &BulletTimeCamera::checkDistance).range(0, 1e4)
      .field("changeDistance", &BulletTimeCamera::changeDistance).range(0, 1e4)
      .field("bulletTrackSpeed", &BulletTimeCamera::bulletTrackSpeed).range(0, 1e4)
      .field("enemyTrackSpeed", &BulletTimeCamera::enemyTrackSpeed).range(0, 1e4)
      .field("finishingTime", &BulletTimeCamera::finishingTime).range(0, 600)
      .field("maxSequenceTime", &BulletTimeCamera::maxSequenceTime).above(0, 3600)
      .field("isRunning", &BulletTimeCamera::isRunning)
      .field("onEnemyTrack", &BulletTimeCamera::onEnemyTrack)
      .field("bulletTrackIndex", &BulletTimeCamera::bulletTrackIndex)
      .field("enemyTrackIndex", &BulletTimeCamera::enemyTrackIndex)
      .field("sequences", &BulletTimeCamera::sequences)
      .method("EndSequence", &BulletTimeCamera::EndSequence);
}

LS_COMPONENT(BulletTimeCamera);
LS_COMPONENT(BulletTimeTarget);
