#pragma once
// Analytics sink. The game sends plain named events of four kinds; each is appended as one JSON line to
// <data dir>/analytics.jsonl ({"kind":"level-start","name":"VZML12","time":<unix seconds>}) and kept in
// memory for the automation console's `events` command. Before Open (and after Close) events are kept in
// memory only. Nothing is ever sent over the network.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnalyticsKind { LevelStart, LevelComplete, StandardCustom, Custom };

// "level-start", "level-complete", "standard-custom", "custom".
std::string_view AnalyticsKindName(AnalyticsKind kind);

struct AnalyticsEvent {
  AnalyticsKind kind = AnalyticsKind::Custom;
  std::string name;
  std::string_view kindName() const { return AnalyticsKindName(kind); }
  bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
 public:
  static constexpr std::size_t kMaxKept = 10000;  // oldest dropped when nobody takes them

  // Appends to dataDir/analytics.jsonl from now on (the directory is created). False, with the error
  // logged, when the file cannot be opened; events then stay in memory only.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();
  static std::filesystem::path Path();  // empty when in memory only

  static void LevelStart(std::string_view name);     // standard level-start event
  static void LevelComplete(std::string_view name);  // standard level-complete event
  static void StandardCustom(std::string_view name); // standard custom event
  static void Custom(std::string_view name);         // plain custom event

  // Events since the previous call, oldest first; the memory list is emptied (the file keeps them).
  static std::vector<AnalyticsEvent> Take();
};

}  // namespace engine
