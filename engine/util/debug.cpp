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
  std::shared_ptr<spdlog::logger> logger;

  LogState() {
    logger = spdlog::get("lastsquad");
    if (!logger) logger = spdlog::stderr_color_mt("lastsquad");
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  switch (level) {
    case LogLevel::Info: s.logger->info("{}", text); break;
    case LogLevel::Warning: s.logger->warn("{}", text); break;
    case LogLevel::Error: s.logger->error("{}", text); break;
  }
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
      State().logger->set_level(level);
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
