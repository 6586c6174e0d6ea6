#pragma once
// The state-machine animator, driven by an AnimatorController asset.
//
// Each frame (animation service, after LateUpdate; scaled time unless updateMode is UnscaledTime)
// every layer: applies a pending Play/CrossFade; enters its state on the first step; advances the
// current state (and the destination while blending), sending animation events as messages and
// calling OnStateUpdate hooks; then either finishes a blend or looks for a transition (Any State
// transitions first, then the current state's, in file order). The first transition whose exit time
// is reached and whose conditions hold fires and consumes the triggers it tested. A transition calls
// OnStateEnter on its destination when it starts and OnStateExit on its source when it ends (both in
// the same step for a zero duration). After the layers, layers with "ikPass" get the message
// "OnAnimatorIK" (layer index) on this object, and the look-at is applied to the head bone.
// States with a "motion" clip pose the bones its tracks name (layers in order, a blend mixing the
// source and destination poses by its progress); this happens before the IK pass and the look-at.
//
// Normalized time keeps growing past 1 (1.5 = half way through the second pass), looping or not.
// Play and CrossFade take effect at the next animator step, as the stock animator does.
// Assigning runtimeAnimatorController keeps the values of parameters present (same name and
// type) in both controllers and starts the new one's default states.
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/core/gameobject.h"

namespace engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };  // AnimatePhysics runs as Normal

// Unity's humanoid bone ids (the subset our rigs have), mapped to Mixamo bone names.
enum class HumanBodyBones {
  Hips = 0, LeftUpperLeg = 1, RightUpperLeg = 2, LeftLowerLeg = 3, RightLowerLeg = 4, LeftFoot = 5,
  RightFoot = 6, Spine = 7, Chest = 8, Neck = 9, Head = 10, LeftShoulder = 11, RightShoulder = 12,
  LeftUpperArm = 13, RightUpperArm = 14, LeftLowerArm = 15, RightLowerArm = 16, LeftHand = 17,
  RightHand = 18, LeftToes = 19, RightToes = 20, UpperChest = 54
};
// "mixamorig:Head" for Head, and so on.
const char* MixamoBoneName(HumanBodyBones b);

struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;  // hash of "Layer.State"
  int tagHash = 0;
  float normalizedTime = 0;
  float length = 0;  // seconds of one pass at the state's speed
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;
  const AnimatorState* state = nullptr;  // valid while the controller is in use

  int nameHash() const { return fullPathHash; }
  // By state name or "Layer.State".
  bool IsName(std::string_view name) const {
    int h = AnimatorHash(name);
    return state && (h == shortNameHash || h == fullPathHash);
  }
  bool IsTag(std::string_view tag) const { return state && AnimatorHash(tag) == tagHash; }
  const std::string& name() const;
};

class Animator : public Behaviour {
 public:
  // Fields (scene files and code may assign the controller directly).
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  float speed = 1;
  bool applyRootMotion = false;  // stored only: our states carry no root motion
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepAnimatorStateOnDisable = false;  // else re-enabling starts over from the defaults
  bool fireEvents = true;

  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // ---- parameters (an unknown name or a wrong kind logs one warning and is ignored) ----
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  // Moves towards value with a critically damped spring of dampTime seconds, stepped by deltaTime.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool HasParameter(std::string_view name) const;
  int parameterCount() const;

  // ---- states ----
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
  // layer -1: the first layer that has the state. normalizedTime kKeepTime: keep playing if it is
  // already the current state, else start at 0.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
  // Blend of `normalizedDuration` times the current state's length.
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = kKeepTime);
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                            float normalizedTimeOffset = kKeepTime);
  // During a blend: the source state (GetNext... gives the destination).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  bool HasState(int layer, int stateHash) const;
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float w);

  // ---- bones and look-at ----
  // A descendant transform by name (for humanoid ids: the Mixamo name, then the plain id name).
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  Transform* GetBoneTransform(std::string_view boneName) const;
  void SetLookAtPosition(const Vector3& p) { lookAtPosition_ = p; }
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  Vector3 lookAtPosition() const { return lookAtPosition_; }
  float lookAtWeight() const { return lookAtWeight_; }

  // Back to the default states and parameter values; hooks are made afresh.
  void Rebind();

  // The first hook of type T on any state, or null.
  template <class T>
  T* GetBehaviour() const {
    ensureBound();
    for (auto& layer : hooks_)
      for (auto& state : layer)
        for (auto& h : state)
          if (auto* t = dynamic_cast<T*>(h.get())) return t;
    return nullptr;
  }

  // One animator step of dt seconds (the animation service calls it; tests may too).
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<Animator>& t);

 private:
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // damped SetFloat
  };
  struct LayerRun {
    int state = 0;
    float time = 0;
    bool entered = false;
    int next = -1;
    float nextTime = 0;
    float blendElapsed = 0;
    float blendDuration = 0;
    int pendingState = -1;
    float pendingTime = kKeepTime;
    float pendingFade = -1;  // seconds; < 0: a Play
    float weight = 1;
  };
  enum class Hook { Enter, Update, Exit };

  void ensureBound() const;
  void bind(bool keepValues);
  void resetRun();
  int param(std::string_view name, AnimatorControllerParameterType type, bool flagOk) const;
  int paramById(int id, AnimatorControllerParameterType type, bool flagOk) const;
  void warnOnce(const std::string& key, const std::string& text) const;
  AnimatorStateInfo info(int layer, int state, float time) const;
  float rate(int layer, int state) const;  // normalized time per second
  void request(int layer, int state, float time, float fadeSeconds);
  void requestByName(std::string_view stateName, int layer, float time, float fadeSeconds, bool fadeNormalized);
  void stepLayer(int layer, float dt);
  void applyPending(int layer);
  void startTransition(int layer, int to, float duration, float offset);
  void finishTransition(int layer);
  bool exitTimeReached(const AnimatorStateTransition& t, int layer, float prev, float cur) const;
  bool conditionsHold(const AnimatorStateTransition& t) const;
  void sendEvents(int layer, int state, float prev, float cur);
  void callHooks(Hook h, int layer, int state, const AnimatorStateInfo& si);
  void applyLookAt();
  void applyMotions();
  Transform* trackBone(const BoneTrack& t) const;

  // Console helpers (one string argument).
  void PlayByName(const std::string& s) { Play(s); }
  void SetTriggerByName(const std::string& s) { SetTrigger(s); }
  void ResetTriggerByName(const std::string& s) { ResetTrigger(s); }

  mutable std::shared_ptr<AnimatorController> bound_;
  mutable std::vector<ParamValue> params_;
  mutable std::vector<LayerRun> layers_;
  // hooks_[layer][state]: this animator's own instances.
  mutable std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> hooks_;
  mutable unsigned generation_ = 0;  // bumped whenever the run-time state is rebuilt
  mutable std::set<std::string> warned_;
  mutable std::unordered_map<std::string, Ref<Transform>> boneCache_;
  mutable std::unordered_map<const BoneTrack*, Ref<Transform>> trackBones_;  // motion tracks' bones
  bool resetOnEnable_ = false;

  Vector3 lookAtPosition_{0, 0, 0};
  float lookAtWeight_ = 0, lookBodyWeight_ = 0, lookHeadWeight_ = 1, lookEyesWeight_ = 0, lookClampWeight_ = 0.5f;
  Ref<Transform> posedHead_;
  Quaternion headRest_{1, 0, 0, 0};
};

}  // namespace engine
