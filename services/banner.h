#pragma once
// Panels that show the medium-rectangle ad while they are open.
//  - Banner (menu panels): 0.2 s of game time after the panel opens, asks for the medium rectangle;
//    closing the panel hides it.
//  - GameBanner (level panels such as the pause panel, which stop game time): 1 s of real time
//    after the panel opens, shows the medium rectangle if the panel is still open, else hides it;
//    closing the panel hides it.
// Both go through the ad controller, so "DoNotShowAds" and a missing controller are respected.
#include "engine/core/component.h"
#include "engine/core/routine.h"

class Banner : public engine::Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeInfo<Banner>& t);

 private:
  engine::Routine showLater();
  int opened_ = 0;  // counts openings, so a show left over from an earlier opening is dropped
};

class GameBanner : public engine::Behaviour {
 public:
  bool isBannerShow = false;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeInfo<GameBanner>& t);

 private:
  engine::Routine showLater();
};
