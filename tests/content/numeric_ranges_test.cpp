// The game's own numbers have ranges: a weapon firing ten million pellets, a clip of 1e300 rounds, a
// massless body or a soldier firing every zero seconds is refused where it is written, with its place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/json_limits.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "player/weaponcontroller.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Each Case row holds a type, a field, a value as raw JSON text and a fragment the error must
// contain. The first test writes the value into a one-object scene file and then sends it to a
// live component through the console; the second puts it into a copy of the pistol asset. Both
// check where the error points as well as what it says. The fixture moves the global content root
// to the test's own folder and puts it back afterwards.
struct Case {
  const char* type;
  const char* field;
  const char* value;
  const char* message;
};

// Components in a scene file (the same rule serves prefabs and the console).
const Case kComponents[] = {
    {"raycastfire", "projectilecount", "10000000", "expected an integer from 1 to 100, got 10000000"},
    {"raycastfire", "projectilecount", "0", "from 1 to 100"},
    {"raycastfire", "range", "0", "above 0"},
    {"raycastfire", "damage", "-10", "from 0 to"},
    {"sniper", "clipSize", "1e300", "from 1 to 10000"},
    {"sniper", "clipSize", "0", "from 1 to 10000"},
    {"sniper", "clipSize", "-5", "from 1 to 10000"},
    {"sniper", "speed", "0", "above 0"},
    {"Rigidbody", "mass", "0", "expected a number above 0"},
    {"Rigidbody", "mass", "-2", "above 0"},
    {"NavMeshAgent", "speed", "-1", "from 0 to 1000"},
    {"NavMeshAgent", "radius", "0", "above 0"},
    {"CharacterController", "radius", "0", "above 0"},
    {"SphereCollider", "radius", "-1", "above 0"},
    {"BoxCollider", "size", "[1, -1, 1]", "from 0 to"},
    {"Camera", "fieldOfView", "0", "from 1 to 179"},
    {"Camera", "fieldOfView", "180", "from 1 to 179"},
    {"Light", "range", "-5", "above 0"},
    {"ParticleSystem", "maxParticles", "1000000000", "from 0 to 100000"},
    {"ParticleSystem", "startLifetime", "0", "above 0"},
    {"SoldierAI", "fireInterval", "0", "above 0"},
    {"SoldierAI", "magazine", "0", "from 1 to 10000"},
    {"SoldierAI", "burstMax", "1e9", "from 1 to 1000"},
    {"SoldierAI", "maxHealth", "-100", "above 0"},
    {"playercontroller", "runspeed", "-8", "from 0 to 100"},
    {"AudioSource", "volume", "2", "from 0 to 1"},
    {"Text", "fontSize", "100000", "from 1 to 500"},
    {"LevelManager", "totalZombie", "[5, 1e9]", "from 0 to 10000"},
};

// A weapon's tuning asset (content/weapons/*.json), one field changed from the pistol's.
const Case kWeaponAsset[] = {
    {"Weapons", "projectilecount", "10000000", "expected an integer from 1 to 100, got 10000000"},
    {"Weapons", "clipSize", "1e300", "expected an integer from 1 to 10000"},
    {"Weapons", "clipSize", "0", "from 1 to 10000"},
    {"Weapons", "clipSize", "-30", "from 1 to 10000"},
    {"Weapons", "ammo", "4294967296", "from 0 to"},
    {"Weapons", "range", "0", "above 0"},
    {"Weapons", "range", "-100", "above 0"},
    {"Weapons", "speed", "0", "above 0"},
    {"Weapons", "damage", "-35", "from 0 to"},
    {"Weapons", "force", "1e300", "from 0 to"},
    {"Weapons", "normalFOV", "0", "from 1 to 179"},
};

// The shipped pistol without its references to other content files (the test has its own folder).
json ShippedPistol() {
  // Reads straight from the source tree and not through Assets, because SetUp has already moved
  // the content root to the test folder.
  std::ifstream in(std::filesystem::path(LS_SOURCE_DIR) / "content/weapons/pistol.json");
  json w = ParseJson(in, "pistol.json");
  // erase returns the iterator after the removed entry, so the loop steps forward only when it
  // keeps one; stepping in both cases would skip entries.
  for (auto it = w.begin(); it != w.end();) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. Only
    // top-level string values are looked at; nested ones stay as they are.
    if (it->is_string() && it->get<std::string>().rfind("asset:", 0) == 0) it = w.erase(it);
    else ++it;
  }
  return w;
}

}  // namespace

class NumericRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache is emptied before the root moves, so that a reference loaded from the shipped
    // content is not answered from memory when the test folder holds a file of the same name.
    Assets::ClearCache();
    Assets::SetContentRoot(tw.dataDir());
  }
  void TearDown() override {
    Assets::ClearCache();
    Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
  }
  // Runs the lines as a console script against the fixture's world and returns the error stream
  // alone; normal output is dropped.
  std::string Console(const std::string& lines) {
    std::ostringstream out, err;
    engine::Console c(tw.world(), out, err);
    std::istringstream in(lines);
    c.RunScript(in);
    return err.str();
  }
  lstest::TestWorld tw;
};

TEST_F(NumericRanges, ComponentValuesOutOfRangeAreRefusedInScenesAndOnTheConsole) {
  for (const Case& c : kComponents) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value);
    // The value is pasted in without quotes, so 1e300 arrives as a number and [1, -1, 1] as an
    // array. For raycastfire.range the fields part reads {"range": 0}.
    const std::string scene = std::string(R"({"name": "Bad", "objects": [{"name": "Holder", "components": [{"type": ")") +
                              c.type + R"(", "fields": {")" + c.field + "\": " + c.value + "}}]}]}";
    const auto file = tw.write("bad.json", scene);
    try {
      // Only a ContentError counts as a refusal. If the load succeeds, ADD_FAILURE records it
      // without leaving the test, so the remaining cases still run.
      tw->LoadSceneFile(file);
      ADD_FAILURE() << "the scene loaded";
    } catch (const ContentError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(file.string() + ": /objects/0/components/0/fields/" + c.field), std::string::npos) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
    EXPECT_EQ(tw->roots().size(), 0u) << "nothing half-built stays behind";

    // The console refuses the same value on a live component and leaves it as it was.
    GameObject* holder = tw->CreateGameObject("Live");
    holder->SetActive(false);  // no start-up: only the field matters
    Component* comp = holder->AddComponent(c.type);
    ASSERT_NE(comp, nullptr);
    // The field is read through the type's reflection data and compared as text, so one check
    // serves integers, floats, vectors and ranges alike.
    const std::string before = comp->type()->findField(c.field)->at(comp->self()).show();
    const std::string err = Console(std::string("set /Live ") + c.type + " " + c.field + " " + c.value + "\n");
    EXPECT_EQ(err.rfind(std::string("error: line 1: ") + c.type + "." + c.field, 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(comp->type()->findField(c.field)->at(comp->self()).show(), before);
    // Removed at once, so that the next case again finds no roots after its failed load and only
    // one object at /Live.
    tw->DestroyImmediate(holder);
  }
}

TEST_F(NumericRanges, AWeaponAssetOutOfRangeIsRefusedWithItsFileAndPointer) {
  // The shipped pistol loads as it is; each broken copy is refused.
  tw.write("weapons/pistol.json", ShippedPistol().dump());
  // This is the control: the stripped copy must load from the test folder. Otherwise a broken copy
  // could be refused for something other than its one changed field.
  ASSERT_NO_THROW(Assets::Get<Weapons>("asset:weapons/pistol.json"));
  int n = 0;
  for (const Case& c : kWeaponAsset) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    json w = ShippedPistol();
    // Parsing turns the text into a JSON number; assigning the string itself would test a wrong
    // type instead of a wrong range.
    w[c.field] = ParseJson(std::string_view(c.value), "case");
    // Each case gets its own file name, so no lookup can be answered by an asset cached for an
    // earlier case.
    const std::string name = "weapons/broken" + std::to_string(n++) + ".json";
    const auto file = tw.write(name, w.dump());
    try {
      Assets::Get<Weapons>("asset:" + name);
      ADD_FAILURE() << "the weapon loaded";
    } catch (const ContentError& e) {
      const std::string m = e.what();
      // The match is anchored at position 0, so the message has to open with the file and then the
      // pointer, such as "/clipSize: expected ".
      EXPECT_EQ(m.rfind(file.string() + ": /" + c.field + ": expected ", 0), 0u) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
  }
}
