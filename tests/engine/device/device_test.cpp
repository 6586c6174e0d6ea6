/*
 * Checks calendar moments as text and in arithmetic, and then the state a device reports: clock,
 * opened links, memory, network, screen and sharing. Expected moments are built from plain
 * calendar numbers, so that printing and parsing are held against a second route. The device state
 * is static and shared by the whole process, so the tests that touch it use a fixture that resets
 * it before and after each one. The tests without the fixture work on DateTime values alone.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/util/debug.h"

using engine::DateTime;
using engine::Debug;
using engine::Device;

namespace {

// Numbers that are no real date fail the test but still yield a default value, so callers need no
// check of their own.
DateTime At(int y, int mo, int d, int h, int mi, int s) {
  auto t = DateTime::FromCivil(y, mo, d, h, mi, s);
  EXPECT_TRUE(t.has_value());
  return t.value_or(DateTime());
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::Reset();
    Debug::TakeBuffered();
  }
  void TearDown() override { Device::Reset(); }
};

}  // namespace

TEST(DateTimeText, WritesTheStoredForm) {
  // Hour 0 is written as 12 AM and hour 12 as 12 PM. Month, day and hour carry no leading zero,
  // while minutes and seconds have two digits and the year four, so year 5 becomes "0005". The
  // last case lies before 1970, where a count of seconds from the epoch is negative.
  const std::pair<DateTime, const char*> cases[] = {
      {At(2026, 12, 23, 15, 4, 5), "12/23/2026 3:04:05 PM"},
      {At(2027, 1, 2, 0, 0, 7), "1/2/2027 12:00:07 AM"},
      {At(2027, 1, 2, 12, 30, 0), "1/2/2027 12:30:00 PM"},
      {At(2024, 2, 29, 23, 59, 59), "2/29/2024 11:59:59 PM"},
      {At(5, 3, 4, 9, 8, 7), "3/4/0005 9:08:07 AM"},
      {At(1969, 12, 31, 1, 0, 0), "12/31/1969 1:00:00 AM"},
  };
  for (const auto& [t, text] : cases) {
    EXPECT_EQ(t.ToString(), text);
    const auto back = DateTime::Parse(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, t) << text;
  }
}

TEST(DateTimeText, EverySecondOfADayRoundTrips) {
  // On this Sunday clocks in much of Europe skip an hour. The text must round-trip through that
  // hour as well.
  const DateTime start = At(2026, 3, 29, 0, 0, 0);
  // Steps of 7 share no factor with 60, so all sixty values of the seconds field still come up
  // while only a seventh of the day is tried.
  for (int s = 0; s < 86400; s += 7) {
    const DateTime t = start.AddSeconds(s);
    ASSERT_EQ(DateTime::Parse(t.ToString()), t) << t.ToString();
  }
}

TEST(DateTimeText, ParseAcceptsBlanksAndLowerCaseMarks) {
  // Parsing is looser than writing: blanks at the ends, leading zeros and small letters are taken.
  EXPECT_EQ(DateTime::Parse("  1/2/2027 12:00:07 am "), At(2027, 1, 2, 0, 0, 7));
  EXPECT_EQ(DateTime::Parse("01/02/2027 01:00:07 pm"), At(2027, 1, 2, 13, 0, 7));
}

TEST(DateTimeText, ParseRejectsAnythingElseWithAReason) {
  // Hours run from 1 to 12, so 13 PM and 0 AM both fail, and 2026 has no 29 February. The last
  // entry has two blanks in the middle, which is refused although blanks at the ends are not.
  for (const char* bad : {"", "13/1/2026 1:00:00 PM", "0/1/2026 1:00:00 PM", "2/30/2026 1:00:00 PM",
                          "2/29/2026 1:00:00 PM", "1/1/2026 13:00:00 PM", "1/1/2026 0:00:00 AM",
                          "1/1/2026 1:0:00 PM", "1/1/2026 1:00:60 PM", "1/1/2026 1:00:00", "1/1/2026 1:00:00 XM",
                          "1/1/2026 1:00:00 PM extra", "1/1/26 1:00:00 PM", "1/1/20260 1:00:00 PM",
                          "2026-01-01T10:00:00", "123/1/2026 1:00:00 PM", "1/1/2026  1:00:00 PM"}) {
    std::string error;
    EXPECT_FALSE(DateTime::Parse(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::string error;
  DateTime::Parse("1/1/2026 1:00:00 XM", &error);
  EXPECT_NE(error.find("AM or PM"), std::string::npos) << error;
}

TEST(DateTimeText, IsoFormForTheConsole) {
  EXPECT_EQ(DateTime::ParseIso("2026-12-23T15:04:05"), At(2026, 12, 23, 15, 4, 5));
  EXPECT_EQ(At(2026, 1, 2, 3, 4, 5).ToIso(), "2026-01-02T03:04:05");
  // Needs the "T" and the seconds, and hours end at 23, so 24:00:00 is not read as the next
  // midnight.
  for (const char* bad : {"2026-12-23 15:04:05", "2026-13-01T00:00:00", "2026-02-30T00:00:00",
                          "2026-12-23T24:00:00", "2026-12-23T15:04", "x"}) {
    std::string error;
    EXPECT_FALSE(DateTime::ParseIso(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(DateTimeMath, HoursBetweenMomentsAcrossMonthsAndLeapDays) {
  const DateTime a = At(2024, 2, 28, 22, 0, 0);
  // Two hours reach midnight and the other 21.5 end at 21:30 on the 29th, which exists because
  // 2024 is a leap year.
  const DateTime b = a.AddHours(23.5);
  EXPECT_EQ(b, At(2024, 2, 29, 21, 30, 0));
  EXPECT_DOUBLE_EQ(b.HoursSince(a), 23.5);
  EXPECT_DOUBLE_EQ(a.HoursSince(b), -23.5);
  EXPECT_EQ(At(2026, 12, 31, 23, 0, 0).AddHours(2), At(2027, 1, 1, 1, 0, 0));
  EXPECT_LT(a, b);
  const std::tm tm = b.ToTm();
  // A tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so 124 and 1 mean
  // February 2024.
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mon, 1);
  EXPECT_EQ(tm.tm_mday, 29);
  EXPECT_EQ(tm.tm_wday, 4);  // a Thursday
  EXPECT_EQ(DateTime::FromTm(tm), b);
  // A day past the end of its month gives no value and does not roll over to 1 May.
  EXPECT_FALSE(DateTime::FromCivil(2026, 4, 31).has_value());
}

// Shifts that are not numbers, or that would leave the calendar, are refused and change nothing: the
// offset must never overflow, however often they come.
TEST_F(DeviceTest, ClockShiftsOutsideTheCalendarAreRefused) {
  const DateTime pinned = At(2026, 12, 23, 10, 0, 0);
  Device::SetClock(pinned);
  // The last two are ordinary numbers that still leave the calendar: 2026 times 366 days reaches
  // back before year 1, and 8000 times 366 days is some 8016 years, past the year 10000.
  for (double hours : {-1e308, 1e308, -1e308, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), -1e10, 1e10, -2026.0 * 366 * 24, 8000.0 * 366 * 24}) {
    SCOPED_TRACE(hours);
    EXPECT_FALSE(Device::AdvanceHours(hours));
    EXPECT_EQ(Device::Now(), pinned);
  }
  // 730000 days are about 1998.7 years, which takes the end of 2026 back into year 28. A large
  // shift is fine as long as it lands inside the calendar.
  EXPECT_TRUE(Device::AdvanceHours(-2000.0 * 365 * 24));
  EXPECT_EQ(Device::Now().Year(), 28);
  EXPECT_FALSE(Device::AdvanceHours(-100.0 * 366 * 24));  // before year 1
  EXPECT_EQ(Device::Now().Year(), 28);
  // AddHours returns a moment and cannot refuse. Two shifts that are far too large end in the same
  // year, and one that is not a number adds nothing.
  EXPECT_EQ(pinned.AddHours(1e308).Year(), DateTime(pinned).AddHours(10000.0 * 366 * 24).Year());
  EXPECT_EQ(pinned.AddHours(std::numeric_limits<double>::quiet_NaN()), pinned);
}

TEST_F(DeviceTest, ClockIsRealUntilPinnedAndAdvancesEitherWay) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // Two seconds allow for the time that passes between the two readings of the clock.
  EXPECT_LE(std::abs(Device::Now().HoursSince(*DateTime::FromTm(local)) * 3600.0), 2.0);

  // With no pinned time the shift applies to the running clock. The tolerance below, 0.001 hours,
  // is 3.6 seconds.
  Device::AdvanceHours(-48);
  EXPECT_NEAR(Device::Now().HoursSince(*DateTime::FromTm(local)), -48.0, 0.001);

  const DateTime pinned = At(2026, 12, 23, 10, 0, 0);
  Device::SetClock(pinned);
  EXPECT_EQ(Device::Now(), pinned);
  // Shifts add up: 10:00 plus 23 hours plus a quarter of an hour is 9:15 the next day.
  Device::AdvanceHours(23);
  Device::AdvanceHours(0.25);
  EXPECT_EQ(Device::Now(), At(2026, 12, 24, 9, 15, 0));
  std::tm bad{};
  // 30 February 2026. It must be refused and not turned into a day in March.
  bad.tm_year = 126;
  bad.tm_mon = 1;
  bad.tm_mday = 30;
  EXPECT_FALSE(Device::SetClock(bad));
  EXPECT_EQ(Device::Now(), At(2026, 12, 24, 9, 15, 0));  // unchanged by the refused time
  // Drops the shifts made so far as well as the pinned time, or the clock would still be off by
  // hours.
  Device::UseRealClock();
  EXPECT_LE(std::abs(Device::Now().HoursSince(*DateTime::FromTm(local))), 0.01);
}

TEST_F(DeviceTest, OpenURLTakesOnlyPlainHttpAndHttps) {
  // The scheme matches in capitals too, and the address is kept as it was given.
  for (const char* ok : {"https://example.com/app?id=com.lastsquad.game", "http://example.com",
                         "HTTPS://EXAMPLE.COM/x"}) {
    EXPECT_TRUE(Device::OpenURL(ok)) << ok;
    EXPECT_EQ(Device::LastOpenedURL(), ok);
  }
  EXPECT_EQ(Device::OpenedURLCount(), 3);
  // Empties the log so that the count at the end covers the refusals alone: twelve addresses, one
  // message each.
  Debug::TakeBuffered();
  for (const char* bad : {"", "ftp://example.com", "file:///etc/passwd", "javascript:alert(1)", "http://",
                          "https://", "https://a b", "https://a\n--new-window", "-https://x", "market://details?id=x",
                          "httpx://a", "http:/a"}) {
    EXPECT_FALSE(Device::OpenURL(bad)) << bad;
  }
  EXPECT_EQ(Device::OpenedURLCount(), 3);
  EXPECT_EQ(Device::LastOpenedURL(), "HTTPS://EXAMPLE.COM/x");
  EXPECT_EQ(Debug::TakeBuffered().size(), 12u);
}

// The opener gets the URL as one argument, byte for byte: shell syntax inside it does nothing.
TEST_F(DeviceTest, TheOpenerGetsTheURLAsOneArgument) {
  // In the tests' temporary folder, so the leftover check sees it too.
  std::string dirTemplate = (std::filesystem::temp_directory_path() / "lastsquad-url-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so it needs the writable buffer, and the real
  // folder name is read from it afterwards.
  ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
  const std::filesystem::path dir = dirTemplate;
  const std::filesystem::path opener = dir / "opener";
  const std::filesystem::path marker = dir / "marker";
  {
    // The inner block closes the stream before the script runs. Until then its text may not be
    // written out, and a file open for writing cannot be executed.
    std::ofstream script(opener);
    // Writes the argument count and the first argument to a temporary name and then renames it, so
    // the loop below never reads half a line.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"\n"
           << "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  Device::SetURLOpener(opener.string());
  Device::SetLaunchesURLs(true);
  // A shell would run the touch and create the marker, and would replace $(id) and `id` with their
  // output. The missing marker and the unchanged text each show that no shell read it.
  const std::string url = "https://example.com/a;touch${IFS}" + marker.string() + "&b=$(id)|`id`";
  ASSERT_TRUE(Device::OpenURL(url));
  std::string args;
  // The opener is a process of its own and may finish after OpenURL returns, so this waits up to
  // about five seconds.
  for (int i = 0; i < 500 && args.empty(); ++i) {
    std::ifstream in(dir / "args");
    std::getline(in, args);
    if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(args, "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::filesystem::remove_all(dir);
}

TEST_F(DeviceTest, MemoryIsRealUnlessOverridden) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  long long kb = 0;
  in >> name >> kb;
  // The kernel lists the total first and in kB. Dividing by 1024 as integers rounds down to whole
  // MB.
  ASSERT_EQ(name, "MemTotal:");
  EXPECT_EQ(Device::SystemMemoryMB(), static_cast<int>(kb / 1024));
  Device::SetSystemMemoryMB(512);
  EXPECT_EQ(Device::SystemMemoryMB(), 512);
  // A negative size takes the override back, so the real figure returns.
  Device::SetSystemMemoryMB(-1);
  EXPECT_EQ(Device::SystemMemoryMB(), static_cast<int>(kb / 1024));
}

TEST_F(DeviceTest, SettableDeviceState) {
  EXPECT_TRUE(Device::IsReachable());
  Device::SetReachable(false);
  EXPECT_EQ(Device::internetReachability(), engine::NetworkReachability::NotReachable);
  EXPECT_FALSE(Device::IsReachable());

  EXPECT_EQ(Device::identifier(), "com.lastsquad.game");
  Device::SetIdentifier("com.example.other");
  EXPECT_EQ(Device::identifier(), "com.example.other");

  EXPECT_FALSE(Device::QuitRequested());
  Device::Quit();
  EXPECT_TRUE(Device::QuitRequested());

  // Quality is held to 0 to 2 and not refused: 5 becomes 2 and -1 becomes 0.
  Device::SetQualityLevel(5);
  EXPECT_EQ(Device::GetQualityLevel(), 2);
  Device::SetQualityLevel(-1);
  EXPECT_EQ(Device::GetQualityLevel(), 0);

  EXPECT_EQ(Device::screenWidth(), 1920);
  Device::SetResolution(384, 216, true);
  EXPECT_EQ(Device::screenWidth(), 384);
  EXPECT_EQ(Device::screenHeight(), 216);
  EXPECT_TRUE(Device::fullScreen());
  EXPECT_EQ(Device::ResolutionRequests(), 1);

  Device::Vibrate();
  Device::Vibrate();
  EXPECT_EQ(Device::VibrateCount(), 2);

  std::string shared;
  Device::SetShareHandler([&](const std::string& subject, const std::string& text) { shared = subject + "|" + text; });
  Device::Share("Last Squad", "https://example.com/app");
  EXPECT_EQ(shared, "Last Squad|https://example.com/app");
  // The subject goes to the handler, while the device keeps the text alone.
  EXPECT_EQ(Device::LastSharedText(), "https://example.com/app");

  // Called by hand here to prove what the fixture relies on: flags, counts and the identifier all
  // return to their defaults.
  Device::Reset();
  EXPECT_TRUE(Device::IsReachable());
  EXPECT_FALSE(Device::QuitRequested());
  EXPECT_EQ(Device::VibrateCount(), 0);
  EXPECT_EQ(Device::identifier(), "com.lastsquad.game");
}
