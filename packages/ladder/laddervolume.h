#pragma once
// Ladder volume: a trigger box in front of a ladder. While an object tagged "Player" stays inside it,
// the volume tells the climber where the ladder is by writing these fields on the first component of
// that object that has them (the first-person body has them all):
//   climbladder    (bool)    true while inside, false once it leaves (or the volume goes away)
//   ladderposition (vector)  the point of the ladder's centre line at the climber's height
//   ladderforward  (vector)  the direction facing the ladder: this object's forward
//   climbdirection (vector)  where a forward stick push climbs: this object's up
// The volume's own transform places the line: it runs through the volume's position along its up.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Collider;
}

class LadderVolume : public engine::Behaviour {
 public:
  // The climber this volume holds now, or empty.
  engine::Ref<engine::Component> climber;

  engine::Vector3 LinePoint(const engine::Vector3& p) const;  // the centre-line point level with p

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;

  static void Describe(engine::TypeInfo<LadderVolume>& t);

 private:
  void hold(engine::Collider& other);
  void release();
};
