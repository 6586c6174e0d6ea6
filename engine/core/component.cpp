/*
 * Components hold little logic of their own: lookups and messages go to the owning game object,
 * and routines and delayed calls go to that object's world with the behaviour as the key. The
 * await_transform overloads resume nothing. Each one fills the promise's wait record and suspends,
 * leaving the record to say what the routine is waiting for.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

// Setting the current value again is a no-op, so the world hears only real changes. The flag is
// written before the world is told, and a component not yet attached to an object just keeps it.
void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  Transform::MarkChanged();
  if (gameObject_ && !destroyed_) gameObject_->world().componentEnabledChanged(this);
}

// The order matters: gameObject_ is read last, so a disabled or destroyed component answers false
// without touching it.
bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && gameObject_->activeInHierarchy(); }

void Component::SendMessage(std::string_view m, const json& a) const { gameObject_->SendMessage(m, a); }
void Component::SendMessageUpwards(std::string_view m, const json& a) const { gameObject_->SendMessageUpwards(m, a); }
void Component::BroadcastMessage(std::string_view m, const json& a) const { gameObject_->BroadcastMessage(m, a); }

void Component::Describe(TypeInfo<Component>& t) {
  t.property<bool>("enabled", [](Component& c) { return c.enabled(); }, [](Component& c, const bool& v) { c.setEnabled(v); });
}

Coroutine Behaviour::StartCoroutine(Routine r) { return gameObject().world().startRoutine(this, std::move(r)); }
void Behaviour::StopCoroutine(Coroutine c) { gameObject().world().stopRoutine(c); }
void Behaviour::StopAllCoroutines() { gameObject().world().stopRoutines(this); }
// Shares World::invoke with InvokeRepeating; -1 stands where the repeat rate would be.
void Behaviour::Invoke(std::string_view m, float delay) { gameObject().world().invoke(this, m, delay, -1); }
void Behaviour::InvokeRepeating(std::string_view m, float delay, float rate) {
  gameObject().world().invoke(this, m, delay, rate);
}
void Behaviour::CancelInvoke() { gameObject().world().cancelInvoke(this, ""); }
void Behaviour::CancelInvoke(std::string_view m) { gameObject().world().cancelInvoke(this, m); }
bool Behaviour::IsInvoking(std::string_view m) const { return gameObject().world().isInvoking(this, m); }

void StartRoutineOn(Behaviour* b, Routine&& r) { b->StartCoroutine(std::move(r)); }

// ---- routine awaits ----
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  // Assigning a fresh Wait drops whatever an earlier await left behind, such as a predicate or
  // child.
  wait = Wait{Wait::Kind::Frame};
  wait.frame = Time::frameCount;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = Wait{Wait::Kind::GameTime};
  // Stored as an absolute deadline: waiting 2.5 seconds at time 10 gives 12.5.
  wait.until = Time::time + w.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = Wait{Wait::Kind::RealTime};
  // Uses a different clock from WaitForSeconds, so the kind must be checked before until is
  // compared with anything.
  wait.until = Time::realtimeSinceStartup + w.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForFixedUpdate) {
  wait = Wait{Wait::Kind::Fixed};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = Wait{Wait::Kind::Until};
  wait.pred = std::move(w.predicate);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
  wait = Wait{Wait::Kind::While};
  wait.pred = std::move(w.predicate);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine&& r) {
  wait = Wait{Wait::Kind::Child};
  // The child passes from r to the wait record, which holds it from here on.
  wait.child = r.release();
  return {};
}

}  // namespace engine

