/*
 * Two per-frame HUD helpers: one mirrors the visibility of a set of panels onto a group, the other
 * slides the crosshair arms between two distances.
 */
#include "level/hudwidgets.h"

#include <algorithm>

#include "engine/core/time.h"

void HudFollowsPanel::LateUpdate() {
  if (!group) return;
  bool show = false;
  // Null panels count as hidden, so an empty list hides the group.
  for (auto& p : panels) show = show || (p && p->activeInHierarchy());
  if (group->activeSelf() != show) group->SetActive(show);
}

void HudFollowsPanel::Describe(engine::TypeInfo<HudFollowsPanel>& t) {
  t.inherit<engine::Behaviour>().field("panels", &HudFollowsPanel::panels).field("group", &HudFollowsPanel::group);
}
LS_COMPONENT(HudFollowsPanel);

void CrosshairSpread::LateUpdate() {
  if (!animator) return;
  const float target = animator->GetCurrentAnimatorStateInfo(0).IsName("ZoomIn") ? zoomIn : zoomOut;
  // Unscaled time keeps the arms moving in slow motion. With the defaults the speed is 10 * (30 -
  // 14) = 160 pixels a second, so going from 22 to 14 takes 0.05 s.
  const float step = speed * (zoomOut - zoomIn) * float(engine::Time::unscaledDeltaTime);
  current = current < target ? std::min(target, current + step) : std::max(target, current - step);
  const engine::Vector2 dirs[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  for (size_t i = 0; i < arms.size() && i < 4; ++i)
    if (arms[i]) arms[i]->anchoredPosition = dirs[i] * current;
}

void CrosshairSpread::Describe(engine::TypeInfo<CrosshairSpread>& t) {
  t.inherit<engine::Behaviour>()
      .field("animator", &CrosshairSpread::animator)
      .field("arms", &CrosshairSpread::arms)
      .field("zoomIn", &CrosshairSpread::zoomIn).range(0, 1e4)
      .field("zoomOut", &CrosshairSpread::zoomOut).range(0, 1e4)
      .field("speed", &CrosshairSpread::speed).range(0, 1e4)
      .field("current", &CrosshairSpread::current);
}
LS_COMPONENT(CrosshairSpread);
