#pragma once
// Device and application services: network reachability, memory size, the local clock, URL opening,
// app identity, quit request, frame rate, screen, quality, vibration, cursor and share.
//
// Everything is settable so that headless runs and the automation console ("net on|off", "memory MB",
// "clock ...") can put the game in any device state. Plain statics; main thread only.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local civil date and time to the second, without a time zone (as the game stores and compares it).
class DateTime {
 public:
  DateTime() = default;  // 1/1/1970 12:00:00 AM
  // Fails (nullopt) for an impossible date or time.
  static std::optional<DateTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0);
  static std::optional<DateTime> FromTm(const std::tm& tm);  // tm_year/tm_mon conventions of <ctime>

  int Year() const;
  int Month() const;  // 1..12
  int Day() const;    // 1..31
  int Hour() const;   // 0..23
  int Minute() const;
  int Second() const;
  std::tm ToTm() const;

  DateTime AddSeconds(std::int64_t seconds) const { return DateTime(seconds_ + seconds); }
  DateTime AddHours(double hours) const;  // rounded to the nearest second
  // this - earlier, in hours with fractions (negative when earlier is later).
  double HoursSince(const DateTime& earlier) const { return static_cast<double>(seconds_ - earlier.seconds_) / 3600.0; }
  std::int64_t SecondsSinceEpoch() const { return seconds_; }

  // The game's stored text form, "M/d/yyyy h:mm:ss tt": "12/23/2026 3:04:05 PM", "1/2/2027 12:00:07 AM".
  std::string ToString() const;
  // Reads that form back (years 1..9999; surrounding blanks allowed). On failure returns nullopt and, if
  // error is given, says what was wrong with the text.
  static std::optional<DateTime> Parse(std::string_view text, std::string* error = nullptr);
  // "YYYY-MM-DDTHH:MM:SS", the form the automation console uses.
  static std::optional<DateTime> ParseIso(std::string_view text, std::string* error = nullptr);
  std::string ToIso() const;

  auto operator<=>(const DateTime&) const = default;

 private:
  explicit DateTime(std::int64_t s) : seconds_(s) {}
  std::int64_t seconds_ = 0;  // since 1970-01-01 00:00:00 of the local calendar
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Device {
 public:
  // ---- network (reachable unless --offline / "net off") ----
  static NetworkReachability internetReachability();
  static bool IsReachable() { return internetReachability() != NetworkReachability::NotReachable; }
  static void SetReachable(bool reachable);

  // ---- memory ----
  // MemTotal of /proc/meminfo in MB, unless overridden (--memory-mb, "memory MB"). When /proc/meminfo cannot
  // be read a warning is logged and 4096 is assumed.
  static int SystemMemoryMB();
  static void SetSystemMemoryMB(int mb);  // a negative value returns to the real figure

  // ---- local clock ----
  // Real local time by default. SetClock pins it to a given moment (then it moves only by AdvanceHours);
  // AdvanceHours shifts it either way, also on the real clock; a shift that is not a number or would take
  // the clock out of the years 1 to 9999 is refused (false) and changes nothing.
  static DateTime Now();
  static void SetClock(const DateTime& now);
  static bool SetClock(const std::tm& now);  // false for an impossible date
  static bool AdvanceHours(double hours);
  static void UseRealClock();

  // ---- URLs ----
  // Opens an http or https URL in the desktop's browser (xdg-open, started directly with an argument
  // vector, never through a shell). Anything else, or a URL with blanks or control characters, is refused
  // with a logged error and returns false. Unless launching is switched on (the windowed app does it), the
  // URL is only recorded: headless runs and tests never start programs.
  static bool OpenURL(std::string_view url);
  static const std::string& LastOpenedURL();
  static int OpenedURLCount();
  static void SetLaunchesURLs(bool launch);
  // The program that opens URLs (looked up on PATH), "xdg-open" unless set; it gets the URL as its one argument.
  static void SetURLOpener(std::string program);

  // ---- application ----
  static const std::string& identifier();  // "com.lastsquad.game" unless set
  static void SetIdentifier(std::string id);
  static void Quit();  // asks the main loop to stop after this frame
  static bool QuitRequested();
  static void ClearQuit();
  static int targetFrameRate();  // -1: the platform's default pacing
  static void SetTargetFrameRate(int fps);

  // ---- screen ----
  static int screenWidth();   // 1920 x 1080 until the window (or --width/--height) says otherwise
  static int screenHeight();
  static bool fullScreen();
  static void SetScreenSize(int width, int height);  // the window reports its real size
  // The game asks for a render resolution; the window layer reads it back with ResolutionRequests().
  static void SetResolution(int width, int height, bool fullscreen);
  static int ResolutionRequests();

  // ---- graphics quality (0 low, 1 medium, 2 high) ----
  static int GetQualityLevel();
  static void SetQualityLevel(int level);  // clamped to 0..2

  // ---- feedback ----
  static void Vibrate();
  static int VibrateCount();
  static void SetCursorImage(std::string name);  // recorded; the window layer draws it
  static const std::string& CursorImage();
  // Share a text (desktop stand-in for the phone's share sheet). Recorded; when a handler is set (the window
  // run copies to the clipboard and logs a notice, engine/platform/desktop_share.h) it is called too.
  static void Share(std::string_view subject, std::string_view text);
  static const std::string& LastSharedText();
  static void SetShareHandler(std::function<void(const std::string& subject, const std::string& text)> handler);

  // Back to the start-up state (tests).
  static void Reset();
};

}  // namespace engine
