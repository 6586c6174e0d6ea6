// Content that would crash the game (a prefab holding itself, trees and values nested far too deep)
// is refused with the file and the JSON pointer, and the scene that was playing stays as it was.
#include <gtest/gtest.h>

#include "engine/core/json_limits.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

struct ShellTuning {
  std::shared_ptr<Prefab> shell;
  static void Describe(TypeInfo<ShellTuning>& t) { t.field("shell", &ShellTuning::shell); }
};

// Gives bad content three ways in: shell names a prefab directly, weapon reaches one through a
// tuning asset, and spread takes a plain JSON value that can be nested far too deep.
class ShellGun : public Behaviour {
 public:
  std::shared_ptr<Prefab> shell;
  std::shared_ptr<ShellTuning> weapon;
  std::vector<float> spread;
  static void Describe(TypeInfo<ShellGun>& t) {
    t.inherit<Behaviour>().field("shell", &ShellGun::shell).field("weapon", &ShellGun::weapon).field("spread", &ShellGun::spread);
  }
};

// Copies its own object while it starts up: a loop that only the engine can stop.
class SelfCopier : public Behaviour {
 public:
  // Static, because every copy is an object of its own and the total has to run across them. It
  // outlives a test, so it must be set to 0 before the component is added.
  static inline int copies = 0;
  void Awake() override {
    ++copies;
    Instantiate(gameObject());
  }
  static void Describe(TypeInfo<SelfCopier>& t) { t.inherit<Behaviour>(); }
};

}  // namespace

LS_COMPONENT(ShellGun);
LS_COMPONENT(SelfCopier);

class ContentLimits : public ::testing::Test {
 protected:
  // Clearing the cache keeps a prefab read by an earlier test from answering for a file of the
  // same name here. Asset paths then resolve inside the test world's folder, and kept stands for
  // the scene that is playing.
  void SetUp() override {
    Assets::ClearCache();
    Assets::SetContentRoot(tw.dataDir());
    kept = tw->CreateGameObject("Before");
  }
  // The cache and the content root belong to Assets, not to this fixture, so both are put back for
  // later tests.
  void TearDown() override {
    Assets::ClearCache();
    Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
  }
  // Loading must fail with every part of `expect` in the message and leave the old scene alone.
  void ExpectRefused(const std::string& sceneText, const std::vector<std::string>& expect) {
    const auto file = tw.write("scene.json", sceneText);
    const std::size_t roots = tw->roots().size();
    try {
      tw->LoadSceneFile(file);
      ADD_FAILURE() << "the scene loaded";
    } catch (const ContentError& e) {
      // An exception of another type is not caught here and fails the test, so the error's type is
      // checked along with its text.
      const std::string m = e.what();
      for (const std::string& part : expect) EXPECT_NE(m.find(part), std::string::npos) << m.substr(0, 600);
      EXPECT_LT(m.size(), 2000u) << "an error message names the place, it does not print the content";
    }
    EXPECT_TRUE(kept) << "the scene that was playing is still there";
    EXPECT_EQ(tw->roots().size(), roots);
  }
  lstest::TestWorld tw;
  Ref<GameObject> kept;
};

TEST_F(ContentLimits, APrefabThatContainsItselfIsRefusedBeforeAnythingIsBuilt) {
  tw.write("prefabs/self.json", R"({"name": "Self", "children": [{"name": "Arm", "children": [{"prefab": "prefabs/self.json"}]}]})");
  tw.write("prefabs/ping.json", R"({"name": "Ping", "children": [{"prefab": "prefabs/pong.json"}]})");
  tw.write("prefabs/pong.json", R"({"name": "Pong", "children": [{"prefab": "prefabs/ping.json"}]})");
  tw.write("prefabs/gun.json",
           R"({"name": "Gun", "components": [{"type": "ShellGun", "fields": {"shell": "asset:prefabs/gun.json"}}]})");
  tw.write("prefabs/rifle.json",
           R"({"name": "Rifle", "components": [{"type": "ShellGun", "fields": {"weapon": "asset:weapons/rifle.json"}}]})");
  tw.write("weapons/rifle.json", R"({"shell": "asset:prefabs/rifle.json"})");
  // The fragments are searched for one by one. The pointer starts at the root of the prefab file,
  // not of the scene that uses it, and the arrows list the files in the order they were entered
  // until one repeats.
  struct Case {
    const char* prefab;
    std::vector<std::string> expect;
  } cases[] = {
      {"prefabs/self.json",
       {"self.json: /children/0/children/0/prefab: the prefab contains itself (prefabs/self.json -> prefabs/self.json)"}},
      {"prefabs/ping.json", {"ping.json: /children/0/prefab", "(prefabs/ping.json -> prefabs/pong.json -> prefabs/ping.json)"}},
      {"prefabs/gun.json", {"gun.json: /components/0/fields/shell", "contains itself"}},
      {"prefabs/rifle.json",
       {"rifle.json: /components/0/fields/weapon", "(prefabs/rifle.json -> weapons/rifle.json -> prefabs/rifle.json)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    ExpectRefused(std::string(R"({"name": "S", "objects": [{"name": "Holder", "children": [{"prefab": ")") + c.prefab +
                      R"("}]}]})",
                  c.expect);
    // Spawned at run time (a shell at the first shot) it is refused the same way.
    EXPECT_THROW(Assets::Get<Prefab>(c.prefab), ContentError);
  }
}

// Works in loops, not by recursion, so a hundred thousand levels cost no stack here. Nested(2,
// "[", "1", "]") gives [[1]]; with an empty leaf the innermost pair is empty but still counts as a
// level.
std::string Nested(int levels, const std::string& open, const std::string& leaf, const std::string& close) {
  std::string s;
  s.reserve(static_cast<std::size_t>(levels) * (open.size() + close.size()) + leaf.size());
  for (int i = 0; i < levels; ++i) s += open;
  s += leaf;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

TEST_F(ContentLimits, TreesAndValuesNestedTooDeepAreRefusedWithTheirPointer) {
  // Ten thousand levels of children.
  ExpectRefused(R"({"name": "S", "objects": [)" + Nested(10000, R"({"name": "N", "children": [)", "{}", "]}") + "]}",
                {"scene.json: /objects/0/children/0/children/0/", "nested deeper than 256 levels"});
  // A field value a hundred thousand levels deep.
  ExpectRefused(R"({"name": "S", "objects": [{"name": "G", "components": [{"type": "ShellGun", "fields": {"spread": )" +
                    Nested(100000, "[", "1", "]") + "}}]}]}",
                {"scene.json: /objects/0/components/0/fields/spread/0/0/0/", "nested deeper than 256 levels"});
  // A chain of prefabs, each file shallow, that nests objects past what any level needs.
  for (int i = 0; i < 140; ++i) {
    // File i holds one object and a reference to file i + 1, so no single file comes near 256 JSON
    // levels. Together chain0 to chain140 nest 141 objects, which is past the separate limit of
    // 128.
    tw.write("prefabs/chain" + std::to_string(i) + ".json",
             R"({"name": "L)" + std::to_string(i) + R"(", "children": [{"prefab": "prefabs/chain)" +
                 std::to_string(i + 1) + R"(.json"}]})");
  }
  tw.write("prefabs/chain140.json", R"({"name": "End"})");
  ExpectRefused(R"({"name": "S", "objects": [{"prefab": "prefabs/chain0.json"}]})",
                {"scene.json: /objects/0/children/0/children/0/", "objects nested deeper than 128 levels"});
}

TEST_F(ContentLimits, ASceneWithABadNameIsRefusedBeforeTheOldSceneGoes) {
  // Each value is valid JSON but not a string, so it gets past the parser and has to be caught by
  // the check on the name.
  for (const char* name : {"5", "null", R"(["Menu"])", R"({"n": 1})"}) {
    SCOPED_TRACE(name);
    ExpectRefused(std::string(R"({"name": )") + name + R"(, "objects": [{"name": "New"}]})",
                  {"scene.json: /name: expected a string"});
    EXPECT_EQ(GameObject::Find("New"), nullptr);
  }
  // The counterpart: with a proper name the scene loads and the old object goes, with no frame run
  // in between. A loader that refused everything would fail here.
  tw->LoadSceneFile(tw.write("good.json", R"({"name": "Good", "objects": [{"name": "New"}]})"));
  EXPECT_EQ(tw->activeScene().name, "Good");
  EXPECT_FALSE(kept);
}

TEST_F(ContentLimits, AnObjectCopyingItselfWhileItStartsIsStopped) {
  // Throws away messages buffered earlier, so the search below sees what this test caused.
  Debug::TakeBuffered();
  SelfCopier::copies = 0;
  GameObject* go = tw->CreateGameObject("Copier");
  go->AddComponent<SelfCopier>();
  // Awake runs inside AddComponent, so reaching this line already shows that the chain ended. At
  // least 2 means that the original and one copy woke; the upper bound does not pin the engine's
  // exact limit.
  EXPECT_LE(SelfCopier::copies, 40);
  EXPECT_GE(SelfCopier::copies, 2);
  bool reported = false;
  for (const auto& l : Debug::TakeBuffered()) reported |= l.text.find("refused") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST(JsonLimits, DepthIsCountedFromTheTopAndTheMessageStaysShort) {
  // 256 levels pass and 257 do not, so the limit itself is still allowed.
  EXPECT_NO_THROW(ParseJson(Nested(256, "[", "", "]"), "t"));
  EXPECT_THROW(ParseJson(Nested(257, "[", "", "]"), "t"), ContentError);
  try {
    // The deep value is in the second element of a, hence index 1. Its key needs JSON Pointer
    // escaping, where ~ becomes ~0 and / becomes ~1, so b~/ reads b~0~1.
    ParseJson(R"({"a": [0, {"b~/": )" + Nested(300, "[", "", "]") + "}]}", "file.json");
    ADD_FAILURE();
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("file.json: /a/1/b~0~1/0/0/", 0), 0u) << e.what();
  }
  EXPECT_THROW(ParseJson("{\"a\": ", "t"), ContentError);
  EXPECT_EQ(BriefJson(json(std::string(500, 'x'))).size(), 83u);
}

// Found by fuzzing: a reference with a NUL in it named the content folder itself, and reading a
// folder as a file threw a stream error instead of a content error; the message quoting the NUL
// ended at it.
TEST_F(ContentLimits, AReferenceToAFolderOrWithANulIsAContentError) {
  tw.write("prefabs/real.json", R"({"name": "Real"})");
  struct {
    // A std::string built with an explicit length, since a const char* would be cut at the first
    // NUL.
    std::string ref;
    const char* message;
  } cases[] = {
      {std::string("asset:\0prefabs/real.json", 25), "holds a NUL character"},
      {"asset:prefabs", "not a content file"},
      {"asset:.", "not a content file"},
      {"asset:../x.json", "leaves the content folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Built as json and dumped, because dump writes the NUL as an escape and the scene file stays
    // valid JSON.
    const json scene = {{"name", "S"},
                        {"objects", json::array({{{"name", "Gun"},
                                                  {"components", json::array({{{"type", "ShellGun"},
                                                                               {"fields", {{"shell", c.ref}}}}})}}})}};
    ExpectRefused(scene.dump(), {"/objects/0/components/0/fields/shell", c.message});
    // A prefab key takes the bare path, so the six characters of "asset:" are cut off. Both routes
    // must give the same message.
    ExpectRefused(json({{"name", "S"}, {"objects", json::array({{{"prefab", c.ref.substr(6)}}})}}).dump(),
                  {"/objects/0", c.message});
  }
}
