/*
 * Fills in four independent scene behaviours and registers each with the engine. None calls
 * another or shares state: each does its work in its own engine callback, and Describe lists the
 * fields a scene may set.
 */
#include "level/levelprops.h"

#include "core/applicationcontroller.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components.h"
#include "engine/render/material.h"

// The delay is read once, when the object starts, so changing destroyTime later doesn't move the
// removal.
void PickupObject::Start() { engine::Destroy(&gameObject(), destroyTime); }

void PickupObject::Describe(engine::TypeInfo<PickupObject>& t) {
  t.inherit<engine::Behaviour>().field("destroyTime", &PickupObject::destroyTime).range(0, 3600);
}
LS_COMPONENT(PickupObject);

void OnEnableEvent::OnEnable() { OnEvent.Invoke("OnEvent of " + engine::PathOf(&gameObject())); }
void OnEnableEvent::OnDisable() { OnEventEnd.Invoke("OnEventEnd of " + engine::PathOf(&gameObject())); }

void OnEnableEvent::Describe(engine::TypeInfo<OnEnableEvent>& t) {
  t.inherit<engine::Behaviour>().field("OnEvent", &OnEnableEvent::OnEvent).field("OnEventEnd", &OnEnableEvent::OnEventEnd);
}
LS_COMPONENT(OnEnableEvent);

void RotateSkybox::Update() {
  if (ApplicationController::modeTypes == GameTypes::Sniper) return;
  // The angle is taken from the clock, not accumulated, so uneven frames cause no drift: at 90 s
  // _Rotation is 90.
  if (engine::RenderSettings::skybox) engine::RenderSettings::skybox->SetFloat("_Rotation", float(engine::Time::time));
}

void RotateSkybox::Describe(engine::TypeInfo<RotateSkybox>& t) { t.inherit<engine::Behaviour>(); }
LS_COMPONENT(RotateSkybox);

void MobileSpec::Start() {
  // The limit is inclusive, so a device reporting exactly 512 MB gets both flags.
  if (engine::Device::SystemMemoryMB() <= kLowMemoryMB) {
    engine::PlayerPrefs::SetString("DoNotShowAds", "True");
    engine::PlayerPrefs::SetString("RewardedAdsOnly", "True");
  }
}

void MobileSpec::Describe(engine::TypeInfo<MobileSpec>& t) { t.inherit<engine::Behaviour>(); }
LS_COMPONENT(MobileSpec);
