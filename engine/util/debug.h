#pragma once
// Game and engine log: every line goes to spdlog's default logger (the app points it at stderr and its log
// file; if nobody did, a stderr logger is installed, so stdout stays free for console results) and to an
// in-memory buffer that the console's `log` command drains.
//
// The buffer keeps every line whatever the spdlog level is, so a script sees the game's debug lines even
// with --log-level off. It holds at most kMaxBuffered lines; when nobody drains it the oldest go first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

class Debug {
 public:
  static constexpr std::size_t kMaxBuffered = 10000;

  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);

  // Lines logged since the previous call, oldest first; the buffer is emptied.
  static std::vector<LogLine> TakeBuffered();

  // Sets the spdlog output level (of every logger) by name: "trace", "debug", "info", "warn", "error" or "off".
  // Returns an error message (and changes nothing) for any other name.
  static std::optional<std::string> SetLevel(std::string_view name);
};

// "info", "warning" or "error" (for the console and tests).
std::string_view LogLevelName(LogLevel level);

}  // namespace engine
