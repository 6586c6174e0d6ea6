#pragma once
// Off-screen indicators: an arrow at the edge of the screen pointing towards each object whose
// enabled OffScreenIndicator is out of the main camera's view (behind it included). The level
// switches an indicator by enabling or disabling the component; it also goes out on the
// "HideIndicator" message (a soldier's death). The arrows are UI polygons on a canvas the service
// makes on first use ("OffScreenIndicators", drawn over the HUD), placed after the camera rig has
// moved the camera each frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {
class UIPolygon;
class Camera;
}  // namespace engine

class OffScreenIndicator : public engine::Behaviour {
 public:
  engine::Color color{0.8235f, 0.2235f, 0.1804f, 0.9f};  // the enemy red of the palette
  float size = 56;             // arrow length in reference pixels
  float margin = 0.04f;        // from the screen edge, in screen heights
  float heightOffset = 1.2f;   // the point above the object's origin it points at

  // ---- run-time state (console, tests) ----
  bool showing = false;          // the arrow is up this frame
  engine::Vector2 viewportPos{0, 0};  // where the arrow sits (0..1 of the screen)
  float angle = 0;               // the arrow's direction, degrees counter-clockwise from screen right

  void HideIndicator() { setEnabled(false); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(engine::TypeInfo<OffScreenIndicator>& t);

  engine::Ref<engine::UIPolygon> arrow;  // owned by the service's canvas
};

class IndicatorService : public engine::Service {
 public:
  // Where an arrow goes for a target at viewport point `v` (z: depth in front of the camera) on a
  // screen of `aspect`: false when the point is on screen; otherwise the edge position and the
  // direction in degrees.
  static bool Place(const engine::Vector3& v, float aspect, float margin, engine::Vector2& at, float& angleDeg);

  void add(OffScreenIndicator* i);
  void remove(OffScreenIndicator* i);
  void lateFrame(float dt) override;
  int order() const override { return 900; }  // after the camera rig, before drawing

 private:
  engine::GameObject* canvas();
  std::vector<engine::Ref<OffScreenIndicator>> indicators_;
  engine::Ref<engine::GameObject> canvas_;
};
