/*
 * Runs one state machine per controller layer and poses bones from the result. Setters store
 * parameter values, and Play or CrossFade leave a request in the layer; both are acted on when
 * Advance steps the layers, which moves state time, fires events and hooks and then looks for a
 * transition. Clip poses, the OnAnimatorIK message and the head look-at follow in that order.
 * Parameter and state calls go through ensureBound first, so a newly assigned controller is picked
 * up lazily. Hooks and event receivers may rebind in mid-step; generation_ changes then, and the
 * stepping code stops when it notices.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_service.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/util/mathf.h"

namespace engine {

namespace {
const bool kEnums = [] {
  RegisterEnum<AnimatorUpdateMode>({{"Normal", AnimatorUpdateMode::Normal},
                                    {"AnimatePhysics", AnimatorUpdateMode::AnimatePhysics},
                                    {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
  return true;
}();

// AnimatorStateInfo::name() returns a reference, so the answer for "no state" needs an object that
// outlives the call.
const std::string kEmpty;

// Bool and Trigger values both live in ParamValue::b, which is what lets callers with flagOk
// address one as the other.
bool IsFlag(AnimatorControllerParameterType t) {
  return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
}

const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Loops a time range may cross before we stop looking for events (a stalled frame on a tiny state).
constexpr int kMaxLoopsPerStep = 64;
}  // namespace

const std::string& AnimatorStateInfo::name() const { return state ? state->name : kEmpty; }

// Several rig names are not the enum's own: Chest is Spine1, UpperChest is Spine2, LeftUpperArm is
// LeftArm and LeftLowerLeg is LeftLeg. A value outside the switch gives an empty string.
const char* MixamoBoneName(HumanBodyBones b) {
  switch (b) {
    case HumanBodyBones::Hips: return "mixamorig:Hips";
    case HumanBodyBones::LeftUpperLeg: return "mixamorig:LeftUpLeg";
    case HumanBodyBones::RightUpperLeg: return "mixamorig:RightUpLeg";
    case HumanBodyBones::LeftLowerLeg: return "mixamorig:LeftLeg";
    case HumanBodyBones::RightLowerLeg: return "mixamorig:RightLeg";
    case HumanBodyBones::LeftFoot: return "mixamorig:LeftFoot";
    case HumanBodyBones::RightFoot: return "mixamorig:RightFoot";
    case HumanBodyBones::Spine: return "mixamorig:Spine";
    case HumanBodyBones::Chest: return "mixamorig:Spine1";
    case HumanBodyBones::UpperChest: return "mixamorig:Spine2";
    case HumanBodyBones::Neck: return "mixamorig:Neck";
    case HumanBodyBones::Head: return "mixamorig:Head";
    case HumanBodyBones::LeftShoulder: return "mixamorig:LeftShoulder";
    case HumanBodyBones::RightShoulder: return "mixamorig:RightShoulder";
    case HumanBodyBones::LeftUpperArm: return "mixamorig:LeftArm";
    case HumanBodyBones::RightUpperArm: return "mixamorig:RightArm";
    case HumanBodyBones::LeftLowerArm: return "mixamorig:LeftForeArm";
    case HumanBodyBones::RightLowerArm: return "mixamorig:RightForeArm";
    case HumanBodyBones::LeftHand: return "mixamorig:LeftHand";
    case HumanBodyBones::RightHand: return "mixamorig:RightHand";
    case HumanBodyBones::LeftToes: return "mixamorig:LeftToeBase";
    case HumanBodyBones::RightToes: return "mixamorig:RightToeBase";
  }
  return "";
}

// Second choice of GetBoneTransform, for rigs whose objects carry the enum's names.
static const char* PlainBoneName(HumanBodyBones b) {
  switch (b) {
    case HumanBodyBones::Hips: return "Hips";
    case HumanBodyBones::LeftUpperLeg: return "LeftUpperLeg";
    case HumanBodyBones::RightUpperLeg: return "RightUpperLeg";
    case HumanBodyBones::LeftLowerLeg: return "LeftLowerLeg";
    case HumanBodyBones::RightLowerLeg: return "RightLowerLeg";
    case HumanBodyBones::LeftFoot: return "LeftFoot";
    case HumanBodyBones::RightFoot: return "RightFoot";
    case HumanBodyBones::Spine: return "Spine";
    case HumanBodyBones::Chest: return "Chest";
    case HumanBodyBones::UpperChest: return "UpperChest";
    case HumanBodyBones::Neck: return "Neck";
    case HumanBodyBones::Head: return "Head";
    case HumanBodyBones::LeftShoulder: return "LeftShoulder";
    case HumanBodyBones::RightShoulder: return "RightShoulder";
    case HumanBodyBones::LeftUpperArm: return "LeftUpperArm";
    case HumanBodyBones::RightUpperArm: return "RightUpperArm";
    case HumanBodyBones::LeftLowerArm: return "LeftLowerArm";
    case HumanBodyBones::RightLowerArm: return "RightLowerArm";
    case HumanBodyBones::LeftHand: return "LeftHand";
    case HumanBodyBones::RightHand: return "RightHand";
    case HumanBodyBones::LeftToes: return "LeftToes";
    case HumanBodyBones::RightToes: return "RightToes";
  }
  return "";
}

// ---- binding -------------------------------------------------------------------------------------

void Animator::ensureBound() const {
  // Assigning runtimeAnimatorController does nothing by itself; this comparison notices the change
  // on the next call. The const_cast is there because const getters must also see the new
  // controller.
  if (runtimeAnimatorController != bound_) const_cast<Animator*>(this)->bind(true);
}

// Switches to the assigned controller and restarts its layers in their default states. With
// keepValues, parameter values survive the swap where the new controller has a parameter of the
// same name and type: a Float "Speed" of 3 stays 3, but falls back to the default if "Speed" is
// now an Int. The old values have to be collected before bound_ changes, since params_ is matched
// to the old controller by index.
void Animator::bind(bool keepValues) {
  std::vector<std::pair<AnimatorControllerParameter, ParamValue>> old;
  if (keepValues && bound_)
    for (size_t i = 0; i < bound_->parameters.size() && i < params_.size(); ++i)
      old.emplace_back(bound_->parameters[i], params_[i]);
  bound_ = runtimeAnimatorController;
  warned_.clear();
  // The cache is keyed by the address of a BoneTrack inside a clip, so entries made for the former
  // controller must not be looked up for the new one.
  trackBones_.clear();
  resetRun();
  if (!bound_) return;
  for (auto& [p, v] : old) {
    int i = bound_->FindParameter(p.name);
    if (i >= 0 && bound_->parameters[size_t(i)].type == p.type) params_[size_t(i)] = v;
  }
}

// Rebuilds the run-time data to mirror bound_: params_ by parameter index, layers_ by layer,
// hooks_ by layer and state. The other methods index these in parallel with the controller, so
// they have to be rebuilt together. Raising generation_ tells a step in progress that its
// references and indices are stale, even when no controller is left.
void Animator::resetRun() {
  ++generation_;
  params_.clear();
  layers_.clear();
  hooks_.clear();
  if (!bound_) return;
  for (auto& p : bound_->parameters) {
    ParamValue v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    params_.push_back(v);
  }
  hooks_.resize(bound_->layers.size());
  for (size_t l = 0; l < bound_->layers.size(); ++l) {
    const AnimatorControllerLayer& def = bound_->layers[l];
    LayerRun run;
    run.state = def.defaultState;
    // The base layer starts at full weight whatever its definition says.
    run.weight = l == 0 ? 1.f : def.defaultWeight;
    layers_.push_back(run);
    hooks_[l].resize(def.states.size());
    for (size_t s = 0; s < def.states.size(); ++s)
      for (const AnimatorStateHook& h : def.states[s].hooks) {
        // A hook that cannot be created is logged and left out; the state's other hooks and the
        // rest of the controller still load.
        try {
          hooks_[l][s].push_back(StateBehaviourRegistry::Create(h.type, h.fields));
        } catch (const std::exception& e) {
          CoreLogError("Animator on " + gameObject().name + ": state \"" + def.states[s].name + "\": " + e.what());
        }
      }
  }
}

// A full reset: unlike bind(true) it returns parameters to their defaults, forgets the cached
// bones and ends the look-at.
void Animator::Rebind() {
  bound_ = runtimeAnimatorController;
  warned_.clear();
  resetRun();
  boneCache_.clear();
  trackBones_.clear();
  // The head goes back to its saved rotation before posedHead_ is dropped, because afterwards
  // nothing remembers which transform was turned.
  if (Transform* head = posedHead_.get()) head->setLocalRotation(headRest_);
  posedHead_.reset();
  lookAtWeight_ = 0;
}

// ---- parameters ----------------------------------------------------------------------------------

void Animator::warnOnce(const std::string& key, const std::string& text) const {
  // insert() reports whether the key is new, so a call repeated each frame logs once. Binding
  // clears the set, which lets the same warning appear again for another controller.
  if (!warned_.insert(key).second) return;
  CoreLogWarning("Animator on " + gameObject().name + ": " + text);
}

// Resolves a name to an index into params_, or -1 after a warning. The getters turn -1 into false
// or 0 and the setters ignore it, so a misspelt name never stops the game.
int Animator::param(std::string_view name, AnimatorControllerParameterType type, bool flagOk) const {
  ensureBound();
  if (!bound_) {
    warnOnce("#nocontroller", "no controller (parameter \"" + std::string(name) + "\" ignored)");
    return -1;
  }
  int i = bound_->FindParameter(name);
  if (i < 0) {
    warnOnce(std::string(name), "parameter \"" + std::string(name) + "\" does not exist");
    return -1;
  }
  auto have = bound_->parameters[size_t(i)].type;
  // The types must match exactly unless both are flags and the caller allows it: SetBool on a
  // Trigger passes, SetFloat on an Int is refused.
  if (have != type && !(flagOk && IsFlag(have) && IsFlag(type))) {
    warnOnce(std::string(name), "parameter \"" + std::string(name) + "\" is " + TypeName(have) + ", not " + TypeName(type));
    return -1;
  }
  return i;
}

int Animator::paramById(int id, AnimatorControllerParameterType type, bool flagOk) const {
  ensureBound();
  if (!bound_) return -1;
  int i = bound_->FindParameterByHash(id);
  if (i < 0) {
    warnOnce("#" + std::to_string(id), "no parameter with id " + std::to_string(id));
    return -1;
  }
  // Goes on by name so that the type check and its warning are the same for both kinds of lookup.
  return param(bound_->parameters[size_t(i)].name, type, flagOk);
}

void Animator::SetBool(std::string_view n, bool v) {
  if (int i = param(n, AnimatorControllerParameterType::Bool, true); i >= 0) params_[size_t(i)].b = v;
}
void Animator::SetBool(int id, bool v) {
  if (int i = paramById(id, AnimatorControllerParameterType::Bool, true); i >= 0) params_[size_t(i)].b = v;
}
bool Animator::GetBool(std::string_view n) const {
  int i = param(n, AnimatorControllerParameterType::Bool, true);
  return i >= 0 && params_[size_t(i)].b;
}
bool Animator::GetBool(int id) const {
  int i = paramById(id, AnimatorControllerParameterType::Bool, true);
  return i >= 0 && params_[size_t(i)].b;
}
void Animator::SetFloat(std::string_view n, float v) {
  if (int i = param(n, AnimatorControllerParameterType::Float, false); i >= 0) params_[size_t(i)].f = v;
}
void Animator::SetFloat(int id, float v) {
  if (int i = paramById(id, AnimatorControllerParameterType::Float, false); i >= 0) params_[size_t(i)].f = v;
}
void Animator::SetFloat(std::string_view n, float v, float dampTime, float deltaTime) {
  if (int i = param(n, AnimatorControllerParameterType::Float, false); i >= 0) {
    ParamValue& p = params_[size_t(i)];
    // SmoothDamp carries its velocity from call to call in the parameter itself, so the value
    // approaches v over repeated calls rather than in one.
    p.f = Mathf::SmoothDamp(p.f, v, p.velocity, dampTime, deltaTime);
  }
}
void Animator::SetFloat(int id, float v, float dampTime, float deltaTime) {
  if (int i = paramById(id, AnimatorControllerParameterType::Float, false); i >= 0) {
    ParamValue& p = params_[size_t(i)];
    p.f = Mathf::SmoothDamp(p.f, v, p.velocity, dampTime, deltaTime);
  }
}
float Animator::GetFloat(std::string_view n) const {
  int i = param(n, AnimatorControllerParameterType::Float, false);
  return i >= 0 ? params_[size_t(i)].f : 0.f;
}
float Animator::GetFloat(int id) const {
  int i = paramById(id, AnimatorControllerParameterType::Float, false);
  return i >= 0 ? params_[size_t(i)].f : 0.f;
}
void Animator::SetInteger(std::string_view n, int v) {
  if (int i = param(n, AnimatorControllerParameterType::Int, false); i >= 0) params_[size_t(i)].i = v;
}
void Animator::SetInteger(int id, int v) {
  if (int i = paramById(id, AnimatorControllerParameterType::Int, false); i >= 0) params_[size_t(i)].i = v;
}
int Animator::GetInteger(std::string_view n) const {
  int i = param(n, AnimatorControllerParameterType::Int, false);
  return i >= 0 ? params_[size_t(i)].i : 0;
}
int Animator::GetInteger(int id) const {
  int i = paramById(id, AnimatorControllerParameterType::Int, false);
  return i >= 0 ? params_[size_t(i)].i : 0;
}
void Animator::SetTrigger(std::string_view n) {
  // The flag stays up until a transition that tests it is taken or ResetTrigger clears it.
  if (int i = param(n, AnimatorControllerParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = true;
}
void Animator::SetTrigger(int id) {
  if (int i = paramById(id, AnimatorControllerParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  if (int i = param(n, AnimatorControllerParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = false;
}
void Animator::ResetTrigger(int id) {
  if (int i = paramById(id, AnimatorControllerParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = false;
}
bool Animator::HasParameter(std::string_view n) const {
  ensureBound();
  return bound_ && bound_->FindParameter(n) >= 0;
}
int Animator::parameterCount() const {
  ensureBound();
  return bound_ ? int(bound_->parameters.size()) : 0;
}

// ---- states --------------------------------------------------------------------------------------

float Animator::rate(int layer, int state) const {
  const AnimatorState& s = bound_->layers[size_t(layer)].states[size_t(state)];
  float mult = s.speedParameterIndex >= 0 ? params_[size_t(s.speedParameterIndex)].f : 1.f;
  return s.speed * mult / s.length;
}

// Snapshot of a state at a normalized time. An index out of range, including -1 for "no next
// state", gives a default info, so callers need not check first. The state pointer refers into the
// bound controller.
AnimatorStateInfo Animator::info(int layer, int state, float time) const {
  AnimatorStateInfo si;
  if (!bound_ || layer < 0 || size_t(layer) >= bound_->layers.size()) return si;
  const auto& states = bound_->layers[size_t(layer)].states;
  if (state < 0 || size_t(state) >= states.size()) return si;
  const AnimatorState& s = states[size_t(state)];
  si.state = &s;
  si.shortNameHash = s.nameHash;
  si.fullPathHash = s.fullPathHash;
  si.tagHash = s.tagHash;
  si.normalizedTime = time;
  si.speed = s.speed;
  si.speedMultiplier = s.speedParameterIndex >= 0 ? params_[size_t(s.speedParameterIndex)].f : 1.f;
  float eff = std::fabs(si.speed * si.speedMultiplier);
  // Reports seconds at the state's current speed: 3 seconds at speed 2 become 1.5. The sign of the
  // speed is dropped, and a stopped state keeps its plain length instead of dividing by zero.
  si.length = eff > 0 ? s.length / eff : s.length;
  si.loop = s.loop;
  return si;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  ensureBound();
  if (layer < 0 || size_t(layer) >= layers_.size()) return {};
  // During a blend this is still the source state; the destination takes its place in
  // finishTransition.
  const LayerRun& r = layers_[size_t(layer)];
  return info(layer, r.state, r.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  ensureBound();
  if (layer < 0 || size_t(layer) >= layers_.size()) return {};
  const LayerRun& r = layers_[size_t(layer)];
  return r.next >= 0 ? info(layer, r.next, r.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  ensureBound();
  return layer >= 0 && size_t(layer) < layers_.size() && layers_[size_t(layer)].next >= 0;
}

bool Animator::HasState(int layer, int stateHash) const {
  ensureBound();
  if (!bound_ || layer < 0 || size_t(layer) >= bound_->layers.size()) return false;
  for (auto& s : bound_->layers[size_t(layer)].states)
    if (s.nameHash == stateHash || s.fullPathHash == stateHash) return true;
  return false;
}

int Animator::layerCount() const {
  ensureBound();
  return bound_ ? int(bound_->layers.size()) : 0;
}
std::string Animator::GetLayerName(int layer) const {
  ensureBound();
  return bound_ && layer >= 0 && size_t(layer) < bound_->layers.size() ? bound_->layers[size_t(layer)].name : "";
}
int Animator::GetLayerIndex(std::string_view name) const {
  ensureBound();
  if (!bound_) return -1;
  for (size_t i = 0; i < bound_->layers.size(); ++i)
    if (bound_->layers[i].name == name) return int(i);
  return -1;
}
float Animator::GetLayerWeight(int layer) const {
  ensureBound();
  return layer >= 0 && size_t(layer) < layers_.size() ? layers_[size_t(layer)].weight : 0.f;
}
void Animator::SetLayerWeight(int layer, float w) {
  ensureBound();
  if (layer >= 0 && size_t(layer) < layers_.size()) layers_[size_t(layer)].weight = w;
}

// Stores the request without acting on it, so queries show the old state until the layer is
// stepped. A second request before then replaces the first. A negative fade means an immediate
// switch.
void Animator::request(int layer, int state, float time, float fadeSeconds) {
  LayerRun& r = layers_[size_t(layer)];
  r.pendingState = state;
  r.pendingTime = time;
  r.pendingFade = fadeSeconds;
}

void Animator::requestByName(std::string_view stateName, int layer, float time, float fade, bool fadeNormalized) {
  ensureBound();
  if (!bound_) {
    warnOnce("#nocontroller", "no controller (state \"" + std::string(stateName) + "\" not played)");
    return;
  }
  for (size_t l = 0; l < bound_->layers.size(); ++l) {
    // A negative layer searches them all, and the first one that has the state gets the request.
    if (layer >= 0 && int(l) != layer) continue;
    int s = bound_->layers[l].FindState(stateName);
    if (s < 0) continue;
    if (fade >= 0 && fadeNormalized) {
      const LayerRun& r = layers_[l];
      // A normalized fade is a fraction of the current state's effective length: 0.25 while a 2
      // second state plays becomes 0.5 seconds.
      fade *= info(int(l), r.state, r.time).length;
    }
    request(int(l), s, time, fade);
    return;
  }
  warnOnce("state:" + std::string(stateName), "state \"" + std::string(stateName) + "\" could not be found");
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  requestByName(stateName, layer, normalizedTime, -1, false);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  ensureBound();
  if (!bound_) return;
  for (size_t l = 0; l < bound_->layers.size(); ++l) {
    if (layer >= 0 && int(l) != layer) continue;
    const auto& states = bound_->layers[l].states;
    for (size_t s = 0; s < states.size(); ++s)
      if (states[s].nameHash == stateNameHash || states[s].fullPathHash == stateNameHash) {
        request(int(l), int(s), normalizedTime, -1);
        return;
      }
  }
  warnOnce("state#" + std::to_string(stateNameHash), "no state with id " + std::to_string(stateNameHash));
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float offset) {
  // Clamped at 0 because a negative fade is the mark of Play in a request; a zero fade still takes
  // the cross-fade route in applyPending.
  requestByName(stateName, layer, offset, std::max(0.f, normalizedDuration), true);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float offset) {
  requestByName(stateName, layer, offset, std::max(0.f, seconds), false);
}

// ---- bones and look-at ---------------------------------------------------------------------------

static Transform* FindDescendant(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name == name) return c;
    if (Transform* f = FindDescendant(*c, name)) return f;
  }
  return nullptr;
}

Transform* Animator::GetBoneTransform(std::string_view boneName) const {
  std::string key(boneName);
  auto it = boneCache_.find(key);
  if (it != boneCache_.end()) {
    Transform* t = it->second.get();
    // A cached bone counts only while it still exists, has the name and sits below this object;
    // otherwise the entry is dropped and the search runs again. Failed searches are not cached, so
    // a bone attached later is found.
    if (t && t->gameObject().name == boneName && t->IsChildOf(&transform())) return t;
    boneCache_.erase(it);
  }
  Transform* found = FindDescendant(transform(), boneName);
  if (found) boneCache_[key] = found;
  return found;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (Transform* t = GetBoneTransform(MixamoBoneName(bone))) return t;
  return GetBoneTransform(PlainBoneName(bone));
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  lookAtWeight_ = Mathf::Clamp01(weight);
  lookBodyWeight_ = Mathf::Clamp01(bodyWeight);
  lookHeadWeight_ = Mathf::Clamp01(headWeight);
  lookEyesWeight_ = Mathf::Clamp01(eyesWeight);
  lookClampWeight_ = Mathf::Clamp01(clampWeight);
}

// Turns the head towards lookAtPosition_ after the clips have been posed. The rotation it had when
// the look began is kept in headRest_ and put back when the look ends.
void Animator::applyLookAt() {
  Transform* head = GetBoneTransform(HumanBodyBones::Head);
  Transform* posed = posedHead_.get();
  // The head can resolve to another transform than last time; the former one gets its rotation
  // back before the new one is touched.
  if (posed && posed != head) {
    posed->setLocalRotation(headRest_);
    posedHead_.reset();
    posed = nullptr;
  }
  float w = lookAtWeight_ * lookHeadWeight_;
  // A clamp weight of 1 allows no turn at all, so it ends the look just as a zero weight does.
  if (!head || w <= 0 || lookClampWeight_ >= 1) {
    if (posed) {
      posed->setLocalRotation(headRest_);
      posedHead_.reset();
    }
    return;
  }
  // Start from the head's own pose every step, so the look never accumulates.
  if (!posed) {
    headRest_ = head->localRotation();
    posedHead_ = head;
  }
  head->setLocalRotation(headRest_);
  Vector3 dir = lookAtPosition_ - head->position();
  // A target practically at the head has no direction, and normalizing a zero vector would spoil
  // the rotation.
  if (glm::length(dir) < 1e-4f) return;
  Vector3 facing = transform().forward();
  // The turn is measured from the object's forward axis, not the head's, so it does not depend on
  // how the head bone's axes are laid out.
  Quaternion turn = glm::rotation(glm::normalize(facing), glm::normalize(dir));
  float maxAngle = glm::pi<float>() * (1 - lookClampWeight_);
  float angle = glm::angle(turn);
  float frac = w;
  // Scales the turn so that a full weight stops at the limit. With a clamp weight of 0.5 the limit
  // is 90 degrees; a target 120 degrees away gives a fraction of 0.75, which is 90 degrees again.
  if (angle > maxAngle && angle > 0) frac *= maxAngle / angle;
  turn = glm::slerp(Quaternion(1, 0, 0, 0), turn, frac);
  // The turn is in world space, so it is multiplied on the left of the head's world rotation.
  head->setRotation(glm::normalize(turn * head->rotation()));
}

// ---- stepping ------------------------------------------------------------------------------------

void Animator::callHooks(Hook h, int layer, int state, const AnimatorStateInfo& si) {
  if (size_t(layer) >= hooks_.size() || size_t(state) >= hooks_[size_t(layer)].size()) return;
  unsigned gen = generation_;
  auto& list = hooks_[size_t(layer)][size_t(state)];
  for (size_t i = 0; i < list.size(); ++i) {
    StateMachineBehaviour* b = list[i].get();
    try {
      switch (h) {
        case Hook::Enter: b->OnStateEnter(*this, si, layer); break;
        case Hook::Update: b->OnStateUpdate(*this, si, layer); break;
        case Hook::Exit: b->OnStateExit(*this, si, layer); break;
      }
    } catch (const std::exception& e) {
      static const char* names[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit"};
      CoreLogError(b->typeName() + "." + names[int(h)] + " on " + gameObject().name + ": " + e.what());
    }
    if (gen != generation_) return;  // the hook swapped the controller or rebound: its list is gone
  }
}

// Sends the events whose time lies in [prev, cur), so an event exactly at cur waits for the next
// step and none fires twice. Nothing is sent when time stands still or runs backwards.
void Animator::sendEvents(int layer, int state, float prev, float cur) {
  if (!fireEvents || !(cur > prev)) return;
  const AnimatorState& s = bound_->layers[size_t(layer)].states[size_t(state)];
  if (s.events.empty()) return;
  // Copy: a receiver may swap the controller under us.
  std::vector<AnimatorStateEvent> events = s.events;
  bool loop = s.loop;
  unsigned gen = generation_;
  // Looping states count passes in the whole part of their time. From 0.9 to 1.2, k runs over 0
  // and 1: an event at 0.95 fires in pass 0 and one at 0.1 fires as 1.1 in pass 1.
  int first = loop ? int(std::floor(prev)) : 0;
  int last = loop ? int(std::floor(cur)) : 0;
  // After a very long step only the latest passes are searched, which bounds the number of
  // messages.
  if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
  for (int k = first; k <= last; ++k)
    for (const AnimatorStateEvent& e : events) {
      float t = float(k) + e.time;
      if (t >= prev && t < cur) {
        gameObject().SendMessage(e.functionName, e.arg);
        if (gen != generation_) return;
      }
    }
}

// For looping states with an exit time below 1 the exit point must be crossed within this step:
// from 1.8 to 2.1 an exit time of 0.9 is met at 1.9. In the other cases it is enough that the time
// has reached it, so a later step can still leave once the conditions hold.
bool Animator::exitTimeReached(const AnimatorStateTransition& t, int layer, float prev, float cur) const {
  const AnimatorState& s = bound_->layers[size_t(layer)].states[size_t(layers_[size_t(layer)].state)];
  if (s.loop && t.exitTime < 1) {
    // Looping states offer the exit once per pass.
    int first = int(std::floor(prev)), last = int(std::floor(cur));
    if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
    for (int k = first; k <= last; ++k) {
      float e = float(k) + t.exitTime;
      if (e > prev && e <= cur) return true;
    }
    return false;
  }
  return cur >= t.exitTime;
}

// The conditions are joined by "and"; an empty list holds, which leaves such a transition to its
// exit time alone.
bool Animator::conditionsHold(const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const ParamValue& v = params_[size_t(c.parameterIndex)];
    auto type = bound_->parameters[size_t(c.parameterIndex)].type;
    // Greater and Less compare Int parameters as floats, so 3 passes a threshold of 2.5. Equals
    // and NotEqual round the threshold to a whole number instead.
    float x = type == AnimatorControllerParameterType::Int ? float(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
      case AnimatorConditionMode::Less: ok = x < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v.i == int(std::lround(c.threshold)); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != int(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Enters state `to`, either at once or by starting a blend of `duration` seconds. An immediate
// switch sends Enter and then Exit; with a blend, Exit waits for finishTransition while both
// states advance.
void Animator::startTransition(int layer, int to, float duration, float offset) {
  unsigned gen = generation_;
  LayerRun& r = layers_[size_t(layer)];
  if (duration <= 0) {
    int from = r.state;
    // Taken before the layer is overwritten, so that the Exit hook is told where the old state
    // stopped.
    AnimatorStateInfo fromInfo = info(layer, from, r.time);
    r.state = to;
    r.time = offset;
    r.next = -1;
    callHooks(Hook::Enter, layer, to, info(layer, to, offset));
    // After a rebind `from` would index the hooks of a different run.
    if (gen != generation_) return;
    callHooks(Hook::Exit, layer, from, fromInfo);
    return;
  }
  r.next = to;
  r.nextTime = offset;
  r.blendElapsed = 0;
  r.blendDuration = duration;
  callHooks(Hook::Enter, layer, to, info(layer, to, offset));
}

// Makes the destination the current state, with the time it has gathered during the blend. Only
// Exit is sent here, as Enter went out when the blend began.
void Animator::finishTransition(int layer) {
  LayerRun& r = layers_[size_t(layer)];
  if (r.next < 0) return;
  int from = r.state;
  AnimatorStateInfo fromInfo = info(layer, from, r.time);
  r.state = r.next;
  r.time = r.nextTime;
  r.next = -1;
  callHooks(Hook::Exit, layer, from, fromInfo);
}

// Carries out a stored request in one of three ways: as the starting state of a layer that has not
// begun, as a blend, or as an immediate switch that also abandons a running blend.
void Animator::applyPending(int layer) {
  LayerRun& r = layers_[size_t(layer)];
  int target = r.pendingState;
  float time = r.pendingTime;
  float fade = r.pendingFade;
  // Cleared before the hooks run, so a request made by a hook is not lost.
  r.pendingState = -1;
  // Negative infinity stands for "no start time given": a state that is already playing is left
  // running, and another one starts at 0.
  bool keep = std::isinf(time) && time < 0;
  unsigned gen = generation_;
  if (!r.entered) {
    // Nothing has started yet: begin straight in the requested state.
    r.state = target;
    r.time = keep ? 0.f : time;
    r.next = -1;
    // No hook is called here; stepLayer sends Enter next because `entered` is still false.
    return;
  }
  if (fade >= 0) {
    // A layer holds two states at most, so a running blend is completed first and its destination
    // becomes the source of the new fade.
    if (r.next >= 0) {
      finishTransition(layer);
      if (gen != generation_) return;
    }
    LayerRun& rr = layers_[size_t(layer)];
    if (keep && rr.state == target) return;
    startTransition(layer, target, fade, keep ? 0.f : time);
    return;
  }
  if (keep && r.state == target && r.next < 0) return;
  // Both old states are recorded before the layer changes, since each may need an Exit call with
  // its own last time.
  int from = r.state, blendingTo = r.next;
  AnimatorStateInfo fromInfo = info(layer, from, r.time);
  AnimatorStateInfo nextInfo = info(layer, blendingTo, r.nextTime);
  float start = keep ? (from == target ? r.time : 0.f) : time;
  r.state = target;
  r.time = start;
  r.next = -1;
  callHooks(Hook::Enter, layer, target, info(layer, target, start));
  if (gen != generation_) return;
  callHooks(Hook::Exit, layer, from, fromInfo);
  if (gen != generation_) return;
  // The abandoned destination had its Enter when the blend began, so it gets an Exit too, unless
  // it is the state now playing.
  if (blendingTo >= 0 && blendingTo != target) callHooks(Hook::Exit, layer, blendingTo, nextInfo);
}

// One step of a layer: the pending request, the first Enter, time, events, Update hooks, and then
// the end of a blend or a new transition. Each call that can reach game code is followed by a
// check of generation_, because a rebind empties layers_ and leaves references into it dangling.
void Animator::stepLayer(int layer, float dt) {
  unsigned gen = generation_;
  auto alive = [&] { return gen == generation_; };
  if (layers_[size_t(layer)].pendingState >= 0) {
    applyPending(layer);
    if (!alive()) return;
  }
  if (!layers_[size_t(layer)].entered) {
    LayerRun& r = layers_[size_t(layer)];
    // Set before the hook runs so that Enter is sent once, even if the hook throws.
    r.entered = true;
    callHooks(Hook::Enter, layer, r.state, info(layer, r.state, r.time));
    if (!alive()) return;
  }
  float sdt = dt * speed;
  LayerRun& r = layers_[size_t(layer)];
  // Indices and times are copied to locals; events, hooks and exit times below all work on the
  // same interval.
  int cur = r.state, nxt = r.next;
  float prev = r.time;
  r.time += rate(layer, cur) * sdt;
  float now = r.time;
  float nprev = r.nextTime;
  if (nxt >= 0) r.nextTime += rate(layer, nxt) * sdt;
  float nnow = r.nextTime;

  sendEvents(layer, cur, prev, now);
  if (!alive()) return;
  if (nxt >= 0) {
    sendEvents(layer, nxt, nprev, nnow);
    if (!alive()) return;
  }
  callHooks(Hook::Update, layer, cur, info(layer, cur, now));
  if (!alive()) return;
  if (nxt >= 0) {
    callHooks(Hook::Update, layer, nxt, info(layer, nxt, nnow));
    if (!alive()) return;
  }

  LayerRun& r2 = layers_[size_t(layer)];
  if (r2.pendingState >= 0) return;  // a hook asked for a state: that wins next step
  if (r2.next >= 0) {
    // The magnitude counts, so a blend also finishes when the animator plays backwards; at speed 0
    // it stands still.
    r2.blendElapsed += std::fabs(sdt);
    if (r2.blendElapsed >= r2.blendDuration) finishTransition(layer);
    // No transitions are looked at during a blend or in the step that ends it; only a request can
    // cut one short.
    return;
  }
  const AnimatorControllerLayer& def = bound_->layers[size_t(layer)];
  // The first pass tries transitions from any state, the second those of the current state. Within
  // a pass the first match in list order wins, and a step takes no more than one.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorStateTransition& t : def.transitions) {
      bool any = t.from < 0;
      if (pass == 0 ? !any : (any || t.from != r2.state)) continue;
      // Without this a lasting condition on an any-state transition would restart its own target
      // again and again.
      if (any && t.to == r2.state && !t.canTransitionToSelf) continue;
      if (t.hasExitTime && !exitTimeReached(t, layer, prev, now)) continue;
      if (!conditionsHold(t)) continue;
      // Triggers are cleared only once the transition is certain, so one that failed on another
      // condition keeps them. It happens before the Enter hooks, which may set them again.
      // Parameters are shared by the layers, so a trigger used by a lower layer is gone for those
      // stepped after it.
      for (const AnimatorCondition& c : t.conditions)
        if (bound_->parameters[size_t(c.parameterIndex)].type == AnimatorControllerParameterType::Trigger)
          params_[size_t(c.parameterIndex)].b = false;  // consumed
      startTransition(layer, t.to, t.duration, t.offset);
      return;
    }
  }
}

// Remembers the bone found for each track, which saves a name search through the hierarchy on each
// step. A bone that no longer exists is searched for again, and failures are not remembered.
Transform* Animator::trackBone(const BoneTrack& t) const {
  auto it = trackBones_.find(&t);
  if (it != trackBones_.end()) {
    if (Transform* b = it->second.get()) return b;
    trackBones_.erase(it);
  }
  Transform* b = FindBone(const_cast<Transform&>(transform()), t.bone);
  if (b) trackBones_[&t] = b;
  return b;
}

namespace {
// Seconds into a state's clip for a normalized state time: looping states wrap, others hold the end.
float MotionTime(const AnimatorState& s, const AnimationClip& c, float normalized) {
  // At a normalized time of 2.25 with a 4 second clip, a looping state is at second 1 and any
  // other at second 4.
  float u = s.loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.f, 1.f);
  return u * c.Length();
}
}  // namespace

// Writes the bones layer by layer, so a later layer replaces what an earlier one set on the same
// bone. Within a layer the source clip is written first and the destination is mixed on top.
void Animator::applyMotions() {
  for (size_t l = 0; l < layers_.size() && l < bound_->layers.size(); ++l) {
    const LayerRun& r = layers_[l];
    const AnimatorControllerLayer& def = bound_->layers[l];
    if (r.state < 0 || size_t(r.state) >= def.states.size()) continue;
    const AnimatorState& cur = def.states[size_t(r.state)];
    const AnimatorState* nxt = r.next >= 0 && size_t(r.next) < def.states.size() ? &def.states[size_t(r.next)] : nullptr;
    const AnimationClip* a = cur.motion.get();
    const AnimationClip* b = nxt ? nxt->motion.get() : nullptr;
    if (!a && !b) continue;
    float w = 0;
    // Share of the destination pose: 0.1 seconds into a 0.4 second blend gives 0.25.
    if (b) w = r.blendDuration > 0 ? std::clamp(r.blendElapsed / r.blendDuration, 0.f, 1.f) : 1.f;
    float ta = a ? MotionTime(cur, *a, r.time) : 0.f;
    float tb = b ? MotionTime(*nxt, *b, r.nextTime) : 0.f;
    if (a) {
      for (const BoneTrack& t : a->tracks) {
        Transform* bone = trackBone(t);
        if (!bone) continue;
        Vector3 p;
        Quaternion q;
        if (t.position(ta, p)) bone->setLocalPosition(p);
        if (t.rotation(ta, q)) bone->setLocalRotation(q);
      }
    }
    if (!b || w <= 0) continue;
    // The destination's pose mixed over what the source left (bones it does not key included).
    for (const BoneTrack& t : b->tracks) {
      Transform* bone = trackBone(t);
      if (!bone) continue;
      Vector3 p;
      Quaternion q;
      // The bone's present value is the source pose when the source clip keys it, so a weight of
      // 0.25 leaves three quarters of that.
      if (t.position(tb, p)) bone->setLocalPosition(glm::mix(bone->localPosition(), p, w));
      if (t.rotation(tb, q)) bone->setLocalRotation(glm::slerp(bone->localRotation(), q, w));
    }
  }
}

// Called with the seconds to advance. The poses come after all layers have stepped, and IK and
// look-at come last because they adjust the posed bones.
void Animator::Advance(float dt) {
  ensureBound();
  if (!bound_) return;
  unsigned gen = generation_;
  for (size_t l = 0; l < layers_.size(); ++l) {
    stepLayer(int(l), dt);
    // A rebind in mid-step ends the whole update; the new run starts with the next call.
    if (gen != generation_) return;
  }
  applyMotions();
  bool ik = false;
  for (auto& layer : bound_->layers) ik |= layer.ikPass;
  if (ik) {
    // IK goals are set afresh by the receivers every pass.
    lookAtWeight_ = 0;
    // The loop runs on its own copy, as a receiver may change bound_ while messages are being
    // sent.
    auto controller = bound_;
    for (size_t l = 0; l < controller->layers.size(); ++l)
      if (controller->layers[l].ikPass) gameObject().SendMessage("OnAnimatorIK", json(int(l)));
  }
  // Uses no controller data, so it can run even if a receiver has just rebound the animator.
  // Without an IK layer the look-at weight keeps its last value from step to step.
  applyLookAt();
}

// ---- lifecycle -----------------------------------------------------------------------------------

void Animator::Awake() { ensureBound(); }

void Animator::OnEnable() {
  // The reset asked for by OnDisable is carried out here, before the service can advance the
  // animator again.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    Rebind();
  }
  World::current().service<AnimationService>().add(this);
}

void Animator::OnDisable() {
  // Looks the world and service up without insisting on either, since disabling can happen when
  // there is none.
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<AnimationService>()) s->remove(this);
  if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::OnDestroy() {
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<AnimationService>()) s->remove(this);
}

// Writing currentState goes through Play, so reading it back shows the old state until the next
// step. Writes to normalizedTime are accepted and ignored.
void Animator::Describe(TypeInfo<Animator>& t) {
  t.inherit<Behaviour>()
      .field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
      .field("speed", &Animator::speed).range(0, 100)
      .field("applyRootMotion", &Animator::applyRootMotion)
      .field("updateMode", &Animator::updateMode)
      .field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
      .field("fireEvents", &Animator::fireEvents)
      .property<std::string>(
          "currentState", [](Animator& a) { return a.GetCurrentAnimatorStateInfo(0).name(); },
          [](Animator& a, const std::string& s) { a.Play(s); })
      .property<float>(
          "normalizedTime", [](Animator& a) { return a.GetCurrentAnimatorStateInfo(0).normalizedTime; },
          [](Animator&, const float&) {})
      .method("Play", &Animator::PlayByName)
      .method("SetTrigger", &Animator::SetTriggerByName)
      .method("ResetTrigger", &Animator::ResetTriggerByName)
      .method("Rebind", &Animator::Rebind);
}

}  // namespace engine

using engine::Animator;
LS_COMPONENT(Animator);
