/*
 * Runs console scripts against a small test world and compares the printed text, the error text
 * and the resulting game state. Each call of the fixture's Run makes a new Console over the same
 * world, so changes to objects carry over between runs while the output starts empty. Preferences,
 * device settings, ads, analytics and the debug log are reached through static calls, so tests
 * that depend on them clear them first. The expected strings are exact, which makes the output
 * format part of what is tested.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/console.h"
#include "engine/core/scene.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// A plain described struct, not a component, used to reach nested values by dotted path:
// weapon.values.1 goes through the field, then the list, to 100.
struct Tuning {
  int currentammo = 30;
  std::vector<int> values{50, 100};
  static void Describe(TypeInfo<Tuning>& t) { t.field("currentammo", &Tuning::currentammo).field("values", &Tuning::values); }
};

// Has one field for each kind of value the console prints or parses, and two methods, one without
// an argument and one with. The initial values matter, since the expected output in the tests
// repeats them.
class Gadget : public Behaviour {
 public:
  int level = 1;
  float speed = 2.5f;
  std::string title = "hi";
  Vector3 spot{1, 2, 3};
  Tuning weapon;
  Ref<GameObject> panel;
  // Starts at -1, a value no script here passes, so a refused call can be told from one that went
  // through.
  int lastCard = -1;
  int pauses = 0;
  static inline int shared = 7;
  void Pause() { ++pauses; }
  void CardRemaining(int i) { lastCard = i; }
  // The console finds fields and methods by the strings given here, so these must match the names
  // in the scripts. A static field is registered separately but read with the same get syntax.
  static void Describe(TypeInfo<Gadget>& t) {
    t.inherit<Behaviour>()
        .field("level", &Gadget::level)
        .field("speed", &Gadget::speed)
        .field("title", &Gadget::title)
        .field("spot", &Gadget::spot)
        .field("weapon", &Gadget::weapon)
        .field("panel", &Gadget::panel)
        .staticField("shared", &Gadget::shared)
        .method("Pause", &Gadget::Pause)
        .method("CardRemaining", &Gadget::CardRemaining);
  }
};

}  // namespace

LS_COMPONENT(Gadget);

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Preferences outlive a test's world, so keys left by an earlier test must go before the next
    // one runs.
    PlayerPrefs::DeleteAll();
    GameObject* canvas = tw->CreateGameObject("Canvas");
    GameObject* hud = tw->CreateGameObject("HUD", &canvas->transform());
    // Being inactive must not hide the HUD from path lookup: the tests still address it as
    // /Canvas/HUD and see it in the tree.
    hud->SetActive(false);
    GameObject* mgr = tw->CreateGameObject("Manager");
    gadget = mgr->AddComponent<Gadget>();
    gadget->panel = hud;
  }
  // Runs a script; returns stdout, and stderr in `errors`.
  std::string Run(const std::string& script, int* status = nullptr) {
    std::ostringstream out, err;
    Console c(tw.world(), out, err);
    std::istringstream in(script);
    int s = c.RunScript(in);
    if (status) *status = s;
    errors = err.str();
    return out.str();
  }
  lstest::TestWorld tw;
  Gadget* gadget = nullptr;
  std::string errors;
};

TEST_F(ConsoleTest, GetPrintsEachKindInItsForm) {
  // The commands cover numbers, quoted text, vectors, nested fields, whole lists, list elements
  // counted from 0, object references and statics. An @ target finds the object by component type
  // instead of by path.
  std::string out = Run(R"(get /Manager Gadget level
get @Gadget Gadget speed
get /Manager Gadget title
get /Manager Gadget spot
get /Manager Gadget weapon.currentammo
get /Manager Gadget weapon.values
get /Manager Gadget weapon.values.1
get /Manager Gadget panel
get /Manager Gadget shared
get /Manager Transform position
active /Canvas/HUD
active /Manager
)");
  // The target is echoed as it was typed, so @Gadget isn't turned into /Manager, while component
  // and field are joined with a dot.
  EXPECT_EQ(out,
            "get /Manager Gadget.level = 1\n"
            "get @Gadget Gadget.speed = 2.5\n"
            "get /Manager Gadget.title = \"hi\"\n"
            "get /Manager Gadget.spot = (1, 2, 3)\n"
            "get /Manager Gadget.weapon.currentammo = 30\n"
            "get /Manager Gadget.weapon.values = [50, 100]\n"
            "get /Manager Gadget.weapon.values.1 = 100\n"
            "get /Manager Gadget.panel = /Canvas/HUD\n"
            "get /Manager Gadget.shared = 7\n"
            "get /Manager Transform.position = (0, 0, 0)\n"
            "active /Canvas/HUD false\n"
            "active /Manager true\n");
  EXPECT_EQ(errors, "");
}

TEST_F(ConsoleTest, SetAndCallChangeTheGame) {
  // Quotes keep the two words in one value, the vector is accepted with spaces after its commas,
  // and null clears the object reference.
  Run(R"(set /Manager Gadget level 5
set /Manager Gadget speed 0.25
set /Manager Gadget title "two words"
set /Manager Gadget spot (4, 5.5, -6)
set /Manager Gadget weapon.values.0 75
set /Manager Gadget panel null
set /Manager Transform position (1, 0, 2)
call /Manager Gadget Pause
call @Gadget Gadget CardRemaining 2
)");
  // Checked first, since a rejected line would explain any wrong value below.
  EXPECT_EQ(errors, "");
  EXPECT_EQ(gadget->level, 5);
  EXPECT_FLOAT_EQ(gadget->speed, 0.25f);
  EXPECT_EQ(gadget->title, "two words");
  EXPECT_EQ(gadget->spot, Vector3(4, 5.5f, -6));
  // Only element 0 is addressed, so the list is changed in place: 50 becomes 75.
  EXPECT_EQ(gadget->weapon.values[0], 75);
  EXPECT_FALSE(gadget->panel);
  EXPECT_EQ(gadget->transform().position(), Vector3(1, 0, 2));
  EXPECT_EQ(gadget->pauses, 1);
  EXPECT_EQ(gadget->lastCard, 2);
}

// Each case runs in a fresh script, and its message is matched as a fragment, so wording around it
// may change without breaking the test.
TEST_F(ConsoleTest, BadLinesNameTheLineAndWhatWasWrongAndTheRestStillRuns) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"jump high", "unknown command \"jump\""},
      {"get /Nope Gadget level", "unknown target /Nope"},
      {"get Manager Gadget level", "a target is an object path"},
      {"get /Manager Nope level", "unknown component type \"Nope\""},
      {"get /Canvas Gadget level", "/Canvas has no Gadget"},
      {"get /Manager Gadget lvl", "unknown field \"lvl\" of Gadget"},
      {"get /Manager Gadget weapon.nope", "no \"nope\" in Gadget.weapon"},
      {"set /Manager Gadget level many", "expected an integer"},
      {"call /Manager Gadget Fly", "unknown method \"Fly\" of Gadget"},
      {"call /Manager Gadget CardRemaining", "takes an argument"},
      {"call /Manager Gadget Pause 3", "takes no argument"},
      {"frames x", "expected a frame count (an integer)"},
      {"frames", "wrong number of arguments"},
      {"get @Nobody Gadget level", "unknown component type \"Nobody\""},
      {"pref set long K 1", "unknown kind \"long\""},
      {"set /Manager Gadget title \"open", "unterminated quoted text"},
  };
  for (auto& c : cases) {
    int status = 0;
    std::string out = Run(std::string("# comment\n\n") + c.line + "\nget /Manager Gadget level\n", &status);
    EXPECT_EQ(status, 1) << c.line;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(errors.rfind("error: line 3: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.line << " -> " << errors;
    // A level of 1 also shows that the failed set left the field alone.
    EXPECT_EQ(out, "get /Manager Gadget.level = 1\n") << c.line;
  }
}

// A value nested a hundred thousand levels deep, or a clock shift past the end of the calendar (twice,
// which overflowed the clock), is an error line like any other, and the game state is unchanged.
TEST_F(ConsoleTest, DeepValuesAndClockShiftsOutOfRangeAreRefused) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Repeats an object opener 100000 times, puts 1 in the innermost one and closes them all. The
  // text is balanced, so depth is the one reason to refuse it.
  const std::string deepObject = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\"a\": ";
    return s + "1" + std::string(100000, '}');
  }();
  struct Case {
    std::string line;
    const char* message;
  } cases[] = {
      {"set /Manager Gadget weapon.values " + deep, "nested deeper than 256 levels"},
      {"set /Manager Gadget weapon " + deepObject, "nested deeper than 256 levels"},
      {"call /Manager Gadget CardRemaining " + deep, "nested deeper than 256 levels"},
      {"clock advance -1e308", "out of the years 1 to 9999"},
      {"clock advance 1e308", "out of the years 1 to 9999"},
  };
  // A fixed starting time, so that the check after the loop can tell whether a refused shift moved
  // the clock.
  Device::SetClock(*DateTime::FromCivil(2026, 12, 24, 12, 0, 0));
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = Run(c.line + "\n" + c.line + "\nget /Manager Gadget level\n", &status);
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_EQ(errors.rfind("error: line 1: ", 0), 0u) << errors.substr(0, 300);
    // Messages are cut to 300 characters here, because a failure that echoed the value would print
    // some 200000.
    EXPECT_NE(errors.find("error: line 2: "), std::string::npos) << errors.substr(0, 300);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors.substr(0, 300);
    EXPECT_LT(errors.size(), 2000u) << "the error names the problem, it does not echo the value";
    EXPECT_EQ(out, "get /Manager Gadget.level = 1\n");
  }
  EXPECT_EQ(gadget->weapon.values, (std::vector<int>{50, 100}));
  EXPECT_EQ(gadget->lastCard, -1);
  EXPECT_EQ(Device::Now(), *DateTime::FromCivil(2026, 12, 24, 12, 0, 0));
  // The device clock is shared by the process, so the fixed time must not reach later tests.
  Device::Reset();
}

TEST_F(ConsoleTest, PrefsCommandsShowKindsAndAbsence) {
  // The kind is stored with the value and printed back, so float 2 stays a float though it shows
  // no decimals. A missing key prints as absent and is not an error, both after a single delete
  // and after clearing everything.
  std::string out = Run(R"(pref set int Cash 150
pref set float TouchSens 2
pref set string UserLoading Done
pref get Cash
pref get TouchSens
pref get UserLoading
pref delete Cash
pref get Cash
prefs clear
pref get UserLoading
)");
  EXPECT_EQ(out,
            "pref Cash = int 150\npref TouchSens = float 2\npref UserLoading = string \"Done\"\n"
            "pref Cash = absent\npref UserLoading = absent\n");
}

TEST_F(ConsoleTest, FramesAndWaitAdvanceTheClocksAndLogDrainsDebugLines) {
  // Discards lines buffered by earlier tests, which would otherwise appear in the log output
  // below.
  Debug::TakeBuffered();
  Debug::Log("hello");
  Debug::LogWarning("careful");
  std::string out = Run("frames 6\nwait 0.5\ntimescale\nlog\nlog\n");
  // Six frames add about 0.1 s, at roughly 1/60 s each, and the wait adds 0.5 s. The tolerance of
  // 0.02 leaves room for about one extra frame.
  EXPECT_NEAR(Time::realtimeSinceStartup, 0.6, 0.02);
  // The second log prints nothing because the first emptied the buffer. The frames and wait
  // commands are silent too.
  EXPECT_EQ(out, "timescale 1\nlog info hello\nlog warning careful\n");
}

TEST_F(ConsoleTest, FindAndTreeListObjects) {
  std::string out = Run("find Gadget\ntree\n");
  // Each level of depth adds two spaces after the word tree. Inactive objects are marked, and
  // extra components are listed in brackets, with the Transform left out.
  EXPECT_EQ(out,
            "find Gadget /Manager\n"
            "tree Canvas\n"
            "tree   HUD (inactive)\n"
            "tree Manager [Gadget]\n");
}

TEST_F(ConsoleTest, QuitStopsTheScript) {
  std::string out = Run("timescale\nquit\ntimescale\n");
  EXPECT_EQ(out, "timescale 1\n");
}

#include "engine/ads/ad_network.h"
#include "engine/analytics/analytics.h"
#include "engine/device/device.h"

TEST_F(ConsoleTest, DeviceAdsAndAnalyticsCommands) {
  // Starts the device, ads and event list from a known state, since these aren't part of the
  // test's world.
  Device::Reset();
  AdNetwork::Reset();
  Analytics::Take();
  int status = 0;
  std::string out = Run(R"(net off
memory 512
clock 2026-12-23T10:00:00
clock advance 5
events
ads shown
)", &status);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_FALSE(Device::IsReachable());
  EXPECT_EQ(Device::SystemMemoryMB(), 512);
  // The shift is counted in hours: 10:00 plus 5 gives 15:00 on the same day.
  EXPECT_EQ(Device::Now().ToIso(), "2026-12-23T15:00:00");
  // An empty event list prints nothing, so the ads line is the whole output.
  EXPECT_EQ(out, "ads shown none\n");
  Analytics::LevelStart("VZML12");
  Analytics::Custom("FVZML12");
  // The events command takes what it prints, so the second one finds an empty list and adds no
  // lines.
  out = Run("events\nevents\nnet on\n");
  EXPECT_EQ(out, "event level-start VZML12\nevent custom FVZML12\n");
  EXPECT_TRUE(Device::IsReachable());
  // The lines cover a date that doesn't exist, a memory size of zero, and words outside the
  // accepted set. They have no closing newline, so a script's last line must run without one.
  for (const char* bad : {"clock 2026-02-30T00:00:00", "memory 0", "net maybe", "ads complete", "ads fly"}) {
    Run(bad, &status);
    EXPECT_EQ(status, 1) << bad;
    EXPECT_EQ(errors.rfind("error: line 1: ", 0), 0u) << errors;
  }
  Device::Reset();
}
