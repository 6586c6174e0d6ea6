/*
 * Fixes the exact text that numbers and patterns turn into, as tables of input and expected
 * string. The functions differ in how they treat halves, zero and large values, so the same number
 * can give different text in different tests. Failed patterns are observed through the debug log.
 */
#include "engine/util/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/util/debug.h"

using namespace engine;

TEST(Text, FormatFillsPositionalPlaceholdersTheWayGameTextsExpect) {
  EXPECT_EQ(Format("{0} / 2", 1), "1 / 2");
  EXPECT_EQ(Format("{0} of {1}", 3, 10), "3 of 10");
  EXPECT_EQ(Format("{1} before {0}", "a", "b"), "b before a");
  EXPECT_EQ(Format("{0}{0}", 7), "77");
  EXPECT_EQ(Format("{0}", 0.5f), "0.5");
  // A float is shown with seven significant digits and a double with fifteen, which hides most
  // binary rounding noise.
  EXPECT_EQ(Format("{0}", 1.f / 3.f), "0.3333333");
  EXPECT_EQ(Format("{0}", 100.0f), "100");
  EXPECT_EQ(Format("{0}", 2.0 / 3.0), "0.666666666666667");
  EXPECT_EQ(Format("{0}", true), "True");
  EXPECT_EQ(Format("{0:.2f}", 0.5f), "0.50");
  EXPECT_EQ(Format("{{0}} {0}", 1), "{0} 1");
  EXPECT_EQ(Format("no placeholders"), "no placeholders");
  EXPECT_EQ(Format("{0}", std::string("Done")), "Done");
}

TEST(Text, ABrokenPatternIsReportedAndReturnedUnchanged) {
  Debug::TakeBuffered();
  // A missing argument and an unclosed brace each log one error, and the caller gets the pattern
  // back instead of an exception or half-filled text.
  EXPECT_EQ(Format("{0} and {1}", 1), "{0} and {1}");
  EXPECT_EQ(Format("{0", 1), "{0");
  const auto log = Debug::TakeBuffered();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].level, LogLevel::Error);
  EXPECT_NE(log[0].text.find("{0} and {1}"), std::string::npos);
}

TEST(Text, TwoDigitFormat) {
  // The sign does not count towards the two digits, so -5 becomes "-05". INT_MIN has no positive
  // counterpart in int, so negating it before printing would overflow.
  const std::pair<int, const char*> ints[] = {{0, "00"}, {7, "07"}, {12, "12"}, {100, "100"}, {-5, "-05"},
                                              {-12, "-12"}, {INT_MIN, "-2147483648"}};
  for (const auto& [in, out] : ints) EXPECT_EQ(ToString00(in), out) << in;
  // Halves go away from zero here: 4.5 gives "05" and -0.5 gives "-01".
  const std::pair<double, const char*> doubles[] = {
      {5.0, "05"}, {100.0, "100"}, {33.333, "33"}, {5.5, "06"}, {4.5, "05"}, {0.4, "00"}, {-0.5, "-01"}};
  for (const auto& [in, out] : doubles) EXPECT_EQ(ToString00(in), out) << in;
  EXPECT_EQ(ToString00(1.f / 20.f * 100.f), "05");  // 1 of 20 zombie levels opened
  EXPECT_EQ(ToString00(3L), "03");
  EXPECT_EQ(ToString00(9u), "09");
  EXPECT_EQ(ToString00(LLONG_MIN), "-9223372036854775808");
}

TEST(Text, HashFormatDropsLeadingAndTrailingZeros) {
  // Rounding to two decimals comes before the zeros are dropped: 9.999 becomes 10.00 and then
  // "10". Whatever rounds to zero leaves an empty string, with no minus sign for -0.001, so a
  // label showing it goes blank.
  const std::pair<float, const char*> cases[] = {
      {0.5f, ".5"},   {2.f, "2"},       {2.25f, "2.25"}, {2.255f, "2.26"}, {0.f, ""},         {-0.5f, "-.5"},
      {0.004f, ""},   {0.005f, ".01"},  {9.999f, "10"},  {99.995f, "100"}, {1234.5f, "1234.5"}, {0.1f, ".1"},
      {1e7f, "10000000"}, {-0.001f, ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ToStringF(in), out) << in;
  EXPECT_EQ(ToStringF(2.71828f, 0), "3");
  EXPECT_EQ(ToStringF(2.71828f, 4), "2.7183");
  EXPECT_EQ(ToStringF(0.125, 2), ".13");  // half away from zero
  EXPECT_EQ(ToStringF(1e-7, 2), "");
  EXPECT_EQ(ToStringF(std::numeric_limits<float>::infinity()), "Infinity");
}

TEST(Text, DefaultNumberText) {
  // Floats switch to exponent form at 1e7 and between 0.0001 and 0.00001; for doubles the upper
  // switch is at 1e15. Negative zero loses its sign.
  const std::pair<float, const char*> floats[] = {
      {100.f, "100"},  {0.5f, "0.5"},   {-2.25f, "-2.25"}, {0.1f, "0.1"},   {1e7f, "1E+07"},
      {1234567.f, "1234567"}, {0.0001f, "0.0001"}, {0.00001f, "1E-05"}, {-0.f, "0"}, {66.7f, "66.7"},
      {std::nanf(""), "NaN"}, {-std::numeric_limits<float>::infinity(), "-Infinity"}};
  for (const auto& [in, out] : floats) EXPECT_EQ(ToStringDefault(in), out) << in;
  EXPECT_EQ(ToStringDefault(0.1), "0.1");
  EXPECT_EQ(ToStringDefault(42), "42");
  EXPECT_EQ(ToStringDefault(-7L), "-7");
  EXPECT_EQ(ToStringDefault(true), "True");
  EXPECT_EQ(ToStringF(3), "3");
  EXPECT_EQ(ToStringDefault(1e15), "1E+15");
  EXPECT_EQ(ToStringDefault(123456789012345.0), "123456789012345");
}

TEST(Text, RoundHalfEven) {
  // Ties go to the even neighbour, so both 1.5 and 2.5 give 2. The -0 entry compares equal to
  // plain 0, so the sign of zero is not checked.
  const std::pair<double, double> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {-2.5, -2}, {-3.5, -4},
                                             {2.4, 2},  {2.6, 3},   {-0.4, -0}, {1e300, 1e300}};
  for (const auto& [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
  // The sensitivity label: "TouchSens" 2.0 shows 20%, 2.05 (20.5 after x10) shows 20% as well.
  EXPECT_EQ(RoundHalfEven(2.f * 10.f), 20.0);
  // 2.25 * 10 is exactly 22.5, a true tie, so it goes down to the even 22.
  EXPECT_EQ(RoundHalfEven(2.25f * 10.f), 22.0);
}
