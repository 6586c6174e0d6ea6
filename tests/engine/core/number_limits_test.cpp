// Numbers from content files and the console: every integer must fit its field, every number must be
// finite, and a field with a range accepts only that range. One rule for scene files, data assets and
// the console's set and call, with the JSON pointer of the value in the error.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

struct Tuning {
  int clip = 30;
  float speed = 2;
  std::vector<int> counts{1, 2};
  static void Describe(TypeInfo<Tuning>& t) {
    t.field("clip", &Tuning::clip).range(1, 100).field("speed", &Tuning::speed).above(0, 50).field("counts", &Tuning::counts).range(0, 9);
  }
};

class Meter : public Behaviour {
 public:
  int count = 4;             // range 1 to 64
  float rate = 1;            // above 0, at most 10
  float health = 100;        // 0 to 1000; play may take it below zero
  int anyInt = 7;            // no range: only what an int holds
  float anyFloat = 0.5f;     // no range: only finite numbers
  unsigned char small = 3;   // no range: 0 to 255
  Vector3 size{1, 1, 1};     // each component 0 to 100
  std::vector<float> steps{0.5f};  // each element 0 to 1
  Tuning tuning;
  std::shared_ptr<Tuning> asset;
  int emitted = 0;
  void Emit(int n) { emitted += n; }
  static void Describe(TypeInfo<Meter>& t) {
    t.inherit<Behaviour>()
        .field("count", &Meter::count).range(1, 64)
        .field("rate", &Meter::rate).above(0, 10)
        .field("health", &Meter::health).range(0, 1000)
        .field("anyInt", &Meter::anyInt)
        .field("anyFloat", &Meter::anyFloat)
        .field("small", &Meter::small)
        .field("size", &Meter::size).range(0, 100)
        .field("steps", &Meter::steps).range(0, 1)
        .field("tuning", &Meter::tuning)
        .field("asset", &Meter::asset)
        .method("Emit", &Meter::Emit).range(0, 1000);
  }
};

}  // namespace

LS_COMPONENT(Meter);

namespace {

struct Case {
  const char* field;    // what `set` names (dotted for records)
  const char* pointer;  // below the component's "fields"
  const char* value;    // JSON text, as a file or the console line has it
  const char* message;  // part of the error
};

// Every value here must be refused, in a file, in an asset and on the console alike.
const Case kRefused[] = {
    {"count", "/count", "0", "expected an integer from 1 to 64, got 0"},
    {"count", "/count", "65", "expected an integer from 1 to 64, got 65"},
    {"count", "/count", "10000000", "from 1 to 64"},
    {"count", "/count", "-3", "from 1 to 64"},
    {"count", "/count", "1e300", "from 1 to 64"},
    {"rate", "/rate", "0", "expected a number above 0 and at most 10, got 0"},
    {"rate", "/rate", "-0.5", "above 0 and at most 10"},
    {"rate", "/rate", "10.5", "above 0 and at most 10"},
    {"health", "/health", "-1", "from 0 to 1000"},
    {"anyInt", "/anyInt", "1e300", "expected an integer from -2147483648 to 2147483647"},
    {"anyInt", "/anyInt", "2147483648", "from -2147483648 to 2147483647, got 2147483648"},
    {"anyInt", "/anyInt", "-2147483649", "from -2147483648 to 2147483647"},
    {"anyInt", "/anyInt", "18446744073709551615", "from -2147483648 to 2147483647"},
    {"anyInt", "/anyInt", "4294967296.0", "from -2147483648 to 2147483647"},
    {"anyInt", "/anyInt", "2.5", "expected an integer"},
    {"anyFloat", "/anyFloat", "1e300", "expected a number of at most"},
    {"anyFloat", "/anyFloat", "-1e39", "expected a number of at most"},
    {"small", "/small", "256", "expected an integer from 0 to 255"},
    {"small", "/small", "-1", "expected an integer from 0 to 255"},
    {"size", "/size/1", "[1, -2, 3]", "expected a number from 0 to 100, got -2"},
    {"size", "/size/2", "[1, 2, 1e300]", "from 0 to 100"},
    {"steps", "/steps/2", "[0.5, 1, 1.5]", "expected a number from 0 to 1, got 1.5"},
    {"tuning.clip", "/tuning/clip", "0", "expected an integer from 1 to 100"},
    {"tuning.speed", "/tuning/speed", "0", "above 0 and at most 50"},
    {"tuning.counts", "/tuning/counts/1", "[1, 10]", "expected an integer from 0 to 9, got 10"},
    {"tuning", "/tuning/clip", "{\"clip\": 1e300}", "from 1 to 100"},
};

// The edges themselves are accepted.
const Case kAccepted[] = {
    {"count", "/count", "1", ""},       {"count", "/count", "64", ""},
    {"count", "/count", "12.0", ""},    {"rate", "/rate", "0.001", ""},
    {"rate", "/rate", "10", ""},        {"health", "/health", "0", ""},
    {"anyInt", "/anyInt", "-2147483648", ""}, {"anyInt", "/anyInt", "2147483647", ""},
    {"anyFloat", "/anyFloat", "3e38", ""},    {"small", "/small", "255", ""},
    {"size", "/size", "[0, 100, 50]", ""},    {"steps", "/steps", "[0, 1]", ""},
    {"tuning.clip", "/tuning/clip", "100", ""},
};

std::string SceneWith(const std::string& fields) {
  return R"({"name": "Limits", "objects": [{"name": "M", "components": [{"type": "Meter", "fields": )" + fields +
         "}]}]}";
}

// {"count": 0} from "count" and "0"; {"tuning": {"clip": 0}} from "tuning.clip".
std::string FieldsJson(const std::string& dotted, const std::string& value) {
  const size_t dot = dotted.find('.');
  if (dot == std::string::npos) return "{\"" + dotted + "\": " + value + "}";
  return "{\"" + dotted.substr(0, dot) + "\": " + FieldsJson(dotted.substr(dot + 1), value) + "}";
}

}  // namespace

class NumberLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::ClearCache();
    Assets::SetContentRoot(tw.dataDir());
    meter = tw->CreateGameObject("Meter")->AddComponent<Meter>();
  }
  void TearDown() override {
    Assets::ClearCache();
    Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
  }
  // Runs console lines; returns the error text.
  std::string Console(const std::string& lines) {
    std::ostringstream out, err;
    engine::Console c(tw.world(), out, err);
    std::istringstream in(lines);
    c.RunScript(in);
    return err.str();
  }
  // The whole component as the console shows it, to prove a refused value changed nothing.
  std::string State() const {
    std::string s;
    for (const FieldInfo& f : meter->type()->fields)
      if (f.name != "enabled" && f.name != "asset") s += f.name + "=" + f.at(meter->self()).show() + ";";
    return s;
  }
  lstest::TestWorld tw;
  Meter* meter = nullptr;
};

TEST_F(NumberLimits, ValuesOutOfRangeAreRefusedInScenesAssetsAndTheConsoleWithTheirPointer) {
  for (const Case& c : kRefused) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const std::string before = State();

    // A scene file: the file and the JSON pointer of the value, and the scene playing stays.
    const auto file = tw.write("limits.json", SceneWith(FieldsJson(c.field, c.value)));
    try {
      tw->LoadSceneFile(file);
      ADD_FAILURE() << "the scene loaded";
    } catch (const ContentError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(file.string() + ": /objects/0/components/0/fields" + c.pointer + ": "), std::string::npos) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
    ASSERT_TRUE(tw->FindObjectOfType<Meter>() == meter) << "the old scene is still playing";

    // The console: an error line naming the field, and nothing changed.
    const std::string err = Console(std::string("set /Meter Meter ") + c.field + " " + c.value + "\n");
    std::string dotted = std::string(c.pointer).substr(1);  // the same place as `get` names it
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    EXPECT_EQ(err.rfind("error: line 1: Meter." + dotted + ": expected ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(State(), before);

    // A data asset of the record type (only the record's own fields).
    if (std::string(c.pointer).rfind("/tuning/", 0) == 0) {
      const std::string field = c.field;
      const std::string inner = field == "tuning" ? c.value : FieldsJson(field.substr(7), c.value);
      Assets::ClearCache();
      const auto asset = tw.write("tuning.json", inner);
      try {
        Assets::Get<Tuning>("asset:tuning.json");
        ADD_FAILURE() << "the asset loaded";
      } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(asset.string() + ": " + std::string(c.pointer).substr(7)), std::string::npos) << m;
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
      }
    }
  }
}

TEST_F(NumberLimits, ValuesAtTheEdgesAreAccepted) {
  for (const Case& c : kAccepted) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const auto file = tw.write("edge.json", SceneWith(FieldsJson(c.field, c.value)));
    EXPECT_NO_THROW(tw->LoadSceneFile(file));
    meter = tw->FindObjectOfType<Meter>();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(Console(std::string("set /M Meter ") + c.field + " " + c.value + "\n"), "");
  }
  const auto file = tw.write("edge.json", SceneWith(R"({"count": 64, "anyInt": -2147483648, "small": 255, "size": [0, 100, 50]})"));
  tw->LoadSceneFile(file);
  meter = tw->FindObjectOfType<Meter>();
  EXPECT_EQ(meter->count, 64);
  EXPECT_EQ(meter->anyInt, -2147483647 - 1);
  EXPECT_EQ(meter->small, 255);
  EXPECT_EQ(meter->size, Vector3(0, 100, 50));
}

TEST_F(NumberLimits, AMethodArgumentOutOfItsRangeIsRefusedBeforeTheCall) {
  struct {
    const char* arg;
    const char* message;  // empty: accepted
  } cases[] = {{"1000", ""}, {"0", ""}, {"1001", "expected an integer from 0 to 1000, got 1001"},
               {"-1", "from 0 to 1000"}, {"1e300", "from 0 to 1000"}, {"100000000000", "from 0 to 1000"}};
  int expected = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::string err = Console(std::string("call /Meter Meter Emit ") + c.arg + "\n");
    if (*c.message == 0) {
      EXPECT_EQ(err, "");
      expected += std::stoi(c.arg);
    } else {
      EXPECT_EQ(err.rfind("error: line 1: argument of Meter.Emit: ", 0), 0u) << err;
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(meter->emitted, expected);
  }
  // A message with an argument out of range does not reach the method either.
  meter->gameObject().SendMessage("Emit", json(5000));
  EXPECT_EQ(meter->emitted, expected);
}

TEST_F(NumberLimits, ACopyOfALiveObjectKeepsWhatPlayMadeOfIt) {
  // Play may take a value out of the range content may give it (a health below zero, a rate of
  // infinity); copying the object copies that state instead of failing.
  meter->health = -40;
  meter->anyFloat = std::numeric_limits<float>::infinity();
  meter->count = 500;
  GameObject* copy = Instantiate(meter->gameObject());
  ASSERT_NE(copy, nullptr);
  Meter* m = copy->GetComponent<Meter>();
  EXPECT_EQ(m->health, -40);
  EXPECT_EQ(m->count, 500);
  EXPECT_TRUE(std::isinf(m->anyFloat));
}
