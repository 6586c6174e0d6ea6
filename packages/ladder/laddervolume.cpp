/*
 * Tells a climbing player where the ladder is, writing to the climber by field name so that
 * neither class needs the other's header. Trigger enter and stay both run hold(), which refreshes
 * the four fields and remembers the climber; exit and disable run release(), which clears the
 * flag. FieldOf guards these writes by checking name and type.
 */
#include "packages/ladder/laddervolume.h"

#include <glm/glm.hpp>

#include "engine/core/gameobject.h"
#include "engine/physics/physics.h"

using engine::Vector3;

namespace {

// A field of a registered component with exactly the C++ type we mean to write, or none.
template <class F>
F* FieldOf(engine::Component* c, const char* name) {
  if (!c || !c->type()) return nullptr;
  const engine::FieldInfo* f = c->type()->findField(name);
  if (!f || f->isStatic) return nullptr;
  engine::Cursor cur = f->at(c->self());
  // Comparing codec addresses confirms the field's type before the cast; a field with the right
  // name but another type gives null.
  if (!cur.ptr || cur.ops != &engine::codecOf<F>()) return nullptr;
  return static_cast<F*>(cur.ptr);
}

// The first component of the object that can climb (has the four ladder fields).
engine::Component* ClimberOn(engine::GameObject& go) {
  for (auto& c : go.components()) {
    if (c->destroyed()) continue;
    // All four must be present, which is why hold() can dereference its lookups without testing
    // them again.
    if (FieldOf<bool>(c.get(), "climbladder") && FieldOf<Vector3>(c.get(), "ladderposition") &&
        FieldOf<Vector3>(c.get(), "ladderforward") && FieldOf<Vector3>(c.get(), "climbdirection"))
      return c.get();
  }
  return nullptr;
}

}  // namespace

Vector3 LadderVolume::LinePoint(const Vector3& p) const {
  Vector3 o = transform().position();
  Vector3 up = glm::normalize(transform().up());
  // Projects p onto the line. The axis must have unit length or the distance would be scaled: with
  // o at the origin and up (0,1,0), p (1,2,3) gives (0,2,0).
  return o + up * glm::dot(p - o, up);
}

void LadderVolume::hold(engine::Collider& other) {
  if (!isActiveAndEnabled()) return;
  engine::GameObject& go = other.gameObject();
  if (!go.CompareTag("Player")) return;
  engine::Component* c = ClimberOn(go);
  if (!c) return;
  climber = c;
  *FieldOf<bool>(c, "climbladder") = true;
  *FieldOf<Vector3>(c, "ladderposition") = LinePoint(go.transform().position());
  *FieldOf<Vector3>(c, "ladderforward") = transform().forward();
  *FieldOf<Vector3>(c, "climbdirection") = glm::normalize(transform().up());
}

void LadderVolume::release() {
  // The climber may have been destroyed since hold(), so both the reference and the field are
  // tested.
  if (engine::Component* c = climber.get())
    if (bool* f = FieldOf<bool>(c, "climbladder")) *f = false;
  climber = nullptr;
}

void LadderVolume::OnTriggerEnter(engine::Collider& other) { hold(other); }
void LadderVolume::OnTriggerStay(engine::Collider& other) { hold(other); }

void LadderVolume::OnTriggerExit(engine::Collider& other) {
  // Another object leaving the trigger must not release the climber still held.
  if (climber && &climber->gameObject() == &other.gameObject()) release();
}

// hold() does nothing on a disabled volume, so the flag has to be cleared here.
void LadderVolume::OnDisable() { release(); }

void LadderVolume::Describe(engine::TypeInfo<LadderVolume>& t) {
  t.inherit<engine::Behaviour>().field("climber", &LadderVolume::climber);
}

LS_COMPONENT(LadderVolume);
