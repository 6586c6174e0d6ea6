/*
 * Exercises the static log buffer and output level of Debug, where a test that reads the buffer
 * drains it first and a test that changes the level sets it back to info.
 */
#include "engine/util/debug.h"

#include <gtest/gtest.h>

using engine::Debug;
using engine::LogLevel;
using engine::LogLine;

TEST(Debug, BufferKeepsOrderAndLevelAndEmptiesOnTake) {
  Debug::TakeBuffered();
  Debug::Log("<color=green>Ads Initialized</color>");
  Debug::LogWarning("careful");
  Debug::LogError("broken");
  const std::vector<LogLine> expected = {
      {LogLevel::Info, "<color=green>Ads Initialized</color>"},
      {LogLevel::Warning, "careful"},
      {LogLevel::Error, "broken"},
  };
  EXPECT_EQ(Debug::TakeBuffered(), expected);
  EXPECT_TRUE(Debug::TakeBuffered().empty());
}

TEST(Debug, BufferIgnoresTheOutputLevelAndDropsTheOldestWhenFull) {
  ASSERT_FALSE(Debug::SetLevel("off").has_value());
  Debug::TakeBuffered();
  // Numbered lines show which end is dropped: five too many push out "0" to "4", so "5" is now the
  // oldest. Buffering goes on although output is off.
  for (std::size_t i = 0; i < Debug::kMaxBuffered + 5; ++i) Debug::Log(std::to_string(i));
  const auto lines = Debug::TakeBuffered();
  ASSERT_EQ(lines.size(), Debug::kMaxBuffered);
  EXPECT_EQ(lines.front().text, "5");
  EXPECT_EQ(lines.back().text, std::to_string(Debug::kMaxBuffered + 4));
  Debug::SetLevel("info");
}

TEST(Debug, SetLevelAcceptsOnlyKnownNames) {
  for (const char* name : {"trace", "debug", "info", "warn", "error", "off"}) {
    EXPECT_FALSE(Debug::SetLevel(name).has_value()) << name;
  }
  // Names must match exactly, including case and spaces. The error quotes the name, which makes a
  // trailing space visible.
  for (const char* name : {"", "INFO", "warning", "verbose", "info "}) {
    const auto error = Debug::SetLevel(name);
    ASSERT_TRUE(error.has_value()) << name;
    EXPECT_NE(error->find("\"" + std::string(name) + "\""), std::string::npos) << *error;
  }
  Debug::SetLevel("info");
}
