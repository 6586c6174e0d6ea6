#include "engine/util/debug.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::deque<LogLine> buffered;
};

LogState& State() {
  static LogState state;
  return state;
}

// Lines go to whatever default logger the app set up (stderr plus its log file). Until it has, spdlog's
// built-in default would print to stdout, where console results go, so it is swapped for a stderr one.
spdlog::logger& Logger() {
  spdlog::logger* logger = spdlog::default_logger_raw();
  if (logger->name().empty()) {
    static std::once_flag once;
    std::call_once(once, [] {
      auto own = spdlog::get("lastsquad");
      if (!own) own = spdlog::stderr_color_mt("lastsquad");
      spdlog::set_default_logger(own);
    });
    logger = spdlog::default_logger_raw();
  }
  return *logger;
}

void Write(LogLevel level, std::string_view text) {
  spdlog::logger& logger = Logger();
  switch (level) {
    case LogLevel::Info: logger.info("{}", text); break;
    case LogLevel::Warning: logger.warn("{}", text); break;
    case LogLevel::Error: logger.error("{}", text); break;
  }
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.buffered.size() >= Debug::kMaxBuffered) s.buffered.pop_front();
  s.buffered.push_back(LogLine{level, std::string(text)});
}

}  // namespace

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Debug::TakeBuffered() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<LogLine> out(std::make_move_iterator(s.buffered.begin()),
                           std::make_move_iterator(s.buffered.end()));
  s.buffered.clear();
  return out;
}

std::optional<std::string> Debug::SetLevel(std::string_view name) {
  static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
      {"warn", spdlog::level::warn},   {"error", spdlog::level::err},   {"off", spdlog::level::off},
  };
  for (const auto& [levelName, level] : kLevels) {
    if (levelName == name) {
      Logger();  // make sure our logger is the default before levels are set
      spdlog::set_level(level);
      return std::nullopt;
    }
  }
  return "unknown log level \"" + std::string(name) + "\" (expected trace, debug, info, warn, error or off)";
}

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace engine
