/*
 * Builds an AnimatorController from its JSON asset, resolving names to indices and rejecting bad
 * content with the JSON place where it was found. Load fetches the JSON and calls FromJson, which
 * reads the parameters first, because states and transition conditions refer to them by index.
 * ParseLayer then reads a layer's states before its transitions, so a transition may name a state
 * declared anywhere in the layer. Errors are thrown as ContentError, gaining the place on the way
 * out and the file path in Load. The Describe functions at the end list fields for the type
 * system, separately from this parsing.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>
#include <set>

#include "engine/anim/state_machine_behaviour.h"

namespace engine {

namespace {

// Initializing this constant runs the lambda, so the enum names are registered during static
// initialization without an explicit call.
const bool kEnums = [] {
  RegisterEnum<AnimatorControllerParameterType>({{"Float", AnimatorControllerParameterType::Float},
                                                 {"Int", AnimatorControllerParameterType::Int},
                                                 {"Bool", AnimatorControllerParameterType::Bool},
                                                 {"Trigger", AnimatorControllerParameterType::Trigger}});
  RegisterEnum<AnimatorConditionMode>({{"If", AnimatorConditionMode::If},
                                       {"IfNot", AnimatorConditionMode::IfNot},
                                       {"Greater", AnimatorConditionMode::Greater},
                                       {"Less", AnimatorConditionMode::Less},
                                       {"Equals", AnimatorConditionMode::Equals},
                                       {"NotEqual", AnimatorConditionMode::NotEqual}});
  return true;
}();

// A failure at a JSON place; the loader puts the file in front.
[[noreturn]] void Fail(const std::string& at, const std::string& what) { throw ContentError(at + ": " + what); }

// Refusing unknown keys turns a misspelling into an error instead of a silently used default. It
// also proves that j is an object, which the find calls made after it by the parsers rely on.
void CheckKeys(const json& j, const std::string& at, std::initializer_list<const char*> allowed) {
  if (!j.is_object()) Fail(at, "expected an object, got " + j.dump());
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : allowed) ok |= it.key() == k;
    if (!ok) {
      std::string list;
      for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
      Fail(at + "/" + it.key(), "unknown key \"" + it.key() + "\" (expected one of " + list + ")");
    }
  }
}

// A default stands in for an absent key alone: a key present with null fails the string check, and
// a present empty string is returned as it is. Callers that need text therefore test for empty
// themselves.
std::string GetString(const json& j, const char* key, const std::string& at, bool required, std::string def = {}) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) Fail(at, std::string("missing \"") + key + "\"");
    return def;
  }
  if (!it->is_string()) Fail(at + "/" + key, "expected a string, got " + it->dump());
  return it->get<std::string>();
}

float GetFloat(const json& j, const char* key, const std::string& at, float def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_number()) Fail(at + "/" + key, "expected a number, got " + it->dump());
  float v = it->get<float>();
  // JSON numbers are held as double, so a value such as 1e39 parses but becomes infinite as a
  // float; it is stopped here.
  if (!std::isfinite(v)) Fail(at + "/" + key, "expected a finite number");
  return v;
}

bool GetBool(const json& j, const char* key, const std::string& at, bool def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_boolean()) Fail(at + "/" + key, "expected true or false, got " + it->dump());
  return it->get<bool>();
}

template <class E>
E GetEnum(const json& j, const char* key, const std::string& at, bool required, E def) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) Fail(at, std::string("missing \"") + key + "\"");
    return def;
  }
  E v{};
  try {
    // The codec is handed the bare value and cannot know its place in the document, so the catch
    // below puts the path and key in front of its message.
    codecOf<E>().fromJson(&v, *it, nullptr);
  } catch (const ContentError& e) {
    throw ContentError(at + "/" + key + e.what());
  }
  return v;
}

// The type is read before the default because it decides which JSON kind is accepted and which of
// the default fields is filled. Without a "default" key those fields keep their initial values.
AnimatorControllerParameter ParseParameter(const json& j, const std::string& at) {
  CheckKeys(j, at, {"name", "type", "default"});
  AnimatorControllerParameter p;
  p.name = GetString(j, "name", at, true);
  if (p.name.empty()) Fail(at + "/name", "a parameter needs a name");
  p.type = GetEnum(j, "type", at, true, AnimatorControllerParameterType::Float);
  p.nameHash = AnimatorHash(p.name);
  auto d = j.find("default");
  if (d != j.end()) {
    std::string dat = at + "/default";
    switch (p.type) {
      case AnimatorControllerParameterType::Float:
        if (!d->is_number()) Fail(dat, "expected a number for a Float parameter, got " + d->dump());
        p.defaultFloat = d->get<float>();
        break;
      case AnimatorControllerParameterType::Int:
        // The JSON library stores 3 as an integer and 3.0 as floating point, so 3.0 is refused for
        // an Int parameter.
        if (!d->is_number_integer()) Fail(dat, "expected an integer for an Int parameter, got " + d->dump());
        p.defaultInt = d->get<int>();
        break;
      case AnimatorControllerParameterType::Bool:
      // A Trigger shares the Bool default, so a controller can start with a trigger already set.
      case AnimatorControllerParameterType::Trigger:
        if (!d->is_boolean()) Fail(dat, "expected true or false, got " + d->dump());
        p.defaultBool = d->get<bool>();
        break;
    }
  }
  return p;
}

// Needs the layer's name for the full path hash. The speed parameter is kept as text here;
// ParseLayer, which has the controller, resolves it to an index.
AnimatorState ParseState(const json& j, const std::string& at, const std::string& layerName) {
  CheckKeys(j, at, {"name", "tag", "length", "speed", "speedParameter", "loop", "hooks", "events", "motion"});
  AnimatorState s;
  s.name = GetString(j, "name", at, true);
  if (s.name.empty()) Fail(at + "/name", "a state needs a name");
  s.tag = GetString(j, "tag", at, false);
  s.length = GetFloat(j, "length", at, 1.f);
  // Normalized time counts passes through the state, so a pass needs a positive duration.
  if (!(s.length > 0)) Fail(at + "/length", "a state's length must be above 0 seconds");
  s.speed = GetFloat(j, "speed", at, 1.f);
  s.speedParameter = GetString(j, "speedParameter", at, false);
  s.loop = GetBool(j, "loop", at, false);
  // The clip is fetched while parsing, so a bad reference fails with the state's place. An absent
  // or empty "motion" leaves the state without a clip.
  if (std::string motion = GetString(j, "motion", at, false); !motion.empty()) {
    try {
      s.motion = Assets::Get<AnimationClip>(motion);
    } catch (const ContentError& e) {
      Fail(at + "/motion", e.what());
    }
  }
  s.nameHash = AnimatorHash(s.name);
  // State Run in layer "Base Layer" hashes "Base Layer.Run" here and "Run" above;
  // AnimatorStateInfo::IsName accepts either form.
  s.fullPathHash = AnimatorHash(layerName + "." + s.name);
  s.tagHash = AnimatorHash(s.tag);
  if (auto h = j.find("hooks"); h != j.end()) {
    if (!h->is_array()) Fail(at + "/hooks", "expected an array of hook type names");
    for (size_t i = 0; i < h->size(); ++i) {
      std::string hat = at + "/hooks/" + std::to_string(i);
      const json& e = (*h)[i];
      AnimatorStateHook hook;
      if (e.is_string()) {
        hook.type = e.get<std::string>();
      } else if (e.is_object()) {
        hook.type = GetString(e, "type", hat, true);
        // The remaining keys are the hook's own fields, which is why no CheckKeys call is made on
        // this object. "type" is removed from the copy so that the hook isn't given a field it
        // doesn't declare.
        hook.fields = e;
        hook.fields.erase("type");
      } else {
        Fail(hat, "expected a hook type name or {\"type\": ..., fields}, got " + e.dump());
      }
      if (!StateBehaviourRegistry::Find(hook.type)) Fail(hat, "unknown state hook type \"" + hook.type + "\"");
      try {
        // The created hook is discarded at once; the call is made for its errors. Each Animator
        // holds hook instances of its own, so what the controller keeps is the type name and the
        // fields.
        StateBehaviourRegistry::Create(hook.type, hook.fields);  // checks the field values now
      } catch (const ContentError& err) {
        throw ContentError(hat + err.what());
      }
      s.hooks.push_back(std::move(hook));
    }
  }
  if (auto ev = j.find("events"); ev != j.end()) {
    if (!ev->is_array()) Fail(at + "/events", "expected an array of events");
    for (size_t i = 0; i < ev->size(); ++i) {
      std::string eat = at + "/events/" + std::to_string(i);
      const json& e = (*ev)[i];
      CheckKeys(e, eat, {"time", "function", "arg"});
      AnimatorStateEvent out;
      // Checked separately because GetFloat would quietly turn a missing time into 0, a valid
      // event time at the start of the pass.
      if (!e.contains("time")) Fail(eat, "missing \"time\"");
      out.time = GetFloat(e, "time", eat, 0);
      if (out.time < 0 || out.time > 1) Fail(eat + "/time", "an event time is a normalized time from 0 to 1");
      out.functionName = GetString(e, "function", eat, true);
      if (out.functionName.empty()) Fail(eat + "/function", "an event needs a function name");
      // The argument is taken over as it stands, whatever its JSON type.
      if (auto a = e.find("arg"); a != e.end()) out.arg = *a;
      s.events.push_back(std::move(out));
    }
  }
  return s;
}

// With topLevel set, j is the whole document, whose keys FromJson has already checked against a
// different list. That list has no "weight", so a single-layer file gets weight 1, and its "name"
// names both the controller and the layer.
void ParseLayer(AnimatorController& c, AnimatorControllerLayer& layer, const json& j, const std::string& at,
                bool topLevel) {
  if (!topLevel) CheckKeys(j, at, {"name", "defaultState", "ikPass", "weight", "states", "transitions"});
  // Must be set before the states are parsed, since their full path hashes and FindState's
  // "Layer.State" form use it.
  layer.name = GetString(j, "name", at, false, "Base Layer");
  layer.ikPass = GetBool(j, "ikPass", at, false);
  layer.defaultWeight = GetFloat(j, "weight", at, 1.f);
  auto st = j.find("states");
  // The refusal of an empty array also protects states.front(), used below for the default state.
  if (st == j.end() || !st->is_array() || st->empty()) Fail(at + "/states", "a layer needs at least one state");
  std::set<std::string> names;
  for (size_t i = 0; i < st->size(); ++i) {
    std::string sat = at + "/states/" + std::to_string(i);
    AnimatorState s = ParseState((*st)[i], sat, layer.name);
    // State names must be unique in a layer because FindState returns the first match, which would
    // leave a second one unreachable by name.
    if (!names.insert(s.name).second) Fail(sat + "/name", "a second state named \"" + s.name + "\"");
    if (!s.speedParameter.empty()) {
      // The index is stable because the parameter list is complete before any layer is parsed.
      s.speedParameterIndex = c.FindParameter(s.speedParameter);
      if (s.speedParameterIndex < 0 ||
          c.parameters[size_t(s.speedParameterIndex)].type != AnimatorControllerParameterType::Float)
        Fail(sat + "/speedParameter", "no Float parameter named \"" + s.speedParameter + "\"");
    }
    layer.states.push_back(std::move(s));
  }
  // Without "defaultState" the first state in the file is the default, so reordering the states
  // can change where such a layer starts.
  std::string def = GetString(j, "defaultState", at, false, layer.states.front().name);
  layer.defaultState = layer.FindState(def);
  if (layer.defaultState < 0) Fail(at + "/defaultState", "no state named \"" + def + "\"");

  auto tr = j.find("transitions");
  if (tr == j.end()) return;
  if (!tr->is_array()) Fail(at + "/transitions", "expected an array of transitions");
  for (size_t i = 0; i < tr->size(); ++i) {
    std::string tat = at + "/transitions/" + std::to_string(i);
    const json& t = (*tr)[i];
    CheckKeys(t, tat, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"});
    AnimatorStateTransition out;
    std::string from = GetString(t, "from", tat, true);
    std::string to = GetString(t, "to", tat, true);
    // -1 means Any State here but is also FindState's result for a miss, so the check below
    // compares the text as well. A state that is itself called Any can be given as a source by its
    // full path, "Layer.Any".
    out.from = from == "Any" ? -1 : layer.FindState(from);
    if (from != "Any" && out.from < 0) Fail(tat + "/from", "no state named \"" + from + "\" (or \"Any\")");
    out.to = layer.FindState(to);
    if (out.to < 0) Fail(tat + "/to", "no state named \"" + to + "\"");
    // Giving an exit time implies using it: "exitTime": 0.9 alone turns hasExitTime on, while an
    // explicit "hasExitTime": false wins. With hasExitTime true and no time, the exit time is 1,
    // the end of the first pass.
    out.hasExitTime = GetBool(t, "hasExitTime", tat, t.contains("exitTime"));
    out.exitTime = GetFloat(t, "exitTime", tat, 1.f);
    if (out.exitTime < 0) Fail(tat + "/exitTime", "an exit time cannot be negative");
    out.duration = GetFloat(t, "duration", tat, 0.f);
    if (out.duration < 0) Fail(tat + "/duration", "a duration cannot be negative");
    out.offset = GetFloat(t, "offset", tat, 0.f);
    out.canTransitionToSelf = GetBool(t, "canTransitionToSelf", tat, true);
    if (auto cs = t.find("conditions"); cs != t.end()) {
      if (!cs->is_array()) Fail(tat + "/conditions", "expected an array of conditions");
      for (size_t k = 0; k < cs->size(); ++k) {
        std::string cat = tat + "/conditions/" + std::to_string(k);
        const json& cj = (*cs)[k];
        CheckKeys(cj, cat, {"param", "mode", "threshold"});
        AnimatorCondition cond;
        cond.parameter = GetString(cj, "param", cat, true);
        cond.parameterIndex = c.FindParameter(cond.parameter);
        if (cond.parameterIndex < 0) Fail(cat + "/param", "no parameter named \"" + cond.parameter + "\"");
        auto type = c.parameters[size_t(cond.parameterIndex)].type;
        bool flag = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
        // The default mode follows the parameter type, so {"param": "Speed"} on a Float means
        // Greater with threshold 0, and on a Bool it means If.
        cond.mode = GetEnum(cj, "mode", cat, false, flag ? AnimatorConditionMode::If : AnimatorConditionMode::Greater);
        cond.threshold = GetFloat(cj, "threshold", cat, 0.f);
        bool flagMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        // Both sides must agree: a flag parameter needs a flag mode and a number needs a
        // comparison. The next check narrows Float further, as exact equality is unreliable for
        // values that change in fractions.
        if (flag != flagMode)
          Fail(cat + "/mode", flag ? "a Bool or Trigger parameter takes If or IfNot"
                                   : "a Float or Int parameter takes Greater, Less, Equals or NotEqual");
        if (type == AnimatorControllerParameterType::Float &&
            (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
          Fail(cat + "/mode", "a Float parameter takes Greater or Less");
        out.conditions.push_back(std::move(cond));
      }
    }
    // An empty condition list is therefore valid just when an exit time holds the transition back.
    if (out.conditions.empty() && !out.hasExitTime)
      Fail(tat, "a transition needs a condition or an exit time (it would fire at once, every frame)");
    // File order is kept because the animator fires the first transition that qualifies.
    layer.transitions.push_back(std::move(out));
  }
}

}  // namespace

int AnimatorHash(std::string_view name) {
  // FNV-1a: stable across runs and builds, so ids can be kept in statics and files.
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps non-ASCII names from hashing differently on platforms where
  // char is signed.
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  // Hashes with the top bit set come out negative: "a" gives 0xE40C292C, which is -468965076 as an
  // int. A negative id is thus ordinary and not a sign of failure.
  return int(h);
}

// Plain names are tried first, so a state whose own name looks like a full path wins over the
// prefix reading. Returns -1 when neither matches.
int AnimatorControllerLayer::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return int(i);
  // The size test guarantees a character after the dot and keeps the index in range. For layer
  // "Base Layer" and "Base Layer.Run", 14 > 11 and the dot is at index 10, so the search repeats
  // with "Run". Each repeat is shorter, so it ends.
  if (n.size() > name.size() + 1 && n.substr(0, name.size()) == name && n[name.size()] == '.')
    return FindState(n.substr(name.size() + 1));
  return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return int(i);
  return -1;
}

// Serves lookups by id, such as those made with Animator::StringToHash, since parameters store the
// same AnimatorHash of their name.
int AnimatorController::FindParameterByHash(int hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == hash) return int(i);
  return -1;
}

// Accepts two shapes: a "layers" array, or a single layer written directly at the top level.
// Failure throws, and the partly built controller is released with its shared_ptr.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& name) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  bool layered = j.is_object() && j.contains("layers");
  if (layered) CheckKeys(j, "", {"name", "parameters", "layers"});
  else CheckKeys(j, "", {"name", "parameters", "defaultState", "states", "transitions", "ikPass"});
  // Replaces the name passed in, which Load takes from the file name. A value that is not a string
  // is passed over here, though in the single-layer shape ParseLayer then rejects it.
  if (auto n = j.find("name"); n != j.end() && n->is_string()) c->name = n->get<std::string>();
  if (auto ps = j.find("parameters"); ps != j.end()) {
    if (!ps->is_array()) Fail("/parameters", "expected an array of parameters");
    for (size_t i = 0; i < ps->size(); ++i) {
      std::string at = "/parameters/" + std::to_string(i);
      AnimatorControllerParameter p = ParseParameter((*ps)[i], at);
      if (c->FindParameter(p.name) >= 0) Fail(at + "/name", "a second parameter named \"" + p.name + "\"");
      c->parameters.push_back(std::move(p));
    }
  }
  if (layered) {
    const json& ls = j["layers"];
    if (!ls.is_array() || ls.empty()) Fail("/layers", "expected an array of at least one layer");
    for (size_t i = 0; i < ls.size(); ++i) {
      AnimatorControllerLayer layer;
      ParseLayer(*c, layer, ls[i], "/layers/" + std::to_string(i), false);
      // Compared after parsing because a missing name becomes "Base Layer": two unnamed layers
      // clash here.
      for (auto& other : c->layers)
        if (other.name == layer.name) Fail("/layers/" + std::to_string(i) + "/name", "a second layer named \"" + layer.name + "\"");
      c->layers.push_back(std::move(layer));
    }
  } else {
    AnimatorControllerLayer layer;
    // The empty place makes error paths start at the root, as in "/states/0/name".
    ParseLayer(*c, layer, j, "", true);
    c->layers.push_back(std::move(layer));
  }
  return c;
}

std::shared_ptr<AnimatorController> AssetLoader<AnimatorController>::Load(const std::filesystem::path& file,
                                                                       const std::string& ref) {
  const json& j = Assets::Json(ref);
  // Reading the JSON stays outside the try, so the file path is added to errors from FromJson and
  // not to those from Assets::Json.
  try {
    return AnimatorController::FromJson(j, file.stem().string());
  } catch (const ContentError& e) {
    throw ContentError(file.string() + ": " + e.what());
  }
}

// These field names differ from the asset's, which has one "default" key whose meaning depends on
// the type.
void AnimatorControllerParameter::Describe(TypeInfo<AnimatorControllerParameter>& t) {
  t.field("name", &AnimatorControllerParameter::name)
      .field("type", &AnimatorControllerParameter::type)
      .field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
      .field("defaultInt", &AnimatorControllerParameter::defaultInt)
      .field("defaultBool", &AnimatorControllerParameter::defaultBool);
}
void AnimatorCondition::Describe(TypeInfo<AnimatorCondition>& t) {
  t.field("param", &AnimatorCondition::parameter)
      .field("mode", &AnimatorCondition::mode)
      .field("threshold", &AnimatorCondition::threshold);
}
// The bounds here belong to the described fields; ParseState applies its own checks when reading
// an asset.
void AnimatorState::Describe(TypeInfo<AnimatorState>& t) {
  t.field("name", &AnimatorState::name)
      .field("tag", &AnimatorState::tag)
      .field("length", &AnimatorState::length).above(0, 1e5)
      .field("speed", &AnimatorState::speed).range(-100, 100)
      .field("loop", &AnimatorState::loop);
}
// "from" and "to" are state indices here, with -1 in "from" for Any State, whereas the asset file
// gives names.
void AnimatorStateTransition::Describe(TypeInfo<AnimatorStateTransition>& t) {
  t.field("from", &AnimatorStateTransition::from)
      .field("to", &AnimatorStateTransition::to)
      .field("conditions", &AnimatorStateTransition::conditions)
      .field("hasExitTime", &AnimatorStateTransition::hasExitTime)
      .field("exitTime", &AnimatorStateTransition::exitTime).range(0, 1e4)
      .field("duration", &AnimatorStateTransition::duration).range(0, 1e4);
}
void AnimatorControllerLayer::Describe(TypeInfo<AnimatorControllerLayer>& t) {
  t.field("name", &AnimatorControllerLayer::name)
      .field("defaultState", &AnimatorControllerLayer::defaultState)
      .field("ikPass", &AnimatorControllerLayer::ikPass)
      .field("states", &AnimatorControllerLayer::states)
      .field("transitions", &AnimatorControllerLayer::transitions);
}
void AnimatorController::Describe(TypeInfo<AnimatorController>& t) {
  t.field("name", &AnimatorController::name)
      .field("parameters", &AnimatorController::parameters)
      .field("layers", &AnimatorController::layers);
}

LS_RECORD(AnimatorController);

}  // namespace engine
