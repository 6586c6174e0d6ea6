/*
 * Drives Animator controllers written as inline JSON through fixed time steps and checks states,
 * transitions, parameters, hooks, events and look-at. The AnimatorTest fixture's make() builds an
 * object with an EventSink and an Animator, step() advances the world, and state() reads the
 * current state's name. Hooks named in the JSON report back through the shared g_hookLog or
 * through their own fields, while the sink collects animation events and IK calls. Most parameter
 * changes take effect on the next step, so tests set a value, step, then look.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_service.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Shared by all ProbeHook instances, so entries from different states form one sequence. Tests
// clear it just before the steps they want to examine.
std::vector<std::string> g_hookLog;

// Records every hook call as "label:enter|update|exit@normalizedTime".
class ProbeHook : public StateMachineBehaviour {
 public:
  std::string label = "probe";
  void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { note("enter", s); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override { note("update", s); }
  void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { note("exit", s); }
  void note(const char* what, const AnimatorStateInfo& s) {
    // to_string writes six decimals and the cut keeps five characters, so 0.125 becomes "0.125".
    // It cuts without rounding, and from 10 upwards it would keep fewer decimals.
    g_hookLog.push_back(label + ":" + what + "@" + std::to_string(s.normalizedTime).substr(0, 5));
  }
  static void Describe(TypeInfo<ProbeHook>& t) {
    // Registering the field lets the controller JSON set it for each state, which is how log
    // entries from different states are told apart.
    t.field("label", &ProbeHook::label);
  }
};

// Opens a window on part of the state, as the zombie's attack hook does.
class WindowHook : public StateMachineBehaviour {
 public:
  float windowStart = 0, windowEnd = 0;
  // Refreshed only by updates, so it keeps its last value once the state is left.
  bool inWindow = false;
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override {
    // The start is inside the window and the end is not: with 0.25 to 0.5, time 0.25 counts and
    // 0.5 does not. Equal bounds, as in the defaults, give a window that never opens.
    inWindow = s.normalizedTime >= windowStart && s.normalizedTime < windowEnd;
  }
  static void Describe(TypeInfo<WindowHook>& t) {
    t.field("windowStart", &WindowHook::windowStart).field("windowEnd", &WindowHook::windowEnd);
  }
};

// Sets a bool on its animator when it enters, clears it when it leaves (like the zombie's hooks).
class FlagHook : public StateMachineBehaviour {
 public:
  // Used when the JSON names the hook without fields, as kHooked does.
  std::string param = "busy";
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetBool(param, true); }
  void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { a.SetBool(param, false); }
  static void Describe(TypeInfo<FlagHook>& t) { t.field("param", &FlagHook::param); }
};

// Receives animation events and the IK pass.
class EventSink : public Behaviour {
 public:
  std::vector<float> steps;
  std::vector<int> ikLayers;
  Vector3 lookTarget{0, 0, 0};
  float lookWeight = 0;
  void Footstep(float arg) { steps.push_back(arg); }
  void OnAnimatorIK(int layer) {
    // Logged before the Animator lookup, so the call is recorded whether or not one is found.
    ikLayers.push_back(layer);
    if (auto* a = GetComponent<Animator>()) {
      // Set again on each IK pass, so a test steers the look by changing the sink's fields between
      // steps.
      a->SetLookAtPosition(lookTarget);
      a->SetLookAtWeight(lookWeight);
    }
  }
  static void Describe(TypeInfo<EventSink>& t) {
    // Events carry the function name as text, so the methods must be registered under the names
    // the controllers use.
    t.inherit<Behaviour>().method("Footstep", &EventSink::Footstep).method("OnAnimatorIK", &EventSink::OnAnimatorIK);
  }
};

}  // namespace

// Registration lets controller JSON refer to these classes by name, as in "type": "ProbeHook".
LS_STATE_BEHAVIOUR(ProbeHook);
LS_STATE_BEHAVIOUR(FlagHook);
LS_STATE_BEHAVIOUR(WindowHook);
LS_COMPONENT(EventSink);

namespace {

constexpr float kDt = 0.125f;  // exact in binary, so normalized times compare exactly

// The result is shared, so one controller can be given to several animators.
std::shared_ptr<AnimatorController> Controller(const std::string& text) {
  return AnimatorController::FromJson(json::parse(text), "test");
}

class AnimatorTest : public ::testing::Test {
 protected:
  // The log outlives each test, so entries from an earlier one must be dropped here.
  void SetUp() override { g_hookLog.clear(); }
  // Fills in go, sink and anim, so call it before state(). Assigning the controller puts the
  // animator in its starting state at once, and tests may read it without stepping.
  Animator* make(const std::string& controllerJson) {
    go = tw->CreateGameObject("Zombie");
    sink = go->AddComponent<EventSink>();
    anim = go->AddComponent<Animator>();
    anim->runtimeAnimatorController = Controller(controllerJson);
    return anim;
  }
  void step(int n = 1) { tw->Frames(n, kDt); }
  std::string state(int layer = 0) const { return anim->GetCurrentAnimatorStateInfo(layer).name(); }

  lstest::TestWorld tw;
  GameObject* go = nullptr;
  EventSink* sink = nullptr;
  Animator* anim = nullptr;
};

// Idle and Walk switch around 0.1, and a value of exactly 0.1 moves neither. Both Any transitions
// are driven by triggers, but only Die bars a transition to itself. Attack needs no condition to
// return to Idle, just its full length, while Die can be left only through the Attack trigger.
const char* kLocomotion = R"({
  "parameters": [{"name": "Vertical", "type": "Float"}, {"name": "Attack", "type": "Trigger"},
                 {"name": "Eating", "type": "Bool"}, {"name": "HitID", "type": "Int", "default": 2},
                 {"name": "Death", "type": "Trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 2, "loop": true},
             {"name": "Walk", "length": 1, "loop": true},
             {"name": "Attack", "length": 1},
             {"name": "Eat", "length": 1, "loop": true},
             {"name": "Die", "length": 1}],
  "transitions": [{"from": "Any", "to": "Die", "conditions": [{"param": "Death", "mode": "If"}], "canTransitionToSelf": false},
                  {"from": "Any", "to": "Attack", "conditions": [{"param": "Attack", "mode": "If"}]},
                  {"from": "Idle", "to": "Walk", "conditions": [{"param": "Vertical", "mode": "Greater", "threshold": 0.1}]},
                  {"from": "Walk", "to": "Idle", "conditions": [{"param": "Vertical", "mode": "Less", "threshold": 0.1}]},
                  {"from": "Idle", "to": "Eat", "conditions": [{"param": "Eating", "mode": "If"}]},
                  {"from": "Eat", "to": "Idle", "conditions": [{"param": "Eating", "mode": "IfNot"}]},
                  {"from": "Attack", "to": "Idle", "exitTime": 1}]
})";

TEST_F(AnimatorTest, StartsInDefaultStateAndAdvancesNormalizedTime) {
  make(kLocomotion);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // The name matches with or without its layer in front.
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  step(4);  // 0.5 s of a 2 s state
  AnimatorStateInfo s = anim->GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(s.normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(s.length, 2.f);
  EXPECT_EQ(s.shortNameHash, Animator::StringToHash("Idle"));
  EXPECT_EQ(anim->GetInteger("HitID"), 2);  // default from the file
}

TEST_F(AnimatorTest, ConditionsOnFloatAndBoolParameters) {
  make(kLocomotion);
  step();
  // Not above the 0.1 threshold, so the animator must stay in Idle.
  anim->SetFloat("Vertical", 0.05f);
  step(3);
  EXPECT_EQ(state(), "Idle");
  anim->SetFloat("Vertical", 0.5f);
  step();
  EXPECT_EQ(state(), "Walk");
  anim->SetFloat("Vertical", 0.f);
  step();
  EXPECT_EQ(state(), "Idle");
  anim->SetBool("Eating", true);
  step();
  EXPECT_EQ(state(), "Eat");
  step(5);
  EXPECT_EQ(state(), "Eat");  // a bool keeps its value: nothing consumes it
  anim->SetBool("Eating", false);
  step();
  EXPECT_EQ(state(), "Idle");
}

// Every condition mode against values on both sides of its threshold.
TEST_F(AnimatorTest, ConditionModes) {
  // The value is a float for every kind of parameter; it is turned into a bool or an int when it
  // is set below.
  struct Case {
    const char* type;
    const char* mode;
    float threshold;
    float value;
    bool fires;
  };
  const Case cases[] = {
      {"Bool", "If", 0, 1, true},         {"Bool", "If", 0, 0, false},
      {"Bool", "IfNot", 0, 0, true},      {"Bool", "IfNot", 0, 1, false},
      {"Float", "Greater", 0.5f, 0.6f, true}, {"Float", "Greater", 0.5f, 0.5f, false},
      {"Float", "Less", 0.5f, 0.4f, true},    {"Float", "Less", 0.5f, 0.5f, false},
      {"Int", "Equals", 3, 3, true},      {"Int", "Equals", 3, 2, false},
      {"Int", "NotEqual", 3, 2, true},    {"Int", "NotEqual", 3, 3, false},
      {"Int", "Greater", 3, 4, true},     {"Int", "Less", 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + std::to_string(c.value));
    // A new world for each case, so no state or parameter is left over from the previous one.
    lstest::TestWorld w;
    GameObject* g = w->CreateGameObject("A");
    Animator* a = g->AddComponent<Animator>();
    // No defaultState is given, so the animator starts in the first state listed, A. A single step
    // then shows whether the condition let it move to B.
    a->runtimeAnimatorController = Controller(std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                                              R"("}], "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "p", "mode": ")" + c.mode +
                                              R"(", "threshold": )" + std::to_string(c.threshold) + "}]}]}");
    // The setter has to match the declared type, because a call of the wrong kind is ignored.
    if (std::string(c.type) == "Bool") a->SetBool("p", c.value != 0);
    else if (std::string(c.type) == "Float") a->SetFloat("p", c.value);
    else a->SetInteger("p", int(c.value));
    w->Frames(1, kDt);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.fires);
  }
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheState) {
  make(kLocomotion);
  step();
  anim->SetTrigger("Attack");
  step();
  ASSERT_EQ(state(), "Attack");
  // The step that took the transition left Attack at 0, so seven more reach 0.875 and the eighth
  // reaches exactly 1.
  step(7);  // 0.875 s into a 1 s state
  EXPECT_EQ(state(), "Attack");
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.875f);
  step();  // reaches 1.0
  EXPECT_EQ(state(), "Idle");
}

// In a looping state an exit time of 0.5 comes round at 0.5, 1.5 and so on. The condition is
// looked at when a step reaches such a point, so one that becomes true in between waits for the
// next pass.
TEST_F(AnimatorTest, LoopingExitTimeBelowOneIsOfferedOncePerPass) {
  make(R"({"parameters": [{"name": "go", "type": "Bool"}],
    "states": [{"name": "Loop", "length": 1, "loop": true}, {"name": "Out"}],
    "transitions": [{"from": "Loop", "to": "Out", "exitTime": 0.5, "conditions": [{"param": "go", "mode": "If"}]}]})");
  step(6);  // 0.75: the first pass's 0.5 went by with the condition false
  anim->SetBool("go", true);
  step(5);  // up to 1.375: no crossing of a pass's 0.5 yet
  EXPECT_EQ(state(), "Loop");
  step();  // 1.5
  EXPECT_EQ(state(), "Out");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
  make(kLocomotion);
  step();
  anim->SetTrigger("Attack");
  // GetBool also reads triggers, which shows whether one is still pending.
  EXPECT_TRUE(anim->GetBool("Attack"));
  step();
  EXPECT_EQ(state(), "Attack");
  EXPECT_FALSE(anim->GetBool("Attack"));
  g_hookLog.clear();
  // Any to Attack allows a self transition, so a trigger left set would have restarted the state
  // and held its time back.
  step(2);
  // Still the first attack: the Any State transition did not restart it.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  // A trigger nothing can use yet waits for its transition.
  anim->SetTrigger("Attack");
  // Set and reset between two steps, the trigger is never seen by a transition, so the time runs
  // on to 0.375.
  anim->ResetTrigger("Attack");
  step();
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f);
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionCanTakeIt) {
  // A condition without a mode behaves like If, and all conditions of a transition must hold
  // together.
  make(R"({"parameters": [{"name": "Go", "type": "Trigger"}, {"name": "ready", "type": "Bool"}],
    "states": [{"name": "A"}, {"name": "B"}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "Go"}, {"param": "ready"}]}]})");
  anim->SetTrigger("Go");
  // A pending trigger survives any number of steps here, since only a transition that is actually
  // taken uses it up.
  step(3);
  EXPECT_EQ(state(), "A");
  EXPECT_TRUE(anim->GetBool("Go"));  // not consumed: the transition did not fire
  anim->SetBool("ready", true);
  step();
  EXPECT_EQ(state(), "B");
  EXPECT_FALSE(anim->GetBool("Go"));
}

TEST_F(AnimatorTest, AnyStateTransitionsFromEveryStateAndSelfTransitionSwitch) {
  make(kLocomotion);
  step();
  anim->SetFloat("Vertical", 1);
  step();
  ASSERT_EQ(state(), "Walk");
  anim->SetTrigger("Death");
  step();
  EXPECT_EQ(state(), "Die");
  step(2);
  anim->SetTrigger("Death");  // canTransitionToSelf false: the death does not restart
  step();
  EXPECT_EQ(state(), "Die");
  // Two steps plus one since Die was entered at 0; a restart would have put it back to 0.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f);
  EXPECT_TRUE(anim->GetBool("Death"));  // unused, so still set
  // Left set, it would send the animator from Attack straight back to Die on a following step.
  anim->ResetTrigger("Death");
  // Attack's Any State transition may restart Attack itself (the stock default).
  anim->SetTrigger("Attack");
  step();
  ASSERT_EQ(state(), "Attack");
  step(2);
  anim->SetTrigger("Attack");
  step();
  EXPECT_EQ(state(), "Attack");
  // Without the restart this would read 0.375.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
}

// A hook is written either as a bare name, which keeps its default field values, or as an object
// that sets them. FlagHook uses the bare form and so drives the "busy" parameter declared above.
const char* kHooked = R"({
  "parameters": [{"name": "Attack", "type": "Trigger"}, {"name": "busy", "type": "Bool"}],
  "states": [{"name": "Idle", "length": 1, "loop": true, "hooks": [{"type": "ProbeHook", "label": "idle"}]},
             {"name": "Attack", "length": 1,
              "hooks": ["FlagHook", {"type": "WindowHook", "windowStart": 0.25, "windowEnd": 0.5},
                        {"type": "ProbeHook", "label": "atk"}]}],
  "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"param": "Attack"}]},
                  {"from": "Attack", "to": "Idle", "exitTime": 1}]
})";

TEST_F(AnimatorTest, HooksEnterUpdateExitInOrder) {
  make(kHooked);
  step();
  // The first step covers both the entry at 0 and an update at the new time.
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"idle:enter@0.000", "idle:update@0.125"}));
  g_hookLog.clear();
  anim->SetTrigger("Attack");
  step();
  // The step that takes the transition updates Idle, then enters Attack and leaves Idle.
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"idle:update@0.250", "atk:enter@0.000", "idle:exit@0.250"}));
  // Set by FlagHook as Attack was entered.
  EXPECT_TRUE(anim->GetBool("busy"));
  g_hookLog.clear();
  step(8);  // Attack runs 0.125 .. 1.0, then leaves
  // Eight updates, then Idle's enter and Attack's exit. The new state enters before the old one
  // exits, so an exit hook has the last word on a parameter that both touch.
  ASSERT_EQ(g_hookLog.size(), 10u);
  EXPECT_EQ(g_hookLog.front(), "atk:update@0.125");
  EXPECT_EQ(g_hookLog[7], "atk:update@1.000");
  EXPECT_EQ(g_hookLog[8], "idle:enter@0.000");
  EXPECT_EQ(g_hookLog[9], "atk:exit@1.000");
  EXPECT_FALSE(anim->GetBool("busy"));
}

TEST_F(AnimatorTest, HookSeesNormalizedTimeWindow) {
  make(kHooked);
  WindowHook* window = anim->GetBehaviour<WindowHook>();
  ASSERT_NE(window, nullptr);
  EXPECT_FLOAT_EQ(window->windowStart, 0.25f);  // field values from the controller file
  step();
  anim->SetTrigger("Attack");
  // This step only enters Attack, at time 0, so the first value collected below belongs to 0.125.
  step();
  std::vector<bool> seen;
  for (int i = 0; i < 6; ++i) {
    step();
    seen.push_back(window->inWindow);
  }
  // 0.125, 0.25, 0.375, 0.5, 0.625, 0.75
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false, false}));
}

TEST_F(AnimatorTest, HooksAreOnePerAnimatorWithTheirOwnFields) {
  make(kHooked);
  GameObject* other = tw->CreateGameObject("Other");
  Animator* b = other->AddComponent<Animator>();
  // Both animators use the same controller object, yet each must own separate hook instances, or
  // one would overwrite the other's state.
  b->runtimeAnimatorController = anim->runtimeAnimatorController;
  step();
  ProbeHook* ha = anim->GetBehaviour<ProbeHook>();
  ProbeHook* hb = b->GetBehaviour<ProbeHook>();
  ASSERT_TRUE(ha && hb);
  EXPECT_NE(ha, hb);
  // Two states carry a ProbeHook; the lookup returns the one on Idle, listed first.
  EXPECT_EQ(ha->label, "idle");
}

TEST_F(AnimatorTest, BlendCallsEnterAtStartAndExitAtEnd) {
  make(R"({"parameters": [{"name": "go", "type": "Trigger"}],
    "states": [{"name": "A", "loop": true, "hooks": [{"type": "ProbeHook", "label": "a"}]},
               {"name": "B", "loop": true, "hooks": [{"type": "ProbeHook", "label": "b"}]}],
    "transitions": [{"from": "A", "to": "B", "duration": 0.25, "conditions": [{"param": "go"}]}]})");
  step();
  anim->SetTrigger("go");
  // The blend starts on this step with B at 0 and A at 0.25. Its 0.25 s then take two more steps,
  // during which both states advance and both hooks update.
  step();
  EXPECT_TRUE(anim->IsInTransition(0));
  EXPECT_EQ(state(), "A");  // the source stays current while blending
  EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("B"));
  g_hookLog.clear();
  step();  // 0.125 of 0.25
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"a:update@0.375", "b:update@0.125"}));
  g_hookLog.clear();
  step();  // blend done
  // A is updated one last time before its exit, which comes only when the blend is over.
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"a:update@0.500", "b:update@0.250", "a:exit@0.500"}));
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_EQ(state(), "B");
  // B keeps the time it gathered during the blend and does not start again.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  make(R"({"parameters": [{"name": "go", "type": "Trigger"}],
    "states": [{"name": "Walk", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Footstep", "arg": 7}]},
               {"name": "Shot", "length": 1, "events": [{"time": 0.25, "function": "Footstep", "arg": 1},
                                                         {"time": 0, "function": "Footstep", "arg": 0}]}],
    "transitions": [{"from": "Any", "to": "Shot", "conditions": [{"param": "go"}], "canTransitionToSelf": false}]})");
  step(4);  // 0.5 exactly: the event at 0.5 is on the next step's range [0.5, 0.625)
  EXPECT_TRUE(sink->steps.empty());
  step();
  EXPECT_EQ(sink->steps, (std::vector<float>{7}));
  // The time goes from 0.625 to 2.625, passing 1.5 and 2.5, which adds two events to the first.
  step(8 * 2);  // two more passes
  EXPECT_EQ(sink->steps.size(), 3u);
  sink->steps.clear();
  anim->SetTrigger("go");
  step();
  ASSERT_EQ(state(), "Shot");
  step(24);  // a non-looping state keeps running past 1; its events fire once
  // The events fire in order of time, not in the order listed. The one at 0 fires too, because the
  // first step's range includes its start.
  EXPECT_EQ(sink->steps, (std::vector<float>{0, 1}));
}

TEST_F(AnimatorTest, EventsAcrossABigStepStillFireEachPass) {
  make(R"({"states": [{"name": "Walk", "length": 0.1, "loop": true, "events": [{"time": 0.5, "function": "Footstep"}]}]})");
  // The time runs from 0 to 3 in one step and must collect the events at 0.5, 1.5 and 2.5.
  tw->Frames(1, 0.3f);  // three passes in one frame
  EXPECT_EQ(sink->steps.size(), 3u);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtTheNextStep) {
  make(kHooked);
  step();
  g_hookLog.clear();
  // The arguments are the state, the layer and the normalized time to start from.
  anim->Play("Attack", 0, 0.5f);
  EXPECT_EQ(state(), "Idle");  // applied at the next animator step
  step();
  EXPECT_EQ(state(), "Attack");
  // A jump enters at 0.5 and advances within the same step, giving 0.625. A state entered through
  // a transition stays at its start time until the next step.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.625f);
  EXPECT_EQ(g_hookLog.at(0), "atk:enter@0.500");
  // Idle leaves at 0.125, the time it already had, as it gets no update on the step that jumps
  // away.
  EXPECT_EQ(g_hookLog.at(1), "idle:exit@0.125");
  // Play of the current state without a time keeps it going.
  anim->Play("Attack");
  step();
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  // By hash, restarting at 0.
  anim->Play(Animator::StringToHash("Attack"), 0, 0.f);
  step();
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
}

TEST_F(AnimatorTest, CrossFadeBlendsForTheGivenTime) {
  make(kLocomotion);
  step();
  anim->CrossFadeInFixedTime("Walk", 0.25f);
  // At 0 the Walk to Idle transition would take the animator out again.
  anim->SetFloat("Vertical", 1);  // keeps Walk once there
  step();
  EXPECT_TRUE(anim->IsInTransition(0));
  step(2);
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_EQ(state(), "Walk");
}

TEST_F(AnimatorTest, ControllerSwapKeepsSharedParameters) {
  make(kLocomotion);
  step();
  anim->SetFloat("Vertical", 0.75f);
  anim->SetBool("Eating", true);
  anim->SetInteger("HitID", 5);
  step();
  // Values carry over when both the name and the type match. HitID changes from Int to Float and
  // so loses its 5, and Eating does not exist here.
  anim->runtimeAnimatorController = Controller(R"({
    "parameters": [{"name": "Vertical", "type": "Float"}, {"name": "HitID", "type": "Float"},
                   {"name": "Death", "type": "Trigger"}, {"name": "DeathID", "type": "Int", "default": 1}],
    "states": [{"name": "Lying", "loop": true}, {"name": "Dead"}],
    "transitions": [{"from": "Any", "to": "Dead", "conditions": [{"param": "Death"}]}]})");
  // The new controller's starting state is in place at once, before any step.
  EXPECT_EQ(state(), "Lying");
  EXPECT_FLOAT_EQ(anim->GetFloat("Vertical"), 0.75f);
  EXPECT_FLOAT_EQ(anim->GetFloat("HitID"), 0.f);  // same name, other kind: a fresh default
  EXPECT_EQ(anim->GetInteger("DeathID"), 1);
  EXPECT_FALSE(anim->HasParameter("Eating"));
  anim->SetTrigger("Death");
  step();
  EXPECT_EQ(state(), "Dead");
}

TEST_F(AnimatorTest, UpdateModeAndSpeed) {
  make(kLocomotion);
  Time::timeScale = 0;
  // No scaled time passes, so the animator in Normal mode stands still.
  step(4);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
  anim->updateMode = AnimatorUpdateMode::UnscaledTime;
  // Unscaled time ignores the zero time scale: 0.5 s of a 2 s state adds 0.25.
  step(4);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  Time::timeScale = 1;
  anim->updateMode = AnimatorUpdateMode::Normal;
  anim->speed = 2;
  // Two steps at double speed count as 0.5 s, another 0.25 on top of the earlier value.
  step(2);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, SpeedParameterScalesAState) {
  make(R"({"parameters": [{"name": "rate", "type": "Float", "default": 0.5}],
    "states": [{"name": "A", "length": 1, "loop": true, "speedParameter": "rate"}]})");
  step(4);
  AnimatorStateInfo s = anim->GetCurrentAnimatorStateInfo(0);
  // 0.5 s at a rate of 0.5 is 0.25 of the 1 s state. The reported length is the time it really
  // takes, 1 / 0.5 = 2 s.
  EXPECT_FLOAT_EQ(s.normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(s.length, 2.f);
}

TEST_F(AnimatorTest, DampedFloatApproachesTarget) {
  make(kLocomotion);
  float prev = 0;
  for (int i = 0; i < 30; ++i) {
    // The last two values are the damping time and the time that has passed. That time is passed
    // in, so no world step is needed; each call closes part of the gap and must neither fall back
    // nor overshoot.
    anim->SetFloat("Vertical", 1.f, 0.5f, 0.1f);
    float v = anim->GetFloat("Vertical");
    EXPECT_GE(v, prev);
    EXPECT_LE(v, 1.f);
    prev = v;
  }
  EXPECT_GT(prev, 0.9f);
  // Without damping values the parameter is set at once.
  anim->SetFloat("Vertical", 0.f);
  EXPECT_FLOAT_EQ(anim->GetFloat("Vertical"), 0.f);
}

TEST_F(AnimatorTest, UnknownParametersAndStatesAreIgnored) {
  make(kLocomotion);
  // Drains earlier messages so that only the warnings from this test are counted.
  Debug::TakeBuffered();
  anim->SetBool("nope", true);
  anim->SetBool("nope", true);
  anim->SetInteger("Vertical", 3);  // a Float
  anim->Play("Nowhere");
  EXPECT_FALSE(anim->GetBool("nope"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Vertical"), 0.f);
  step();
  EXPECT_EQ(state(), "Idle");
  int warnings = 0;
  for (auto& l : Debug::TakeBuffered()) warnings += l.level == LogLevel::Warning;
  // One each for nope, Vertical and Nowhere; the second SetBool and the GetBool on nope add none.
  EXPECT_EQ(warnings, 3);  // one per name, not per call
}

TEST_F(AnimatorTest, DisableAndEnableStartsOver) {
  make(kLocomotion);
  step();
  anim->SetBool("Eating", true);
  step(2);
  ASSERT_EQ(state(), "Eat");
  go->SetActive(false);
  step();
  go->SetActive(true);
  EXPECT_EQ(state(), "Idle");
  // By default a deactivation drops parameter values as well as the state. If Eating had stayed
  // true, the next step would lead back to Eat.
  EXPECT_FALSE(anim->GetBool("Eating"));
  // With this set, both survive, so the animator is still in Eat after being switched off and on.
  anim->keepAnimatorStateOnDisable = true;
  anim->SetBool("Eating", true);
  step(2);
  anim->setEnabled(false);
  anim->setEnabled(true);
  EXPECT_EQ(state(), "Eat");
}

TEST_F(AnimatorTest, AnimatorStartedDisabledPlaysFromTheStartWhenEnabled) {
  make(R"({"states": [{"name": "Open", "length": 1}]})");
  anim->setEnabled(false);
  // These steps pass while the animator is disabled and must not be made up for later; only the
  // two after enabling count.
  step(5);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
  anim->setEnabled(true);
  step(2);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, BonesByNameAndLookAt) {
  make(R"({"layers": [{"name": "Base Layer", "ikPass": true, "states": [{"name": "Idle", "loop": true}]}]})");
  GameObject* hips = tw->CreateGameObject("mixamorig:Hips", &go->transform());
  GameObject* head = tw->CreateGameObject("mixamorig:Head", &hips->transform());
  head->transform().setLocalPosition({0, 1.7f, 0});
  // Bones are found through the names of the child objects, prefix included. With no hand in this
  // rig, the LeftHand lookup gives null.
  EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::Head), &head->transform());
  EXPECT_EQ(anim->GetBoneTransform("mixamorig:Hips"), &hips->transform());
  EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::LeftHand), nullptr);

  // The IK receiver looks to the right with full weight.
  sink->lookTarget = {10, 1.7f, 0};
  sink->lookWeight = 1;
  step();
  EXPECT_EQ(sink->ikLayers, (std::vector<int>{0}));
  Vector3 f = head->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  EXPECT_NEAR(f.z, 0, 1e-4);
  // The turn must start from the head's own pose each time; adding it to the previous result would
  // carry the head past the target.
  step(3);  // no drift from step to step
  EXPECT_NEAR(head->transform().forward().x, 1, 1e-4);
  // Weight 0: the head goes back to its own pose.
  sink->lookWeight = 0;
  step();
  EXPECT_NEAR(head->transform().forward().z, 1, 1e-4);
}

TEST_F(AnimatorTest, LookAtClampLimitsTheTurn) {
  // No ikPass is set here. If the sink's OnAnimatorIK ran, it would replace the look values below
  // with its own weight of 0.
  make(R"({"states": [{"name": "Idle", "loop": true}]})");
  GameObject* head = tw->CreateGameObject("Head", &go->transform());
  anim->SetLookAtPosition({0, 0, -10});  // straight behind
  // Only the head turns, with body and eyes at 0. A clamp of 0.5 leaves half of the 180 degree
  // range, hence 90, where the dot product with forward is 0.
  anim->SetLookAtWeight(1, 0, 1, 0, 0.5f);
  step();
  // At most 90 degrees away from facing forward.
  EXPECT_NEAR(glm::dot(head->transform().forward(), Vector3(0, 0, 1)), 0, 1e-3);
}

TEST_F(AnimatorTest, SeveralLayersRunTheirOwnStates) {
  // Parameters are shared by the layers, while each layer has its own states and transitions. Idle
  // has no transition, so aim affects Upper alone.
  make(R"({"parameters": [{"name": "aim", "type": "Bool"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "Idle", "loop": true}]},
               {"name": "Upper", "weight": 0.5, "states": [{"name": "Rest", "loop": true}, {"name": "Aim", "loop": true}],
                "transitions": [{"from": "Rest", "to": "Aim", "conditions": [{"param": "aim"}]}]}]})");
  EXPECT_EQ(anim->layerCount(), 2);
  EXPECT_EQ(anim->GetLayerIndex("Upper"), 1);
  EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 0.5f);
  anim->SetBool("aim", true);
  step();
  EXPECT_EQ(state(0), "Idle");
  EXPECT_EQ(state(1), "Aim");
  // Cleared before the jump, or Rest would pass straight on to Aim. No transition leads back from
  // Aim, so Play is needed to return.
  anim->SetBool("aim", false);
  anim->Play("Rest");  // layer -1: the first layer that has it
  step();
  EXPECT_EQ(state(1), "Rest");
}

TEST_F(AnimatorTest, RebindResetsStatesAndParameters) {
  make(kLocomotion);
  anim->SetFloat("Vertical", 1);
  step(3);
  ASSERT_EQ(state(), "Walk");
  // Acts at once, without a step. Vertical goes back to its default too, so the animator will not
  // walk off again on the next step.
  anim->Rebind();
  EXPECT_EQ(state(), "Idle");
  EXPECT_FLOAT_EQ(anim->GetFloat("Vertical"), 0.f);
}

TEST_F(AnimatorTest, AnimatorsAdvanceOnlyWhileActiveAndEnabled) {
  make(kLocomotion);
  auto& svc = tw->service<AnimationService>();
  EXPECT_EQ(svc.animatorCount(), 1u);
  anim->setEnabled(false);
  EXPECT_EQ(svc.animatorCount(), 0u);
  anim->setEnabled(true);
  // A frame is run before counting, so that the destruction has taken effect and the animator has
  // left the service.
  tw->Destroy(go);
  step();
  EXPECT_EQ(svc.animatorCount(), 0u);
}

}  // namespace
