// Building from descriptions held in memory: prefab instances read the prefab's description with
// their overrides on top (no merged copy) and build exactly what the merged description builds;
// scene files stay parsed while their text is unchanged; asset references normalise the same on
// the quick path as through the path library.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Where Awake of Part and Extra notes its call, null meaning that nobody records. It points at a
// vector local to the test, so it must be null again before that vector goes.
std::vector<std::string>* g_order = nullptr;

class Part : public Behaviour {
 public:
  std::string label;
  int count = 0;
  float weight = 1;
  void Awake() override {
    // Object name and label together tell two parts of one object apart: the crate below gives
    // "Crate:Part:body" and then "Crate:Part:second".
    if (g_order) g_order->push_back(gameObject().name + ":Part:" + label);
  }
  static void Describe(TypeInfo<Part>& t) {
    t.inherit<Behaviour>().field("label", &Part::label).field("count", &Part::count).field("weight", &Part::weight);
  }
};

class Extra : public Behaviour {
 public:
  int level = 0;
  void Awake() override {
    if (g_order) g_order->push_back(gameObject().name + ":Extra");
  }
  static void Describe(TypeInfo<Extra>& t) { t.inherit<Behaviour>().field("level", &Extra::level); }
};

// The rule instances follow, written out plainly: the prefab's description with the instance's keys
// laid over it.
json MergedByHand(json out, const json& inst) {
  // `out` came in by value, so the caller's prefab stays as it was and can serve the next case.
  for (auto it = inst.begin(); it != inst.end(); ++it) {
    const std::string& k = it.key();
    if (k == "prefab") continue;
    if (k == "components") {
      json& comps = out["components"];
      // Indexing a missing key gives null, which has to become an array before the overrides are
      // matched and appended.
      if (!comps.is_array()) comps = json::array();
      for (const json& c : it.value()) {
        bool merged = false;
        // The first entry of the same type takes the override, so with two Parts in the prefab
        // only "body" can be overridden and "second" is out of reach. Entries appended earlier in
        // this loop count too: the two "Added" overrides end as one component with level 3. The
        // unequal defaults keep two entries without a type from matching.
        for (json& pc : comps)
          if (pc.value("type", "") == c.value("type", "-")) {
            // Fields are laid over one by one: a count of 5 and a weight of 3 leave the label
            // "body" in place.
            if (c.contains("fields"))
              for (auto f = c["fields"].begin(); f != c["fields"].end(); ++f) pc["fields"][f.key()] = f.value();
            // Copied only when given, so an Extra that the prefab switches off stays off when the
            // instance sets just its level.
            if (c.contains("enabled")) pc["enabled"] = c["enabled"];
            merged = true;
            break;
          }
        if (!merged) comps.push_back(c);
      }
    } else if (k == "children") {
      // Children are appended and never matched by name, so an instance can add to the prefab's
      // children but not change them.
      for (const json& c : it.value()) out["children"].push_back(c);
    } else if (k == "transform") {
      // Also key by key, but each value is replaced whole: a new position leaves the scale at [2,
      // 2, 2].
      for (auto f = it.value().begin(); f != it.value().end(); ++f) out["transform"][f.key()] = f.value();
    } else {
      out[k] = it.value();
    }
  }
  return out;
}

// Has the fields and the Awake of Extra under a type name of its own. Overrides match on the exact
// name, so "Added" is a new component and does not land on the prefab's Extra.
class Added : public Extra {
 public:
  static void Describe(TypeInfo<Added>& t) { t.inherit<Extra>(); }
};

}  // namespace

LS_COMPONENT(Part);
LS_COMPONENT(Extra);
LS_COMPONENT(Added);

TEST(PrefabInstance, BuildsWhatItsMergedDescriptionBuildsInTheSameOrder) {
  // Two components of one type, one that is switched off and a child with its own part: enough to
  // show a wrong match, a lost flag or a changed order.
  const json prefab = json::parse(R"({"name": "Crate", "tag": "Crate", "layer": 3, "static": true,
      "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
      "components": [{"type": "Part", "fields": {"label": "body", "count": 2}},
                     {"type": "Part", "fields": {"label": "second"}},
                     {"type": "Extra", "enabled": false}],
      "children": [{"name": "Lid", "components": [{"type": "Part", "fields": {"label": "lid"}}]}]})");
  struct Case {
    const char* what;
    const char* instance;
  };
  const Case cases[] = {
      {"nothing overridden", R"({})"},
      {"name, tag, layer, active, static", R"({"name": "Box", "tag": "Box", "layer": 7, "active": false, "static": false})"},
      {"part of the transform", R"({"transform": {"position": [9, 0, 9], "rotation": [0, 90, 0]}})"},
      {"a field of the first of two parts", R"({"components": [{"type": "Part", "fields": {"count": 5, "weight": 3}}]})"},
      {"two overrides of one type", R"({"components": [{"type": "Part", "fields": {"count": 5}},
                                                     {"type": "Part", "fields": {"count": 6, "label": "x"}}]})"},
      {"a component switched on", R"({"components": [{"type": "Extra", "enabled": true, "fields": {"level": 4}}]})"},
      {"a component added", R"({"components": [{"type": "Added"}, {"type": "Added", "fields": {"level": 3}}]})"},
      {"children appended", R"({"children": [{"name": "Label", "components": [{"type": "Extra"}]}]})"},
      {"everything at once", R"({"name": "All", "layer": 1, "transform": {"scale": [1, 1, 1]},
          "components": [{"type": "Part", "fields": {"label": "over"}}, {"type": "Extra", "fields": {"level": 2}}],
          "children": [{"name": "More"}]})"},
  };
  lstest::TestWorld tw;
  // The prefab reference is looked up below this folder, so it must be set before the first
  // instance is built.
  Assets::SetContentRoot(tw.dataDir());
  tw.write("prefabs/crate.json", prefab.dump());
  for (const Case& c : cases) {
    json inst = json::parse(c.instance);
    // Only this copy gets the "prefab" key. The merge by hand works from `inst`, which holds
    // nothing but the overrides.
    json viaPrefab = inst;
    viaPrefab["prefab"] = "prefabs/crate.json";
    const json byHand = MergedByHand(prefab, inst);

    std::vector<std::string> orderPrefab, orderHand;
    // Each build records into its own list, so the two orders can be compared afterwards.
    g_order = &orderPrefab;
    GameObject* a = InstantiateJson(tw.world(), viaPrefab, "instance", nullptr);
    g_order = &orderHand;
    GameObject* b = InstantiateJson(tw.world(), byHand, "merged", nullptr);
    // Recording ends before the ASSERT below, which may leave the function while the lists are
    // still local to this pass.
    g_order = nullptr;
    ASSERT_TRUE(a && b) << c.what;
    // Comparing the serialised text covers the whole tree, children included, without naming each
    // field here.
    EXPECT_EQ(Serialise(*a).dump(), Serialise(*b).dump()) << c.what;
    EXPECT_EQ(orderPrefab, orderHand) << c.what;
    // Two empty lists would be equal as well and prove nothing about the order.
    EXPECT_TRUE(!orderPrefab.empty() || !inst.value("active", true)) << c.what;  // woken, unless switched off
    tw->DestroyImmediate(a);
    tw->DestroyImmediate(b);
  }
  Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
}

TEST(PrefabInstance, BrokenOverridesAreRefusedWithTheirPlace) {
  lstest::TestWorld tw;
  Assets::SetContentRoot(tw.dataDir());
  tw.write("prefabs/crate.json", R"({"name": "Crate", "components": [{"type": "Part"}]})");
  struct Case {
    const char* instance;
    const char* message;
  };
  const Case cases[] = {
      {R"({"prefab": "prefabs/crate.json", "name": 5})", "/name: expected a string"},
      {R"({"prefab": "prefabs/crate.json", "transform": 3})", "/transform: expected a transform object"},
      {R"({"prefab": "prefabs/crate.json", "transform": {"spin": 1}})", "unknown transform key \"spin\""},
      {R"({"prefab": "prefabs/crate.json", "components": [{"type": "Part", "fields": {"nope": 1}}]})",
       "/components/0/fields/nope: unknown field \"nope\" of Part"},
      {R"({"prefab": "prefabs/crate.json", "components": [{"type": "Part", "fields": 2}]})",
       "expected \"fields\" to be an object"},
      {R"({"prefab": "prefabs/crate.json", "components": [{"type": "Part", "enabled": 1}]})",
       "\"enabled\" must be true or false"},
      {R"({"prefab": "prefabs/crate.json", "children": {"name": "x"}})", "/children: expected an array of objects"},
      {R"({"prefab": "prefabs/crate.json", "colour": 1})", "unknown object key \"colour\""},
  };
  // Taken once for all cases, so an object left behind by one of them would show in each later
  // check too.
  const size_t before = tw->allObjects().size();
  for (const Case& c : cases) {
    try {
      InstantiateJson(tw.world(), json::parse(c.instance), "inst.json", nullptr);
      ADD_FAILURE() << c.instance << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The error opens with the name handed to InstantiateJson and not with the prefab's file,
      // because the mistake is in the instance.
      EXPECT_EQ(std::string(e.what()).rfind("inst.json: ", 0), 0u) << e.what();
    }
    // Removal may wait for the end of a frame, so one frame runs before the objects are counted.
    tw.frames(1);
    EXPECT_EQ(tw->allObjects().size(), before) << c.instance;  // nothing half-built stays
  }
  Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
}

TEST(SceneFiles, StayParsedWhileTheirTextIsTheSame) {
  lstest::TestWorld tw;
  auto file = tw.write("kept.json", R"({"name": "Kept", "objects": [{"name": "A1"}]})");
  auto first = World::ParsedSceneFile(file);
  EXPECT_EQ(World::ParsedSceneFile(file), first);  // the same parse, not a new one
  tw->LoadSceneFile(file);
  EXPECT_TRUE(FindByPath(tw.world(), "/A1"));

  // Rewritten with text of the same length: parsed again and built as it now reads.
  std::ofstream(file) << R"({"name": "Kept", "objects": [{"name": "B2"}]})";
  // Only "A1" became "B2", so a check of the file's size alone would keep the earlier parse and
  // fail here.
  EXPECT_NE(World::ParsedSceneFile(file), first);
  tw->LoadSceneFile(file);
  EXPECT_FALSE(FindByPath(tw.world(), "/A1"));
  EXPECT_TRUE(FindByPath(tw.world(), "/B2"));

  // A broken edit is reported, never answered from the earlier parse; the scene stays as it was.
  std::ofstream(file) << R"({"name": "Kept", "objects": [{"name": "B2"})";
  // The text lacks its closing "]}", so parsing has to fail before the playing scene is touched.
  EXPECT_THROW(tw->LoadSceneFile(file), ContentError);
  EXPECT_TRUE(FindByPath(tw.world(), "/B2"));
  std::filesystem::remove(file);
  // Having parsed the file before does not help once it is gone: the earlier result must not hide
  // the missing file.
  EXPECT_THROW(World::ParsedSceneFile(file), ContentError);
}

TEST(AssetRefs, NormaliseTheSameOnTheQuickPath) {
  struct Case {
    const char* ref;
    const char* normal;
  };
  // Covers the prefix present or absent, a leading slash, an empty segment, "." and "..", where
  // "a/.." cancels out. In the last case the dots belong to the names "a.b" and "c..d", so the
  // path must come through unchanged.
  const Case cases[] = {
      {"prefabs/x.json", "asset:prefabs/x.json"},
      {"asset:prefabs/x.json", "asset:prefabs/x.json"},
      {"/prefabs/x.json", "asset:prefabs/x.json"},
      {"asset:prefabs/./x.json", "asset:prefabs/x.json"},
      {"prefabs//x.json", "asset:prefabs/x.json"},
      {"prefabs/a/../x.json", "asset:prefabs/x.json"},
      {"x.json", "asset:x.json"},
      {"a.b/c..d/x.json", "asset:a.b/c..d/x.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(Assets::Normalise(c.ref), c.normal) << c.ref;
}
