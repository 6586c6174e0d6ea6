// The analytics wrapper: event names and kinds as the dashboards expect them, one persistent copy.
#include <gtest/gtest.h>

#include "engine/analytics/analytics.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "services/analyticsmanager.h"
#include "tests/support/test_world.h"

using engine::AnalyticsEvent;
using engine::AnalyticsKind;

namespace {

// Each test gets its own world from tw, but the analytics and debug buffers are reached through
// static calls, so they outlive a test and have to be emptied by hand.
class AnalyticsmanagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Take hands back what was recorded and clears it; draining here keeps leftovers from an
    // earlier test out of the counts below.
    engine::Analytics::Take();
    engine::Debug::TakeBuffered();
    go = tw->CreateGameObject("Analytics");
    am = go->AddComponent<Analyticsmanager>();
    tw.frames(1);
  }
  lstest::TestWorld tw;
  engine::GameObject* go = nullptr;
  Analyticsmanager* am = nullptr;
};

// Table test: each case sends through one method, and the recorded event must match in both name
// and kind.
TEST_F(AnalyticsmanagerTest, EveryOperationSendsItsNameAndKind) {
  struct Case {
    std::function<void(Analyticsmanager&)> send;
    AnalyticsEvent want;
  };
  // Level names are the mode code followed by the level number, so "VZML" and 12 give "VZML12". A
  // failed level has no kind of its own here: it goes out as Custom with an F in front, "FVZML12".
  const std::vector<Case> cases = {
      {[](Analyticsmanager& a) { a.LevelStartEvent("VZML", 12); }, {AnalyticsKind::LevelStart, "VZML12"}},
      {[](Analyticsmanager& a) { a.LevelCompleteEvent("VZML", 12); }, {AnalyticsKind::LevelComplete, "VZML12"}},
      {[](Analyticsmanager& a) { a.LevelFailedEvent("VZML", 12); }, {AnalyticsKind::Custom, "FVZML12"}},
      {[](Analyticsmanager& a) { a.LevelStartEvent("VIML", 1); }, {AnalyticsKind::LevelStart, "VIML1"}},
      {[](Analyticsmanager& a) { a.LevelCompleteEvent("VCML", 60); }, {AnalyticsKind::LevelComplete, "VCML60"}},
      {[](Analyticsmanager& a) { a.CustomEvent("TDMFail"); }, {AnalyticsKind::Custom, "TDMFail"}},
      {[](Analyticsmanager& a) { a.GunsTrackingMenu(7); }, {AnalyticsKind::Custom, "MW7"}},
      {[](Analyticsmanager& a) { a.GunsTrackingGame(0); }, {AnalyticsKind::Custom, "GW0"}},
      {[](Analyticsmanager& a) { a.ExitUtm(3); }, {AnalyticsKind::Custom, "Exit3"}},
      {[](Analyticsmanager& a) { a.UtmTracking("MenuBanner"); }, {AnalyticsKind::Custom, "MenuBanner"}},
      {[](Analyticsmanager& a) { a.TdmTracking(); }, {AnalyticsKind::StandardCustom, "TDM"}},
      {[](Analyticsmanager& a) { a.TdmDifficulty("Hard"); }, {AnalyticsKind::StandardCustom, "TdmDifficultyHard"}},
  };
  for (const Case& c : cases) {
    c.send(*am);
    auto got = engine::Analytics::Take();
    // Exactly one event per call. The assert also stops the test before got[0] could index an
    // empty list.
    ASSERT_EQ(got.size(), 1u) << c.want.name;
    EXPECT_EQ(got[0], c.want);
  }
}

// The same call runs twice, silent by default and then with the flag on, where it must log one
// green line holding the full event name.
TEST_F(AnalyticsmanagerTest, DebugLinesOnlyWithShowDebugs) {
  am->LevelStartEvent("VSML", 4);
  EXPECT_TRUE(engine::Debug::TakeBuffered().empty());
  am->showDebugs = true;
  am->LevelStartEvent("VSML", 4);
  auto lines = engine::Debug::TakeBuffered();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("<color=green>"), std::string::npos);
  EXPECT_NE(lines[0].text.find("VSML4"), std::string::npos);
}

TEST_F(AnalyticsmanagerTest, FirstCopyIsTheInstanceAndLaterCopiesRemoveThemselves) {
  EXPECT_EQ(Analyticsmanager::instance.get(), am);
  EXPECT_TRUE(go->persistent());
  engine::GameObject* second = tw->CreateGameObject("Analytics2");
  auto* dup = second->AddComponent<Analyticsmanager>();
  // The Ref is taken while the object is alive and turns false once it is destroyed, which the raw
  // pointer could not show.
  engine::Ref<engine::GameObject> secondRef(second);
  tw.frames(1);
  EXPECT_FALSE(secondRef);
  // The duplicate's removal must neither replace nor clear the instance.
  EXPECT_EQ(Analyticsmanager::instance.get(), am);
  (void)dup;
}

TEST(AnalyticsmanagerScenes, SurvivesASceneLoad) {
  lstest::TestWorld tw;
  auto scene = tw.write("empty.json", R"({"name": "Empty", "objects": [{"name": "Other"}]})");
  // Build index 0 points at the scene file just written, which is what LoadSceneNow(0) loads.
  tw->SetBuildTable({{0, "Empty", scene.string()}});
  auto* go = tw->CreateGameObject("Analytics");
  go->AddComponent<Analyticsmanager>();
  tw.frames(1);
  tw->LoadSceneNow(0);
  tw.frames(1);
  ASSERT_TRUE(Analyticsmanager::instance);
  // Comparing addresses proves the original object survived, not a new one under the same name.
  EXPECT_EQ(&Analyticsmanager::instance->gameObject(), go);
}

}  // namespace
