/*
 * Joins the weapon rig to the player's eye once, on Awake. It moves the rig under the eye and puts
 * the whole rig on the weapon layer. It then takes that layer from the main camera, makes a weapon
 * camera when none is set, and hands that camera to the weapon controllers, punches and
 * flamethrowers in the rig. With no eye, Awake changes nothing.
 */
#include "level/range/weapon_view.h"

#include "engine/core/gameobject.h"
#include "engine/core/world.h"
#include "player/flamethrower.h"
#include "player/punchhit.h"
#include "player/weaponcontroller.h"

void WeaponViewRig::SetLayerRecursively(engine::GameObject& go, int layer) {
  go.layer = layer;
  for (engine::Transform* c : go.transform().children()) SetLayerRecursively(c->gameObject(), layer);
}

void WeaponViewRig::Awake() {
  engine::Transform* e = eye.get();
  if (!e) return;
  engine::GameObject& eyeObject = e->gameObject();
  // The aim zoom talks to Camera::main(), which looks for this tag.
  if (eyeObject.tag.empty() || eyeObject.tag == "Untagged") eyeObject.tag = "MainCamera";
  transform().SetParent(e, false);
  SetLayerRecursively(gameObject(), weaponLayer);

  engine::Camera* main = eyeObject.GetComponent<engine::Camera>();
  // Clears one bit and leaves the other layers alone: with weaponLayer 10 that is bit 1024.
  // Without this the main camera would draw the weapons as well.
  if (main) main->cullingMask &= ~(1 << weaponLayer);
  if (!weaponCamera) {
    engine::GameObject* camObject = engine::World::current().CreateGameObject("WeaponCamera", e);
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->depth = (main ? main->depth : 0) + 1;
    // Keeps the world's picture and clears only its depth, so walls already drawn cannot hide the
    // weapon.
    cam->clearFlags = engine::CameraClearFlags::Depth;
    cam->cullingMask = 1 << weaponLayer;
    cam->fieldOfView = weaponFieldOfView;
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 10;
    weaponCamera = cam;
  }
  // The weapons zoom their camera with the aim; their assets keep a copy of the link.
  for (WeaponController* wc : gameObject().GetComponentsInChildren<WeaponController>(true)) {
    wc->weaponcamera = weaponCamera;
    if (wc->weapon) wc->weapon->weaponcamera = weaponCamera;
  }
  for (PunchHit* p : gameObject().GetComponentsInChildren<PunchHit>(true)) p->weaponcamera = weaponCamera;
  for (flamethrower* f : gameObject().GetComponentsInChildren<flamethrower>(true)) f->weaponcamera = weaponCamera;
}

void WeaponViewRig::Describe(engine::TypeInfo<WeaponViewRig>& t) {
  t.inherit<engine::Behaviour>()
      .field("eye", &WeaponViewRig::eye)
      .field("weaponLayer", &WeaponViewRig::weaponLayer).range(0, 31)
      .field("weaponFieldOfView", &WeaponViewRig::weaponFieldOfView).range(1, 179)
      .field("weaponCamera", &WeaponViewRig::weaponCamera);
}

LS_COMPONENT(WeaponViewRig);
