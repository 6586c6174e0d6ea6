/*
 * These tests feed controller JSON to the animator loader and check both what it refuses and what
 * it keeps. One group parses text directly and compares error messages or parsed fields, ending
 * with a live Animator that runs the parsed controller. The other writes files into a test world's
 * data folder and loads them through the asset store, so path resolution, sharing and error
 * reporting are covered too. That group swaps the global content root and cache, which its fixture
 * must put back after each test.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Smallest possible state hook: one integer field, which is enough to test a hook with field
// values, a misspelt field and a value of the wrong type.
class NoteHook : public StateMachineBehaviour {
 public:
  int count = 0;
  // The string given here is the key the JSON must use, so "cuont" is refused as an unknown field
  // while "count": 3 lands in the member.
  static void Describe(TypeInfo<NoteHook>& t) { t.field("count", &NoteHook::count); }
};

}  // namespace

LS_STATE_BEHAVIOUR(NoteHook);

namespace {

// Only ContentError becomes a result. Any other exception escapes and fails the whole test, so the
// texts passed in must be well-formed JSON even when the controller they describe is wrong.
std::string ParseError(const std::string& text) {
  try {
    AnimatorController::FromJson(json::parse(text), "t");
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

// Broken controllers are refused with the place and the reason.
TEST(AnimatorControllerLoad, BadFilesNameThePlace) {
  // The expected text is a fragment of the message: the JSON path of the offending value, then the
  // reason.
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each text should break one rule only, or another check may answer first. The transitions to
  // "C" and from "X" carry an exitTime for this reason: without it they would also break the rule
  // that a transition needs a condition or an exit time. Indices in the paths count from 0, so the
  // second state "A" is reported at /states/1.
  const Case cases[] = {
      {R"({"states": []})", "/states: a layer needs at least one state"},
      {R"({"states": [{"name": "A", "length": 0}]})", "/states/0/length: a state's length must be above 0"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name: a second state named \"A\""},
      {R"({"states": [{"name": "A", "lenght": 1}]})", "/states/0/lenght: unknown key \"lenght\""},
      {R"({"defaultState": "B", "states": [{"name": "A"}]})", "/defaultState: no state named \"B\""},
      {R"({"parameters": [{"name": "p", "type": "Double"}], "states": [{"name": "A"}]})",
       "/parameters/0/type: expected one of Float, Int, Bool, Trigger"},
      {R"({"parameters": [{"name": "p", "type": "Int", "default": 1.5}], "states": [{"name": "A"}]})",
       "/parameters/0/default: expected an integer"},
      {R"({"parameters": [{"name": "p", "type": "Bool"}, {"name": "p", "type": "Float"}], "states": [{"name": "A"}]})",
       "/parameters/1/name: a second parameter named \"p\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})",
       "/transitions/0/to: no state named \"C\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "X", "to": "A", "exitTime": 1}]})",
       "/transitions/0/from: no state named \"X\" (or \"Any\")"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
       "/transitions/0: a transition needs a condition or an exit time"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "q"}]}]})",
       "/transitions/0/conditions/0/param: no parameter named \"q\""},
      {R"({"parameters": [{"name": "b", "type": "Bool"}], "states": [{"name": "A"}, {"name": "B"}],
          "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "b", "mode": "Greater"}]}]})",
       "/transitions/0/conditions/0/mode: a Bool or Trigger parameter takes If or IfNot"},
      {R"({"parameters": [{"name": "f", "type": "Float"}], "states": [{"name": "A"}, {"name": "B"}],
          "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "f", "mode": "Equals"}]}]})",
       "/transitions/0/conditions/0/mode: a Float parameter takes Greater or Less"},
      {R"({"states": [{"name": "A", "hooks": ["NoSuchHook"]}]})", "/states/0/hooks/0: unknown state hook type \"NoSuchHook\""},
      {R"({"states": [{"name": "A", "hooks": [{"type": "NoteHook", "cuont": 1}]}]})",
       "/states/0/hooks/0/cuont: unknown field \"cuont\" of NoteHook"},
      {R"({"states": [{"name": "A", "hooks": [{"type": "NoteHook", "count": "x"}]}]})",
       "/states/0/hooks/0/count: expected an integer"},
      {R"({"states": [{"name": "A", "events": [{"time": 1.5, "function": "F"}]}]})",
       "/states/0/events/0/time: an event time is a normalized time from 0 to 1"},
      {R"({"states": [{"name": "A", "events": [{"time": 0.5}]}]})", "/states/0/events/0: missing \"function\""},
      {R"({"layers": [{"name": "L", "states": [{"name": "A"}]}, {"name": "L", "states": [{"name": "A"}]}]})",
       "/layers/1/name: a second layer named \"L\""},
  };
  for (const Case& c : cases) {
    // Every case fails on the same EXPECT line, so the trace is what tells which JSON text was at
    // fault.
    SCOPED_TRACE(c.text);
    std::string err = ParseError(c.text);
    EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err;
  }
}

TEST(AnimatorControllerLoad, GoodFileKeepsWhatItSays) {
  auto c = AnimatorController::FromJson(json::parse(R"({
    "parameters": [{"name": "speed", "type": "Float", "default": 0.5}, {"name": "go", "type": "Trigger"}],
    "states": [{"name": "Idle", "length": 2, "loop": true, "tag": "calm"},
               {"name": "Run", "speed": 1.5, "hooks": [{"type": "NoteHook", "count": 3}],
                "events": [{"time": 0.25, "function": "Step", "arg": "left"}]}],
    "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1, "conditions": [{"param": "go"}]},
                    {"from": "Run", "to": "Idle", "exitTime": 0.9}]})"), "c");
  // The text has no "layers" key; its top-level states must become a single layer, which gets the
  // default name checked below. ASSERT stops the test before layers[0] is read from an empty list.
  ASSERT_EQ(c->layers.size(), 1u);
  const auto& l = c->layers[0];
  EXPECT_EQ(l.name, "Base Layer");
  EXPECT_EQ(l.states[0].tag, "calm");
  EXPECT_FLOAT_EQ(c->parameters[0].defaultFloat, 0.5f);
  EXPECT_EQ(l.transitions[0].conditions[0].mode, AnimatorConditionMode::If);  // a trigger's default mode
  EXPECT_FALSE(l.transitions[0].hasExitTime);
  EXPECT_TRUE(l.transitions[1].hasExitTime);  // implied by exitTime
  EXPECT_FLOAT_EQ(l.transitions[1].exitTime, 0.9f);
  EXPECT_EQ(l.states[1].events[0].arg, json("left"));
  // A state can be looked up by its layer-qualified name, and the result is its index in the
  // layer: Run is listed second, so 1.
  EXPECT_EQ(l.FindState("Base Layer.Run"), 1);

  lstest::TestWorld tw;
  GameObject* go = tw->CreateGameObject("A");
  Animator* a = go->AddComponent<Animator>();
  // No frame is run after this assignment, so the hook and the starting state have to be available
  // as soon as the controller is set.
  a->runtimeAnimatorController = c;
  NoteHook* h = a->GetBehaviour<NoteHook>();
  ASSERT_NE(h, nullptr);
  // The member starts at 0, so 3 can only have come from the hook's entry in the JSON.
  EXPECT_EQ(h->count, 3);
  // With no defaultState given, the layer starts in the first listed state, Idle, which carries
  // the tag.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("calm"));
}

// A controller asset referenced from a scene file, shared by every animator that names it.
class ControllerAssetTest : public ::testing::Test {
 protected:
  // The old root is saved before it is replaced. Clearing the cache keeps an asset loaded under
  // another root from answering for the same relative path.
  void SetUp() override {
    saved = Assets::ContentRoot();
    Assets::SetContentRoot(tw.dataDir());
    Assets::ClearCache();
  }
  // Clearing after the root is restored leaves no controller from this test's folder cached for
  // later tests.
  void TearDown() override {
    Assets::SetContentRoot(saved);
    Assets::ClearCache();
  }
  // As a member it is built before SetUp, which needs its data folder, and destroyed only after
  // TearDown has moved the content root away.
  lstest::TestWorld tw;
  std::filesystem::path saved;
};

TEST_F(ControllerAssetTest, SceneObjectsShareTheLoadedController) {
  tw.write("animators/crosshair.json", R"({"states": [{"name": "ZoomOut", "loop": true}, {"name": "ZoomIn", "length": 0.25}]})");
  // A names the controller with the "asset:" prefix and B without it; both spellings must lead to
  // the same cached object.
  json obj = json::parse(R"({"name": "Crosshair", "children": [
      {"name": "A", "components": [{"type": "Animator", "fields": {"runtimeAnimatorController": "asset:animators/crosshair.json"}}]},
      {"name": "B", "components": [{"type": "Animator", "fields": {"runtimeAnimatorController": "animators/crosshair.json", "speed": 2}}]}]})");
  GameObject* root = InstantiateJson(tw.world(), obj, "test", nullptr);
  Animator* a = root->transform().Find("A")->gameObject().GetComponent<Animator>();
  Animator* b = root->transform().Find("B")->gameObject().GetComponent<Animator>();
  ASSERT_TRUE(a && b);
  // Compares the pointers, so two equal but separately loaded controllers would fail.
  EXPECT_EQ(a->runtimeAnimatorController, b->runtimeAnimatorController);
  EXPECT_FLOAT_EQ(b->speed, 2.f);
  // Sharing the controller must not share playback: moving A to ZoomIn has to leave B in ZoomOut,
  // its starting state.
  a->Play("ZoomIn");
  tw.frames(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("ZoomIn"));
  EXPECT_TRUE(b->GetCurrentAnimatorStateInfo(0).IsName("ZoomOut"));
}

TEST_F(ControllerAssetTest, BrokenAssetNamesTheFile) {
  tw.write("animators/bad.json", R"({"states": [{"name": "A", "length": -1}]})");
  try {
    Assets::Get<AnimatorController>("asset:animators/bad.json");
    FAIL() << "a broken controller loaded";
  } catch (const ContentError& e) {
    std::string m = e.what();
    // Both parts matter to someone fixing content: the file that was loaded and the place inside
    // it.
    EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find("/states/0/length"), std::string::npos) << m;
  }
}

}  // namespace
