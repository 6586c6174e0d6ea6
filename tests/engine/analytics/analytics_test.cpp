/*
 * Checks that analytics events are kept in memory in order and, once a directory is opened, are
 * also written as one JSON object per line. The two stores are separate: Take empties the memory
 * list, while Close ends the file output and leaves that list alone. Analytics is static, so the
 * fixture closes it and drains old events before each test, and gives each test its own temporary
 * directory.
 */
#include "engine/analytics/analytics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/util/debug.h"

namespace fs = std::filesystem;
using engine::Analytics;
using engine::AnalyticsEvent;
using engine::AnalyticsKind;

namespace {

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  // Parsing throws on a broken line, so an event split over two lines would fail the test here.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lastsquad-analytics-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Analytics::Close();
    Analytics::Take();
  }
  void TearDown() override {
    // The output file lies inside the temporary directory, so it is closed before that directory
    // is removed.
    Analytics::Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(AnalyticsTest, EventsAreKeptWithTheirKindUntilTaken) {
  Analytics::LevelStart("VZML12");
  Analytics::LevelComplete("VZML12");
  Analytics::StandardCustom("TDM");
  Analytics::Custom("FVZML12");
  const std::vector<AnalyticsEvent> expected = {{AnalyticsKind::LevelStart, "VZML12"},
                                                {AnalyticsKind::LevelComplete, "VZML12"},
                                                {AnalyticsKind::StandardCustom, "TDM"},
                                                {AnalyticsKind::Custom, "FVZML12"}};
  const auto taken = Analytics::Take();
  EXPECT_EQ(taken, expected);
  std::vector<std::string> kinds;
  for (const auto& e : taken) kinds.emplace_back(e.kindName());
  EXPECT_EQ(kinds, (std::vector<std::string>{"level-start", "level-complete", "standard-custom", "custom"}));
  EXPECT_TRUE(Analytics::Take().empty());
  EXPECT_FALSE(fs::exists(dir_ / "analytics.jsonl"));  // never opened: memory only
}

TEST_F(AnalyticsTest, EachEventIsOneJsonLineAndReopeningAppends) {
  ASSERT_TRUE(Analytics::Open(dir_));
  EXPECT_EQ(Analytics::Path(), dir_ / "analytics.jsonl");
  Analytics::LevelStart("VIML3");
  // A quote, a line break and a byte that is not valid UTF-8 are the cases that could break the
  // one-line format.
  Analytics::Custom("odd \"name\"\nwith a break \xff");
  Analytics::Close();
  ASSERT_TRUE(Analytics::Open(dir_));
  Analytics::StandardCustom("TdmDifficulty2");

  // The file is read while still open, so the last event must reach it without waiting for Close.
  const auto lines = ReadLines(dir_ / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "level-start");
  EXPECT_EQ(lines[0]["name"], "VIML3");
  EXPECT_TRUE(lines[0]["time"].is_number_integer());
  EXPECT_EQ(lines[1]["kind"], "custom");
  EXPECT_EQ(lines[1]["name"], "odd \"name\"\nwith a break \xEF\xBF\xBD");  // bad byte replaced
  EXPECT_EQ(lines[2]["kind"], "standard-custom");
  // Writing, closing and reopening must not drain memory: the events from both sessions are still
  // there.
  EXPECT_EQ(Analytics::Take().size(), 3u);
}

TEST_F(AnalyticsTest, AnUnopenableFileLeavesEventsInMemory) {
  // A regular file stands where a parent directory is needed, so opening below it fails whatever
  // the user's permissions are.
  std::ofstream(dir_ / "file") << "x";
  engine::Debug::TakeBuffered();
  EXPECT_FALSE(Analytics::Open(dir_ / "file" / "sub"));
  EXPECT_FALSE(engine::Debug::TakeBuffered().empty());
  EXPECT_TRUE(Analytics::Path().empty());
  Analytics::Custom("MW3");
  EXPECT_EQ(Analytics::Take(), (std::vector<AnalyticsEvent>{{AnalyticsKind::Custom, "MW3"}}));
}

TEST_F(AnalyticsTest, MemoryKeepsOnlyTheNewestWhenNobodyTakes) {
  // Three events more than fit are sent, so GW0, GW1 and GW2 are dropped and GW3 becomes the
  // oldest one kept.
  for (std::size_t i = 0; i < Analytics::kMaxKept + 3; ++i) Analytics::Custom("GW" + std::to_string(i));
  const auto taken = Analytics::Take();
  ASSERT_EQ(taken.size(), Analytics::kMaxKept);
  EXPECT_EQ(taken.front().name, "GW3");
}
