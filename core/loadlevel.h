#pragma once
// The boot scene's hand-over: shows the banners, waits 4 s, then loads the menu.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"

class LoadLevel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> loading;  // boot-screen label; only displayed

  void Start() override;
  void Load();

  static void Describe(engine::TypeInfo<LoadLevel>& t);
};
