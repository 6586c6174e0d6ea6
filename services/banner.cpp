/*
 * Delays the medium rectangle after a panel opens and hides it at once when the panel closes.
 * OnEnable starts a routine that waits, rechecks the panel's state and only then asks the ad
 * controller, which is looked up at the moment of use and may be absent.
 */
#include "services/banner.h"

#include "engine/core/gameobject.h"
#include "services/adscontroller.h"

namespace {
void HideLarge() {
  if (AdsController* ads = AdsController::Instance()) ads->HideLargeBanner();
}
}  // namespace

void Banner::OnEnable() {
  ++opened_;
  StartCoroutine(showLater());
}

engine::Routine Banner::showLater() {
  const int opening = opened_;
  engine::Ref<Banner> self(this);
  // The wait may outlive this object, so `self` is tested before any member is read.
  co_await engine::WaitForSeconds{0.2f};
  // The panel may have closed (and opened again) meanwhile: only this opening's show counts.
  if (!self || opening != opened_ || !isActiveAndEnabled()) co_return;
  if (AdsController* ads = AdsController::Instance()) ads->ShowLargeBanner();
}

void Banner::OnDisable() {
  // Closing bumps the counter too: a routine that captured 1 finds 2 after a close and 3 after a
  // reopening, and gives up either way.
  ++opened_;
  HideLarge();
}

void Banner::Describe(engine::TypeInfo<Banner>& t) { t.inherit<engine::Behaviour>(); }

void GameBanner::OnEnable() {
  isBannerShow = true;
  StartCoroutine(showLater());
}

engine::Routine GameBanner::showLater() {
  engine::Ref<GameBanner> self(this);
  co_await engine::WaitForSecondsRealtime{1.f};
  if (!self) co_return;
  AdsController* ads = AdsController::Instance();
  if (!ads) co_return;
  if (isBannerShow) ads->ShowLargeBanner();
  else ads->HideLargeBanner();
}

void GameBanner::OnDisable() {
  isBannerShow = false;
  HideLarge();
}

void GameBanner::Describe(engine::TypeInfo<GameBanner>& t) {
  t.inherit<engine::Behaviour>().field("isBannerShow", &GameBanner::isBannerShow);
}

LS_COMPONENT(Banner);
LS_COMPONENT(GameBanner);
