#pragma once
// Animator controllers: JSON data assets under content/animators/, shared by every animator that
// uses them (the run-time state lives in each Animator).
//
// {
//   "parameters": [{"name": "Vertical", "type": "Float", "default": 0},
//                  {"name": "Attack", "type": "Trigger"}, {"name": "jump", "type": "Bool"},
//                  {"name": "DeathID", "type": "Int", "default": 1}],
//   "layers": [{
//     "name": "Base Layer", "defaultState": "Idle", "ikPass": true,
//     "states": [{"name": "Idle", "length": 2, "loop": true},
//                {"name": "Walk", "length": 1, "loop": true, "motion": "asset:characters/clips/walk.json"},
//                {"name": "Attack", "length": 1.2, "speed": 1, "tag": "attack",
//                 "hooks": ["ZombieTurnOnSpot", {"type": "ZombieAttack", "attackStartTime": 0.3}],
//                 "events": [{"time": 0.5, "function": "attackIndicator", "arg": 1}]}],
//     "transitions": [{"from": "Any", "to": "Attack", "conditions": [{"param": "Attack", "mode": "If"}]},
//                     {"from": "Attack", "to": "Idle", "exitTime": 1, "duration": 0.2}]
//   }]
// }
// A single-layer controller may put "defaultState", "states" and "transitions" at the top instead
// of "layers". Defaults: state length 1 s, speed 1, loop false; transition hasExitTime false
// (true when "exitTime" is given), exitTime 1, duration 0 s, offset 0, canTransitionToSelf true.
// "motion" names an AnimationClip asset whose bone tracks pose the character while the state plays
// (its time runs with the state's normalized time; blends mix the two states' poses).
// Condition modes: If, IfNot (bool/trigger), Greater, Less (float/int), Equals, NotEqual (int).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace engine {

// Unity's values.
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

// The 32-bit name hash the game keeps in static ids (Animator::StringToHash).
int AnimatorHash(std::string_view name);

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  int nameHash = 0;
  static void Describe(TypeInfo<AnimatorControllerParameter>& t);
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
  int parameterIndex = -1;
  static void Describe(TypeInfo<AnimatorCondition>& t);
};

struct AnimatorStateEvent {
  float time = 0;  // normalized time within one pass of the state
  std::string functionName;
  json arg;  // sent with the message (null: none)
};

struct AnimatorStateHook {
  std::string type;
  json fields = json::object();
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  std::string speedParameter;  // optional float parameter multiplying the speed
  int speedParameterIndex = -1;
  bool loop = false;
  std::vector<AnimatorStateHook> hooks;
  std::vector<AnimatorStateEvent> events;
  std::shared_ptr<AnimationClip> motion;  // optional pose clip
  int nameHash = 0;      // hash of the name
  int fullPathHash = 0;  // hash of "Layer.Name"
  int tagHash = 0;
  static void Describe(TypeInfo<AnimatorState>& t);
};

struct AnimatorStateTransition {
  int from = -1;  // state index, -1 for Any State
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized
  float duration = 0;  // seconds of cross-fade
  float offset = 0;    // normalized start time of the destination
  bool canTransitionToSelf = true;  // Any State transitions only
  static void Describe(TypeInfo<AnimatorStateTransition>& t);
};

struct AnimatorControllerLayer {
  std::string name = "Base Layer";
  int defaultState = 0;
  bool ikPass = false;  // send "OnAnimatorIK" (layer index) to the animator's object after each step
  float defaultWeight = 1;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> transitions;
  int FindState(std::string_view name) const;  // by name or "Layer.Name"; -1 when absent
  static void Describe(TypeInfo<AnimatorControllerLayer>& t);
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  int FindParameter(std::string_view name) const;
  int FindParameterByHash(int hash) const;

  // Builds and checks a controller; errors name the JSON place ("/layers/0/states/2/length: ...").
  static std::shared_ptr<AnimatorController> FromJson(const json& j, const std::string& name);
  static void Describe(TypeInfo<AnimatorController>& t);
};

template <>
struct AssetLoader<AnimatorController> {
  static std::shared_ptr<AnimatorController> Load(const std::filesystem::path& file, const std::string& ref);
};

}  // namespace engine
