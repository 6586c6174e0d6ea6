/*
 * Runs the handlers of a UI event, which come in two kinds. Wired calls are plain data, an object,
 * a component name and a method name, looked up afresh on each invoke; code listeners are
 * functions kept under an id. An exception derived from std::exception is logged and does not stop
 * the handlers after it.
 */
#include "engine/ui/events.h"

#include "engine/util/debug.h"

namespace engine {

void EventCall::Describe(TypeInfo<EventCall>& t) {
  t.field("target", &EventCall::target)
      .field("component", &EventCall::component)
      .field("method", &EventCall::method)
      .field("argument", &EventCall::argument);
}

void EventList::Describe(TypeInfo<EventList>& t) { t.field("calls", &EventList::calls); }

// The id comes from a counter instead of the list position, so it stays valid when other listeners
// are removed.
int EventList::add(std::function<void(const json*)> f) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(f)});
  return id;
}

void EventList::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// The owner text only labels log messages; value may be null and is passed on as it is.
void EventList::invoke(const json* value, const std::string& owner) const {
  std::string where = owner.empty() ? "" : " (" + owner + ")";
  // Wired calls first, then code listeners, as the editor's engine does. A broken call is reported
  // and skipped; the others still run.
  for (size_t i = 0; i < calls.size(); ++i) {
    const EventCall& c = calls[i];
    std::string what = c.component + "." + c.method;
    GameObject* go = c.target.get();
    if (!go) {
      Debug::LogError("UI event call " + std::to_string(i) + where + ": target object of " + what +
                      " is missing");
      continue;
    }
    // Built before the call, so the error message below need not touch the object after the method
    // has run.
    std::string path = PathOf(go);
    Component* comp = go->GetComponent(c.component);
    if (!comp) {
      Debug::LogError("UI event call " + std::to_string(i) + where + ": " + path + " has no component " +
                      c.component + " (method " + c.method + ")");
      continue;
    }
    const MethodInfo* m = comp->type() ? comp->type()->findMethod(c.method) : nullptr;
    if (!m) {
      Debug::LogError("UI event call " + std::to_string(i) + where + ": " + c.component + " on " + path +
                      " has no method " + c.method);
      continue;
    }
    // A wired argument wins over the event's value. If the event sends 0.7, a call wired with 5
    // gets 5, one without an argument gets 0.7, and a method without parameters gets null.
    const json* arg = !c.argument.value.is_null() ? &c.argument.value : (m->arity > 0 ? value : nullptr);
    try {
      m->invoke(comp->self(), arg);
    } catch (const std::exception& e) {
      Debug::LogError("UI event call " + std::to_string(i) + where + ": " + what + " on " + path + ": " + e.what());
    }
  }
  // A listener may remove listeners: run over a copy.
  auto copy = listeners_;
  // Because of the copy, a listener removed by an earlier one still runs this time, and one added
  // now waits for the next invoke.
  for (auto& l : copy) {
    try {
      l.f(value);
    } catch (const std::exception& e) {
      Debug::LogError("UI event listener" + where + ": " + e.what());
    }
  }
}

}  // namespace engine

using engine::EventCall;
using engine::EventList;
LS_RECORD(EventCall);
LS_RECORD(EventList);
