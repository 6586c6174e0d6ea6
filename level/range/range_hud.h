#pragma once
// The practice range's HUD: hands its labels and bars to the player's components (the carrier writes
// the magazine and grenade counts, the body its health), shows the on-screen touch controls only
// where they are wanted, and pauses on Escape.
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"

// Wires the HUD widgets into the player's weaponselector and playercontroller when their own links
// are empty (the player prefab cannot point into a scene's canvas).
class RangeHud : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> ammoText;      // rounds in the magazine
  engine::Ref<engine::Text> magazineText;  // magazine size
  engine::Ref<engine::Text> grenadeText;
  engine::Ref<engine::Image> healthBar;    // horizontal fill
  engine::Ref<engine::Text> healthText;
  engine::Ref<engine::GameObject> crosshair;  // the carrier's aim marker
  engine::Ref<engine::RawImage> painFlash;
  engine::Ref<engine::GameObject> hitMarker;  // flashes when a shot lands on a target

  void HitMarkerFlash();

  // Links what is still unlinked; true when a carrier or a player body was found.
  bool Bind();
  bool bound() const { return bound_; }

  void Awake() override { Bind(); }
  void Start() override { Bind(); }
  static void Describe(engine::TypeInfo<RangeHud>& t);

 private:
  bool bound_ = false;
  int hitFlashToken_ = 0;
};

// Shows `controls` (the on-screen stick, swipe area and buttons) on touch devices, once a touch has
// been seen, or when the player asked for them (--touch-controls); hides them otherwise, so a mouse
// click on the desktop never lands on a hidden button.
class TouchControlsVisibility : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> controls;

  static void SetRequested(bool on);  // the --touch-controls flag
  static bool requested();
  static void NoteTouch();            // a touch event reached the game
  static bool touchSeen();
  static void ResetForTests();
  static bool ShouldShow(bool requested, bool touchSeen) { return requested || touchSeen; }

  void Apply();
  void Awake() override { Apply(); }
  void Update() override;
  static void Describe(engine::TypeInfo<TouchControlsVisibility>& t);
};

// Escape (or the gamepad's Start, or the on-screen pause button: the "Escape" button) stops game
// time and shows `panel`; Escape again or the panel's Resume button goes back. While paused the
// look components are off, so moving the freed mouse does not turn the view.
class RangePause : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> panel;
  bool paused = false;

  void Pause();
  void Resume();
  void Awake() override { showPanel(); }
  void Start() override { showPanel(); }
  void Update() override;
  void OnDestroy() override;
  static void Describe(engine::TypeInfo<RangePause>& t);

 private:
  void setLook(bool on);
  void showPanel();
  bool lookPending_ = false;  // look comes back once Escape is up
};

// Placed first in the range: when the range is started on its own (no menu visit before), sound
// effects are switched on as the menu's first start would, since every sound of the game tests
// "sfxvolume" and an absent key reads as off. A stored choice is left alone.
class RangeDefaults : public engine::Behaviour {
 public:
  void Awake() override;
  static void Describe(engine::TypeInfo<RangeDefaults>& t) { t.inherit<engine::Behaviour>(); }
};
