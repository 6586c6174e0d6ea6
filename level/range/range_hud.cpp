/*
 * Connects the range's widgets to the player and handles touch controls, pausing and the sound
 * default. RangeHud fills only the links the player left empty, then brings the display up to
 * date. TouchControlsVisibility decides from two flags shared by the whole program. RangePause
 * changes global time and the look scripts together: Pause acts at once, while Resume leaves
 * switching the look scripts back on to Update.
 */
#include "level/range/range_hud.h"

#include <string>

#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"

namespace {
// Kept outside the component, so both flags survive a scene change and apply to every instance.
bool g_requested = false;
bool g_touchSeen = false;
}  // namespace

// ---- RangeHud ----

bool RangeHud::Bind() {
  // Runs from Awake and again from Start, so a player component that was missing the first time
  // can still be linked. Links already set are left alone.
  bool found = false;
  if (weaponselector* ws = weaponselector::Instance()) {
    found = true;
    if (ws->Ammo.empty() && ammoText) ws->Ammo = {ammoText};
    if (ws->TotalAmmo.empty() && magazineText) ws->TotalAmmo = {magazineText};
    if (!ws->grenadetext && grenadeText) ws->grenadetext = grenadeText;
    if (!ws->AIM && crosshair) ws->AIM = crosshair;
    // The carrier writes these only on a change or a switch: show the state it has now.
    if (grenadeText) grenadeText->text = std::to_string(ws->grenade);
    // No real magazine count equals -1, so the next comparison sees a change and rewrites the
    // label.
    ws->oldAmmo = -1;
  }
  if (playercontroller* pc = engine::FindObjectOfType<playercontroller>()) {
    found = true;
    if (!pc->HealthBar && healthBar) pc->HealthBar = healthBar;
    if (!pc->healthtext && healthText) pc->healthtext = healthText;
    if (!pc->painflashtexture && painFlash) pc->painflashtexture = painFlash;
    // The bar is filled here only if the body really uses this one, and a maximum of zero is kept
    // out of the division.
    if (healthBar && pc->HealthBar.get() == healthBar.get() && pc->maxhitpoints > 0)
      healthBar->fillAmount = pc->hitpoints / pc->maxhitpoints;
  }
  bound_ = bound_ || found;
  return found;
}

void RangeHud::HitMarkerFlash() {
  if (!hitMarker) return;
  hitMarker->SetActive(true);
  // Lets only the newest flash hide the marker. With hits at 0 and 0.1 seconds, the first routine
  // wakes at 0.25, finds token 1 is no longer the latest and does nothing; the second hides it at
  // 0.35.
  const int token = ++hitFlashToken_;
  engine::Ref<engine::GameObject> marker = hitMarker;
  // Values are passed as parameters because a coroutine copies those into its frame, while lambda
  // captures would be gone after the first suspension.
  StartCoroutine([](engine::Ref<engine::GameObject> m, int mine, const int* latest) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime{0.25f};
    if (m && mine == *latest) m->SetActive(false);
  }(marker, token, &hitFlashToken_));
}

void RangeHud::Describe(engine::TypeInfo<RangeHud>& t) {
  t.inherit<engine::Behaviour>()
      .field("ammoText", &RangeHud::ammoText)
      .field("magazineText", &RangeHud::magazineText)
      .field("grenadeText", &RangeHud::grenadeText)
      .field("healthBar", &RangeHud::healthBar)
      .field("healthText", &RangeHud::healthText)
      .field("crosshair", &RangeHud::crosshair)
      .field("painFlash", &RangeHud::painFlash)
      .field("hitMarker", &RangeHud::hitMarker)
      .method("HitMarkerFlash", &RangeHud::HitMarkerFlash)
      .method("Bind", &RangeHud::Bind);
}

LS_COMPONENT(RangeHud);

// ---- TouchControlsVisibility ----

void TouchControlsVisibility::SetRequested(bool on) { g_requested = on; }
bool TouchControlsVisibility::requested() { return g_requested; }
void TouchControlsVisibility::NoteTouch() { g_touchSeen = true; }
bool TouchControlsVisibility::touchSeen() { return g_touchSeen; }
void TouchControlsVisibility::ResetForTests() { g_requested = g_touchSeen = false; }

void TouchControlsVisibility::Apply() {
  engine::GameObject* c = controls.get();
  if (!c) return;
  const bool show = ShouldShow(g_requested, g_touchSeen);
  // Compared first, since Apply runs every frame and SetActive is needed only on a change.
  if (c->activeSelf() != show) c->SetActive(show);
}

void TouchControlsVisibility::Update() {
  if (engine::TouchInput::touchCount() > 0) NoteTouch();
  Apply();
}

void TouchControlsVisibility::Describe(engine::TypeInfo<TouchControlsVisibility>& t) {
  t.inherit<engine::Behaviour>().field("controls", &TouchControlsVisibility::controls);
}

LS_COMPONENT(TouchControlsVisibility);

// ---- RangePause ----

void RangePause::showPanel() {
  if (panel && panel->activeSelf() != paused) panel->SetActive(paused);
}

void RangePause::setLook(bool on) {
  if (playerrotate* p = playerrotate::Instance()) {
    if (on) p->stop = false;  // its own Escape toggle may have flipped while we were paused
    p->setEnabled(on);
  }
  if (camerarotate* c = camerarotate::Instance()) {
    if (on) c->stop = false;
    c->setEnabled(on);
  }
}

void RangePause::Pause() {
  if (paused) return;
  paused = true;
  // Cancels a resume still waiting for Escape to come up; otherwise Update would switch the look
  // scripts on during the pause.
  lookPending_ = false;
  engine::Time::timeScale = 0;
  if (panel) panel->SetActive(true);
  setLook(false);
  engine::TouchInput::SetCursorLockMode(engine::CursorLockMode::None);
  engine::TouchInput::SetCursorVisible(true);
}

void RangePause::Resume() {
  if (!paused) return;
  paused = false;
  engine::Time::timeScale = 1;
  if (panel) panel->SetActive(false);
  lookPending_ = true;
}

void RangePause::Update() {
  if (engine::TouchInput::GetButtonDown("Escape")) {
    if (paused) Resume();
    else Pause();
  }
  // Turned back on only once Escape is up: the look scripts toggle their own cursor state on every
  // frame the key is held.
  if (lookPending_ && !engine::TouchInput::GetKey("escape")) {
    lookPending_ = false;
    setLook(true);
  }
}

void RangePause::OnDestroy() {
  // Time scale is global and outlives this object, so leaving the range while paused would keep
  // the next scene frozen.
  if (paused) engine::Time::timeScale = 1;
}

void RangePause::Describe(engine::TypeInfo<RangePause>& t) {
  t.inherit<engine::Behaviour>()
      .field("panel", &RangePause::panel)
      .field("paused", &RangePause::paused)
      .method("Pause", &RangePause::Pause)
      .method("Resume", &RangePause::Resume);
}

LS_COMPONENT(RangePause);

// ---- RangeDefaults ----

void RangeDefaults::Awake() {
  // Tests for the key rather than its value, so a stored 0 stays off.
  if (!engine::PlayerPrefs::HasKey("sfxvolume")) engine::PlayerPrefs::SetInt("sfxvolume", 1);
}

LS_COMPONENT(RangeDefaults);
