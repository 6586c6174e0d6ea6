/*
 * Records named events in one process-wide sink: each goes into a bounded in-memory queue and,
 * while a file is open, also to disk as one flushed JSON line. The four public event calls all end
 * in Send, which reads the shared sink. Open and Close swap the file under it and leave the queue
 * alone, while Take drains the queue and leaves the file alone. No lock guards the sink, so calls
 * must not overlap.
 */
#include "engine/analytics/analytics.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/util/debug.h"

namespace engine {
namespace {

// unique_ptr skips its deleter when it holds null, so fclose gets a real handle.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Sink {
  std::deque<AnalyticsEvent> kept;
  std::unique_ptr<std::FILE, FileClose> file;
  std::filesystem::path path;
  bool failing = false;  // one error line per outage
};

// Built on first use, so it is ready even for a caller running during static initialisation.
Sink& S() {
  static Sink s;
  return s;
}

void Send(AnalyticsKind kind, std::string_view name) {
  Sink& s = S();
  // Trimmed before the push: at 10000 kept events the oldest goes first and the count ends at
  // 10000 again.
  if (s.kept.size() >= Analytics::kMaxKept) s.kept.pop_front();
  s.kept.push_back(AnalyticsEvent{kind, std::string(name)});
  if (!s.file) return;

  nlohmann::ordered_json j;
  j["kind"] = AnalyticsKindName(kind);
  j["name"] = std::string(name);
  j["time"] = static_cast<long long>(std::time(nullptr));
  // Names are built by the game from fixed prefixes, but never let a stray byte break the line format.
  const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // A short write and a failed flush both count as failure.
  const bool ok = std::fwrite(line.data(), 1, line.size(), s.file.get()) == line.size() &&
                  std::fflush(s.file.get()) == 0;
  if (!ok && !s.failing) {
    s.failing = true;
    Debug::LogError(fmt::format("analytics: cannot write to {}: {}; events are kept in memory", s.path,
                                std::strerror(errno)));
  } else if (ok) {
    s.failing = false;
  }
}

}  // namespace

std::string_view AnalyticsKindName(AnalyticsKind kind) {
  switch (kind) {
    case AnalyticsKind::LevelStart: return "level-start";
    case AnalyticsKind::LevelComplete: return "level-complete";
    case AnalyticsKind::StandardCustom: return "standard-custom";
    case AnalyticsKind::Custom: return "custom";
  }
  // Reached only for a value outside the enum.
  return "custom";
}

bool Analytics::Open(const std::filesystem::path& dataDir) {
  // Closing first also clears the path, so a failed Open leaves Path() empty.
  Close();
  Sink& s = S();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::filesystem::path path = dataDir / "analytics.jsonl";
  std::FILE* f = ec ? nullptr : std::fopen(path.c_str(), "ab");
  if (!f) {
    Debug::LogError(fmt::format("analytics: cannot open {}: {}; events are kept in memory only", path,
                                ec ? ec.message() : std::strerror(errno)));
    return false;
  }
  s.file.reset(f);
  s.path = path;
  return true;
}

void Analytics::Close() {
  Sink& s = S();
  s.file.reset();
  s.path.clear();
  s.failing = false;
}

std::filesystem::path Analytics::Path() { return S().path; }

void Analytics::LevelStart(std::string_view name) { Send(AnalyticsKind::LevelStart, name); }
void Analytics::LevelComplete(std::string_view name) { Send(AnalyticsKind::LevelComplete, name); }
void Analytics::StandardCustom(std::string_view name) { Send(AnalyticsKind::StandardCustom, name); }
void Analytics::Custom(std::string_view name) { Send(AnalyticsKind::Custom, name); }

std::vector<AnalyticsEvent> Analytics::Take() {
  Sink& s = S();
  // Moving empties the strings but not the deque, hence the clear that follows.
  std::vector<AnalyticsEvent> out(std::make_move_iterator(s.kept.begin()), std::make_move_iterator(s.kept.end()));
  s.kept.clear();
  return out;
}

}  // namespace engine
