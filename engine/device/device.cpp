/*
 * Keeps local calendar time as a plain count of seconds, converts it to and from civil fields and
 * two text forms, and holds the state behind the static Device calls. Text goes through a Reader
 * cursor into FromCivil, which rejects impossible dates, and Finish turns the outcome into a value
 * or an error message. The Device methods share one DeviceState reached through D(), so a setter
 * is visible to the next getter at once. The clock is a base, pinned or real, plus an offset in
 * seconds. OpenURL and Share record their argument first and then, if configured, start a program
 * or call a handler.
 */
#include "engine/device/device.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/util/debug.h"

extern char** environ;

namespace engine {

// ---------------------------------------------------------------- DateTime

namespace {
namespace chr = std::chrono;

constexpr std::int64_t kDay = 86400;

// Built-in division truncates towards zero, so the quotient drops by one when there is a remainder
// and the signs differ. FloorDiv(-1, 86400) is -1, not 0, which puts the second before the epoch
// on 1969-12-31.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

chr::year_month_day DateOf(std::int64_t seconds) {
  return chr::year_month_day{chr::sys_days{chr::days{FloorDiv(seconds, kDay)}}};
}
// Stays in 0..86399 for moments before 1970 too: -1 gives -1 + 86400 = 86399, which reads as
// 23:59:59.
std::int64_t SecondOfDay(std::int64_t seconds) { return seconds - FloorDiv(seconds, kDay) * kDay; }
}  // namespace

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  // Checked before the casts below because chrono keeps month and day in a narrow unsigned type,
  // where a negative or large number would no longer be recognisable as wrong.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                chr::day{static_cast<unsigned>(day)}};
  // ok() catches what the plain ranges let through, such as 30 February, or 29 February outside a
  // leap year.
  if (!ymd.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  // Whole days since 1970-01-01, negative before it. 1970-01-02 01:00:00 is 1 * 86400 + 3600 =
  // 90000.
  const std::int64_t days = chr::sys_days{ymd}.time_since_epoch().count();
  return DateTime(days * kDay + hour * 3600 + minute * 60 + second);
}

// Fields are not normalised as mktime would do: a tm_mon of 12 becomes month 13 and yields
// nullopt.
std::optional<DateTime> DateTime::FromTm(const std::tm& tm) {
  // A leap second (60) is folded into the minute's last second.
  return FromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
}

int DateTime::Year() const { return static_cast<int>(DateOf(seconds_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(DateOf(seconds_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(DateOf(seconds_).day())); }
int DateTime::Hour() const { return static_cast<int>(SecondOfDay(seconds_) / 3600); }
int DateTime::Minute() const { return static_cast<int>(SecondOfDay(seconds_) / 60 % 60); }
int DateTime::Second() const { return static_cast<int>(SecondOfDay(seconds_) % 60); }

std::tm DateTime::ToTm() const {
  std::tm tm{};
  tm.tm_year = Year() - 1900;
  tm.tm_mon = Month() - 1;
  tm.tm_mday = Day();
  tm.tm_hour = Hour();
  tm.tm_min = Minute();
  tm.tm_sec = Second();
  // c_encoding counts from Sunday = 0, the same convention as tm_wday; the epoch day, a Thursday,
  // gives 4.
  tm.tm_wday = static_cast<int>(chr::weekday{chr::sys_days{DateOf(seconds_)}}.c_encoding());
  // A negative value means daylight saving is unknown, so mktime works it out itself; DateTime
  // carries no such information.
  tm.tm_isdst = -1;
  return tm;
}

DateTime DateTime::AddHours(double hours) const {
  // Beyond ten thousand years either way (or not a number) there is no date to reach; stay in range.
  constexpr double kMaxSeconds = 10000.0 * 366 * kDay;
  double shift = hours * 3600.0;
  // This must come before the clamp: comparisons with NaN are false, so clamp would hand it on to
  // llround, which has no meaningful result for it.
  if (std::isnan(shift)) shift = 0;
  shift = std::clamp(shift, -kMaxSeconds, kMaxSeconds);
  return DateTime(seconds_ + static_cast<std::int64_t>(std::llround(shift)));
}

std::string DateTime::ToString() const {
  const int h = Hour();
  // The 12-hour clock has no zero: hours 0 and 12 both show as 12, and 13 shows as 1.
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", Month(), Day(), Year(), h12, Minute(), Second(),
                     h < 12 ? "AM" : "PM");
}

std::string DateTime::ToIso() const {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", Year(), Month(), Day(), Hour(), Minute(), Second());
}

namespace {

// A small cursor over the text that records the first thing that did not fit.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;
  // Empty as long as everything read so far has fitted; Parse and Finish use it as the success
  // flag.
  std::string error;

  // Only the first failure is kept, since later ones would merely follow from it. Returns false so
  // that callers can return it directly and stop an && chain. The reported position counts from 1.
  bool Fail(std::string_view what) {
    if (error.empty()) error = fmt::format("expected {} at position {} of \"{}\"", what, pos + 1, text);
    return false;
  }
  // Reads a run of digits and accepts it only if its length and value are both in range. On
  // failure pos and out keep their old values, so the message points at the start of the number.
  bool Number(int minDigits, int maxDigits, int lo, int hi, std::string_view what, int& out) {
    std::size_t n = 0;
    int v = 0;
    while (pos + n < text.size() && std::isdigit(static_cast<unsigned char>(text[pos + n])) &&
           static_cast<int>(n) < maxDigits) {
      v = v * 10 + (text[pos + n] - '0');
      ++n;
    }
    // A further digit after maxDigits is an error, not the start of the next field: with a maximum
    // of 2, "123/" fails as a whole instead of yielding 12.
    if (static_cast<int>(n) < minDigits || (pos + n < text.size() && std::isdigit(static_cast<unsigned char>(text[pos + n]))) ||
        v < lo || v > hi) {
      return Fail(what);
    }
    pos += n;
    out = v;
    return true;
  }
  bool Char(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return Fail(fmt::format("'{}'", c));
  }
  bool End() { return pos == text.size() || Fail("the end of the text"); }
};

// Returns a view into the same storage, so the caller's text must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Tells two failures apart: text that did not fit the pattern, described by the reader, and text
// that fitted but names no date. "2/30/2026 1:00:00 AM" passes the field ranges and is refused by
// FromCivil. On success error is left untouched.
std::optional<DateTime> Finish(Reader& r, std::optional<DateTime> value, std::string* error) {
  if (!r.error.empty() || !value) {
    if (error) *error = r.error.empty() ? fmt::format("\"{}\" is not a real date", r.text) : r.error;
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<DateTime> DateTime::Parse(std::string_view text, std::string* error) {
  Reader r{Trim(text), 0, {}};
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  bool pm = false;
  // The && chain stops at the first mismatch, so pos stays where the text went wrong. Positions
  // refer to the trimmed text.
  const bool ok = r.Number(1, 2, 1, 12, "a month (1-12)", month) && r.Char('/') &&
                  r.Number(1, 2, 1, 31, "a day (1-31)", day) && r.Char('/') &&
                  r.Number(4, 4, 1, 9999, "a four-digit year", year) && r.Char(' ') &&
                  r.Number(1, 2, 1, 12, "an hour (1-12)", hour) && r.Char(':') &&
                  r.Number(2, 2, 0, 59, "two-digit minutes", minute) && r.Char(':') &&
                  r.Number(2, 2, 0, 59, "two-digit seconds", second) && r.Char(' ');
  if (ok) {
    // May be shorter than two characters when the text ends early, hence the size test in the
    // lambda. Either letter case is accepted.
    const std::string_view rest = r.text.substr(r.pos, 2);
    auto is = [&](const char* word) {
      return rest.size() == 2 && std::toupper(static_cast<unsigned char>(rest[0])) == word[0] &&
             std::toupper(static_cast<unsigned char>(rest[1])) == word[1];
    };
    if (is("AM") || is("PM")) {
      pm = is("PM");
      r.pos += 2;
      // The result can be ignored because End records trailing text in r.error, which is tested
      // before the date is built.
      r.End();
    } else {
      r.Fail("AM or PM");
    }
  }
  std::optional<DateTime> value;
  // hour % 12 turns 12 into 0 before the afternoon shift: 12 AM becomes 0, 12 PM becomes 12 and 3
  // PM becomes 15.
  if (r.error.empty()) value = FromCivil(year, month, day, hour % 12 + (pm ? 12 : 0), minute, second);
  return Finish(r, value, error);
}

// Stricter than Parse: fields have a fixed width, hours run 00 to 23, and the separator must be a
// capital T.
std::optional<DateTime> DateTime::ParseIso(std::string_view text, std::string* error) {
  Reader r{Trim(text), 0, {}};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool ok = r.Number(4, 4, 1, 9999, "a four-digit year", year) && r.Char('-') &&
                  r.Number(2, 2, 1, 12, "a two-digit month", month) && r.Char('-') &&
                  r.Number(2, 2, 1, 31, "a two-digit day", day) && r.Char('T') &&
                  r.Number(2, 2, 0, 23, "a two-digit hour (00-23)", hour) && r.Char(':') &&
                  r.Number(2, 2, 0, 59, "two-digit minutes", minute) && r.Char(':') &&
                  r.Number(2, 2, 0, 59, "two-digit seconds", second) && r.End();
  std::optional<DateTime> value;
  if (ok) value = FromCivil(year, month, day, hour, minute, second);
  return Finish(r, value, error);
}

// ---------------------------------------------------------------- Device

namespace {

constexpr const char* kDefaultIdentifier = "com.lastsquad.game";

struct DeviceState {
  bool reachable = true;
  // A negative value means no override; 0 is a valid override.
  int memoryOverride = -1;
  // Filled by the first real query and then reused.
  std::optional<int> realMemory;
  std::optional<DateTime> pinned;
  // Seconds added to the pinned moment, or to the real time when nothing is pinned.
  std::int64_t clockOffset = 0;
  std::string lastURL;
  int urlCount = 0;
  bool launchURLs = false;
  std::string opener = "xdg-open";
  std::string identifier = kDefaultIdentifier;
  bool quit = false;
  int targetFrameRate = -1;
  int width = 1920, height = 1080;
  bool fullscreen = false;
  int resolutionRequests = 0;
  int quality = 2;  // the platform starts at its top level; the settings screen applies the stored choice
  int vibrations = 0;
  std::string cursor;
  std::string lastShared;
  std::function<void(const std::string&, const std::string&)> shareHandler;
};

// Built on first use, so it also works when called during another file's static initialisation.
DeviceState& D() {
  static DeviceState s;
  return s;
}

int ReadMemInfoMB() {
  std::ifstream in("/proc/meminfo");
  std::string name, unit;
  long long kb = 0;
  while (in >> name >> kb) {
    // Consumes the rest of the line, unit included, so the next read starts at a name. Lines
    // without a unit work as well.
    std::getline(in, unit);
    // The figure is in kB and the division rounds down: 8388608 gives 8192.
    if (name == "MemTotal:" && kb > 0) return static_cast<int>(kb / 1024);
  }
  Debug::LogWarning("device: cannot read MemTotal from /proc/meminfo; assuming 4096 MB");
  return 4096;
}

DateTime RealNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime::FromTm(tm).value_or(DateTime());
}

// Only s is lowered, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// Takes program by value because argv needs a writable buffer, which data() of the local copy
// supplies.
void Launch(std::string program, const std::string& url) {
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, which is why rc goes to strerror.
  // The child inherits this process's environment.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Debug::LogError(fmt::format("device: cannot start {} to open a URL: {}", program, std::strerror(rc)));
    return;
  }
  // Reap the opener when it exits so it does not linger as a zombie process.
  std::thread([pid] {
    // The wait blocks until the opener exits, so it runs on a detached thread and does not hold up
    // the caller. pid is captured by value because Launch has usually returned by then.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

NetworkReachability Device::internetReachability() {
  return D().reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}
void Device::SetReachable(bool reachable) { D().reachable = reachable; }

int Device::SystemMemoryMB() {
  DeviceState& s = D();
  if (s.memoryOverride >= 0) return s.memoryOverride;
  // The fallback figure is cached too, so a failed read logs its warning once rather than on each
  // call.
  if (!s.realMemory) s.realMemory = ReadMemInfoMB();
  return *s.realMemory;
}
void Device::SetSystemMemoryMB(int mb) { D().memoryOverride = mb < 0 ? -1 : mb; }

DateTime Device::Now() {
  const DeviceState& s = D();
  return (s.pinned ? *s.pinned : RealNow()).AddSeconds(s.clockOffset);
}
void Device::SetClock(const DateTime& now) {
  D().pinned = now;
  // Without this, a shift left from an earlier AdvanceHours would be added to the newly pinned
  // moment.
  D().clockOffset = 0;
}
bool Device::SetClock(const std::tm& now) {
  const auto t = DateTime::FromTm(now);
  // An impossible date returns here, before any state changes, so the clock runs on as it was.
  if (!t) return false;
  SetClock(*t);
  return true;
}
bool Device::AdvanceHours(double hours) {
  // Both ends of the calendar the clock can show; every sum below stays far inside 64 bits.
  static const std::int64_t first = DateTime::FromCivil(1, 1, 1)->SecondsSinceEpoch();
  static const std::int64_t last = DateTime::FromCivil(9999, 12, 31, 23, 59, 59)->SecondsSinceEpoch();
  const double shift = hours * 3600.0;
  // Tested before llround so that the rounded shift is known to fit. No valid move can be longer
  // than the whole calendar.
  if (!std::isfinite(shift) || std::fabs(shift) > static_cast<double>(last - first)) return false;
  DeviceState& s = D();
  // Shifts accumulate: +1.5 hours and then -0.5 leave an offset of 5400 - 1800 = 3600. The sum is
  // stored only after the range check below has passed.
  const std::int64_t offset = s.clockOffset + static_cast<std::int64_t>(std::llround(shift));
  const std::int64_t base = (s.pinned ? *s.pinned : RealNow()).SecondsSinceEpoch();
  if (base + offset < first || base + offset > last) return false;
  s.clockOffset = offset;
  return true;
}
void Device::UseRealClock() {
  D().pinned.reset();
  D().clockOffset = 0;
}

bool Device::OpenURL(std::string_view url) {
  const bool http = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  const std::size_t schemeLength = StartsWithNoCase(url, "https://") ? 8 : 7;
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets UTF-8 bytes through.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!http || !clean || url.size() <= schemeLength || url.size() > 4096) {
    Debug::LogError(fmt::format("device: refused to open \"{}\": only plain http and https URLs are opened",
                                url.substr(0, 200)));
    return false;
  }
  DeviceState& s = D();
  // Recorded and counted whether or not launching is on; refused URLs have returned already and
  // leave both values alone.
  s.lastURL = std::string(url);
  ++s.urlCount;
  if (s.launchURLs) Launch(s.opener, s.lastURL);
  return true;
}
const std::string& Device::LastOpenedURL() { return D().lastURL; }
int Device::OpenedURLCount() { return D().urlCount; }
void Device::SetLaunchesURLs(bool launch) { D().launchURLs = launch; }
void Device::SetURLOpener(std::string program) { D().opener = std::move(program); }

const std::string& Device::identifier() { return D().identifier; }
void Device::SetIdentifier(std::string id) { D().identifier = std::move(id); }
void Device::Quit() { D().quit = true; }
bool Device::QuitRequested() { return D().quit; }
void Device::ClearQuit() { D().quit = false; }
int Device::targetFrameRate() { return D().targetFrameRate; }
void Device::SetTargetFrameRate(int fps) { D().targetFrameRate = fps; }

int Device::screenWidth() { return D().width; }
int Device::screenHeight() { return D().height; }
bool Device::fullScreen() { return D().fullscreen; }
void Device::SetScreenSize(int width, int height) {
  // Sizes of zero or below become 1, so readers of the width and height never see less than one
  // pixel.
  D().width = std::max(1, width);
  D().height = std::max(1, height);
}
void Device::SetResolution(int width, int height, bool fullscreen) {
  SetScreenSize(width, height);
  D().fullscreen = fullscreen;
  // Counts requests even when the size is unchanged, so a reader can compare the number with the
  // last one it saw to notice a new request.
  ++D().resolutionRequests;
}
int Device::ResolutionRequests() { return D().resolutionRequests; }

int Device::GetQualityLevel() { return D().quality; }
void Device::SetQualityLevel(int level) { D().quality = std::clamp(level, 0, 2); }

void Device::Vibrate() { ++D().vibrations; }
int Device::VibrateCount() { return D().vibrations; }
void Device::SetCursorImage(std::string name) { D().cursor = std::move(name); }
const std::string& Device::CursorImage() { return D().cursor; }

void Device::Share(std::string_view subject, std::string_view text) {
  DeviceState& s = D();
  // Stored before the handler runs, so LastSharedText already returns the new text inside it.
  s.lastShared = std::string(text);
  if (s.shareHandler) s.shareHandler(std::string(subject), s.lastShared);
}
const std::string& Device::LastSharedText() { return D().lastShared; }
void Device::SetShareHandler(std::function<void(const std::string&, const std::string&)> handler) {
  D().shareHandler = std::move(handler);
}

// Also drops the share handler, the pinned clock and a memory override. The cached real memory
// figure survives, and it must be copied out before the state is replaced.
void Device::Reset() {
  std::optional<int> memory = D().realMemory;  // reading /proc once is enough
  D() = DeviceState{};
  D().realMemory = memory;
}

}  // namespace engine
