#pragma once
// Small components that decorate the menu: the animated cash label, the draggable 3D menu character,
// a texture scroller, a self-removing floating label, a test placer, the first-visit tutorial
// trigger, and the picker that lets pointer presses reach 3D objects with colliders.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/ui/events.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"

class CashScrub : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> target;
  void Start() override;
  void Actual();
  static void Describe(engine::TypeInfo<CashScrub>& t);
};

class CharacterPointHandler : public engine::Behaviour, public engine::PointerHandler {
 public:
  std::vector<engine::Ref<engine::GameObject>> menuPanels;
  engine::Vector3 OrignalPos{0, 0, 0};
  float Scale = 0;
  engine::Vector3 ObjectRotation{0, 0, 0};
  float RotationSpeed = 0.6f;
  float _sensitivity = 1;
  engine::Vector3 _mouseReference{0, 0, 0};
  engine::Vector3 _mouseOffset{0, 0, 0};
  engine::Vector3 _rotation{0, 0, 0};
  bool _isRotating = false;
  engine::Vector3 OriginalScale{1, 1, 1};
  engine::Vector3 OriginalPos{0, 0, 0};

  void OnPointerDown(const engine::PointerEventData&) override;
  void OnPointerUp(const engine::PointerEventData&) override;
  void LateUpdate() override;
  void ResetCharacterPos();
  static void Describe(engine::TypeInfo<CharacterPointHandler>& t);
};

class CharacterRotate : public engine::Behaviour, public engine::PointerHandler {
 public:
  float _sensitivity = 1;
  engine::Vector3 _mouseReference{0, 0, 0};
  engine::Vector3 _mouseOffset{0, 0, 0};
  engine::Vector3 _rotation{0, 0, 0};
  bool _isRotating = false;
  engine::Vector3 ObjectRotation{0, 0, 0};
  engine::Ref<engine::GameObject> Character;
  float speed = 0.6f;
  engine::Vector3 OriginalScale{1, 1, 1};
  engine::Vector3 OriginalPos{0, 0, 0};
  // Its press and release do nothing.
  static void Describe(engine::TypeInfo<CharacterRotate>& t);
};

class TextureScroll : public engine::Behaviour {
 public:
  engine::Vector2 uvAnimationRate{1, 0};
  std::string textureName = "_MainTex";
  std::shared_ptr<engine::Material> scrollerMat;
  engine::Vector2 uvOffset{0, 0};
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<TextureScroll>& t);
};

class FloatingText : public engine::Behaviour {
 public:
  float DestroyTime = 1;
  engine::Vector3 Offset{0, 0, 0};
  engine::Vector3 RandomizeIntensity{0.5f, 0, 0};
  void Start() override;
  static void Describe(engine::TypeInfo<FloatingText>& t);
};

class TestRotate : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> Player;
  engine::Ref<engine::Transform> testposition;
  void Start() override;
  static void Describe(engine::TypeInfo<TestRotate>& t);
};

class MenuTutorial : public engine::Behaviour {
 public:
  engine::EventList FirstStep;
  void Start() override;
  void TutorialOne();
  static void Describe(engine::TypeInfo<MenuTutorial>& t);
};

// Switches its own object on or off from an event list (hints, badges).
class ShowHide : public engine::Behaviour {
 public:
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }
  static void Describe(engine::TypeInfo<ShowHide>& t) {
    t.inherit<engine::Behaviour>().method("Show", &ShowHide::Show).method("Hide", &ShowHide::Hide);
  }
};

// Lets the UI's pointer events reach 3D objects: a press that hits no widget is cast from the main
// camera into the scene, and the collider it meets receives it.
class MenuWorldPicker : public engine::Behaviour {
 public:
  void Awake() override;
  void OnDestroy() override;
  static void Describe(engine::TypeInfo<MenuWorldPicker>& t) { t.inherit<engine::Behaviour>(); }
};
