/*
 * Runs the small moving parts of the menu scene: a label that keeps re-reading the cash, a
 * character that spins and follows a drag, a scrolling texture, timed and one-time start-up
 * effects, and a ray cast for pointer presses. The components do not call one another; they work
 * from their own fields, the saved preferences and engine services. MenuWorldPicker fills a slot
 * in the UI service for as long as it lives, which is how a press can reach a 3D object such as
 * the character.
 */
#include "frontend/menuprops.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"
#include "frontend/menumanager.h"

using engine::PlayerPrefs;

// ---- CashScrub ----

void CashScrub::Start() {
  // Replaces whatever was assigned to target in the editor with the text on this same object.
  target = GetComponent<engine::Text>();
  Actual();
}

void CashScrub::Actual() {
  if (target) {
    // The tween callback holds its own reference to the label and tests it on each call, so it
    // does not rely on this component's field while the animation runs.
    engine::Ref<engine::Text> label = target;
    engine::TweenOptions o;
    o.owner = this;
    engine::Tween::Text([label](const std::string& s) { if (label) label->text = s; },
                        std::to_string(PlayerPrefs::GetInt("Cash", 100)), 2.5f, true, o);
  }
  // Schedules the next refresh outside the check above, so the cycle carries on even without a
  // label. The method is found by name, so renaming it means changing this string as well.
  Invoke("Actual", 4.f);
}

void CashScrub::Describe(engine::TypeInfo<CashScrub>& t) {
  t.inherit<engine::Behaviour>().field("target", &CashScrub::target).method("Actual", &CashScrub::Actual);
}

LS_COMPONENT(CashScrub);

// ---- CharacterPointHandler ----

void CharacterPointHandler::OnPointerDown(const engine::PointerEventData&) {
  for (auto& p : menuPanels)
    if (p) p->SetActive(false);
  // The position is kept for OnPointerUp, which puts the character back there.
  OrignalPos = transform().position();
  transform().setLocalScale(transform().localScale() + (engine::Vector3(Scale, Scale, Scale)));
  _isRotating = true;
  _mouseReference = engine::TouchInput::mousePosition();
}

void CharacterPointHandler::OnPointerUp(const engine::PointerEventData&) {
  for (auto& p : menuPanels)
    if (p) p->SetActive(true);
  transform().setPosition(OrignalPos);
  // Takes off exactly what the press added, so the two must come in pairs with Scale unchanged
  // between them: 1 with a Scale of 0.2 grows to 1.2 and returns to 1.
  transform().setLocalScale(transform().localScale() - (engine::Vector3(Scale, Scale, Scale)));
  _isRotating = false;
  OriginalScale = transform().localScale();
}

void CharacterPointHandler::LateUpdate() {
  // The idle spin is scaled by frame time and keeps going during a drag, with the drag's turn
  // added on top.
  transform().Rotate(ObjectRotation * (RotationSpeed * engine::Time::deltaTime));
  if (!_isRotating) return;
  const engine::Vector3 pointer = engine::TouchInput::mousePosition();
  _mouseOffset = pointer - _mouseReference;
  // Both pointer axes feed one turn about the vertical axis. Moving 10 right and 4 up turns by -14
  // times the sensitivity, while 10 right and 10 down cancel out. No frame time is applied,
  // because the offset is already the distance moved since the last frame.
  _rotation = {0, -(_mouseOffset.x + _mouseOffset.y) * _sensitivity, 0};
  transform().Rotate(_rotation);
  // Moving the reference along makes each offset cover one frame. Left at the press point, the
  // whole drag would be applied again every frame and the character would keep turning under a
  // still finger.
  _mouseReference = pointer;
}

void CharacterPointHandler::ResetCharacterPos() {
  if (MenuManager* m = MenuManager::Instance()) m->Character_Reset();
}

void CharacterPointHandler::Describe(engine::TypeInfo<CharacterPointHandler>& t) {
  t.inherit<engine::Behaviour>()
      .field("menuPanels", &CharacterPointHandler::menuPanels)
      .field("OrignalPos", &CharacterPointHandler::OrignalPos)
      .field("Scale", &CharacterPointHandler::Scale)
      .field("ObjectRotation", &CharacterPointHandler::ObjectRotation)
      .field("RotationSpeed", &CharacterPointHandler::RotationSpeed)
      .field("_sensitivity", &CharacterPointHandler::_sensitivity)
      .field("_isRotating", &CharacterPointHandler::_isRotating)
      .field("OriginalScale", &CharacterPointHandler::OriginalScale)
      .field("OriginalPos", &CharacterPointHandler::OriginalPos)
      .method("ResetCharacterPos", &CharacterPointHandler::ResetCharacterPos);
}

LS_COMPONENT(CharacterPointHandler);

void CharacterRotate::Describe(engine::TypeInfo<CharacterRotate>& t) {
  t.inherit<engine::Behaviour>()
      .field("_sensitivity", &CharacterRotate::_sensitivity)
      .field("ObjectRotation", &CharacterRotate::ObjectRotation)
      .field("Character", &CharacterRotate::Character)
      .field("speed", &CharacterRotate::speed);
}

LS_COMPONENT(CharacterRotate);

// ---- TextureScroll, FloatingText, TestRotate ----

void TextureScroll::LateUpdate() {
  // The offset adds up over time, so the default rate of (1, 0) shifts the texture by its full
  // width each second, whatever the frame rate.
  uvOffset += uvAnimationRate * engine::Time::deltaTime;
  if (scrollerMat) scrollerMat->SetTextureOffset(textureName, uvOffset);
}

void TextureScroll::Describe(engine::TypeInfo<TextureScroll>& t) {
  t.inherit<engine::Behaviour>()
      .field("uvAnimationRate", &TextureScroll::uvAnimationRate)
      .field("textureName", &TextureScroll::textureName)
      .field("scrollerMat", &TextureScroll::scrollerMat)
      .field("uvOffset", &TextureScroll::uvOffset);
}

LS_COMPONENT(TextureScroll);

void FloatingText::Start() {
  // The destruction is delayed by DestroyTime, so the offset below is still applied.
  engine::Destroy(&gameObject(), DestroyTime);
  transform().setLocalPosition(transform().localPosition() + (Offset));
}

void FloatingText::Describe(engine::TypeInfo<FloatingText>& t) {
  t.inherit<engine::Behaviour>()
      .field("DestroyTime", &FloatingText::DestroyTime).range(0, 3600)
      .field("Offset", &FloatingText::Offset)
      .field("RandomizeIntensity", &FloatingText::RandomizeIntensity);
}

LS_COMPONENT(FloatingText);

void TestRotate::Start() {
  // Both references are needed, otherwise nothing moves. The pose is copied once at start and not
  // followed afterwards.
  if (!Player || !testposition) return;
  Player->transform().setPosition(testposition->position());
  Player->transform().setRotation(testposition->rotation());
}

void TestRotate::Describe(engine::TypeInfo<TestRotate>& t) {
  t.inherit<engine::Behaviour>().field("Player", &TestRotate::Player).field("testposition", &TestRotate::testposition);
}

LS_COMPONENT(TestRotate);

// ---- MenuTutorial ----

void MenuTutorial::Start() {
  // Tests that the key exists, not what it holds. Until TutorialOne stores it, FirstStep fires
  // again each time this component starts.
  if (PlayerPrefs::HasKey("Tutorial")) return;
  FirstStep.Invoke(PathOf(&gameObject()));
  engine::Debug::Log("FirstStep");
}

void MenuTutorial::TutorialOne() { PlayerPrefs::SetString("Tutorial", "Done"); }

void MenuTutorial::Describe(engine::TypeInfo<MenuTutorial>& t) {
  t.inherit<engine::Behaviour>().field("FirstStep", &MenuTutorial::FirstStep).method("TutorialOne", &MenuTutorial::TutorialOne);
}

LS_COMPONENT(MenuTutorial);

// ---- MenuWorldPicker ----

void MenuWorldPicker::Awake() {
  // The callback captures nothing, so it does not depend on this component's memory, and it looks
  // up the main camera on each call so that a camera switch is picked up. No camera, or no
  // collider within 500 units, means no object.
  engine::World::current().service<engine::UIService>().worldPicker = [](engine::Vector2 screen) -> engine::GameObject* {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(screen), hit, 500.f)) return nullptr;
    return hit.collider ? &hit.collider->gameObject() : nullptr;
  };
}

// Emptying the slot ends picking in 3D once this component is gone. The service has one slot, so
// this assumes a single picker per world.
void MenuWorldPicker::OnDestroy() { engine::World::current().service<engine::UIService>().worldPicker = nullptr; }

LS_COMPONENT(MenuWorldPicker);

LS_COMPONENT(ShowHide);
