/*
 * Parses JSON while tracking which value is being read, so that nesting past a limit stops the
 * parse at once and the error can name the spot. Parse hands the parser a DepthGuard as its
 * callback; the guard keeps one frame per open container and builds a JSON pointer from those
 * frames when it refuses a value. Parser errors and stream failures are turned into ContentError
 * too, so callers have one type to catch. BriefJson is separate: it shortens a value for use in
 * messages.
 */
#include "engine/core/json_limits.h"

#include <fmt/format.h>

#include <ios>
#include <istream>
#include <vector>

namespace engine {
namespace {

// Keeps the JSON pointer of the value being parsed, for the error message.
class DepthGuard {
 public:
  DepthGuard(const std::string& where, int maxDepth) : where_(where), max_(maxDepth) {}

  // The parser reports the root at depth 0 and whatever lies directly inside it at depth 1, so the
  // container holding the current value is frames_[d - 1].
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    const auto d = static_cast<std::size_t>(depth);
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        Element(d);
        // Depth counts the containers already open: with a limit of 256, depths 0 to 255 pass and
        // the 257th nested container is refused.
        if (depth >= max_) {
          throw ContentError(
              fmt::format("{}: {}: values nested deeper than {} levels are refused", where_, Pointer(d), max_));
        }
        frames_.resize(d + 1);
        frames_[d] = Frame{event == json::parse_event_t::array_start, -1, {}};
        break;
      case json::parse_event_t::key:
        if (d >= 1 && d <= frames_.size()) frames_[d - 1].key = parsed.is_string() ? parsed.get<std::string>() : "";
        break;
      case json::parse_event_t::value:
        Element(d);
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // Drops the closed container's frame, so its parent is the last one again.
        frames_.resize(d);
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array = false;
    long long index = -1;
    std::string key;
  };

  // Counts values in arrays only. The index starts at -1, so the first element makes it 0; objects
  // are tracked by key instead.
  void Element(std::size_t d) {
    if (d >= 1 && d <= frames_.size() && frames_[d - 1].array) ++frames_[d - 1].index;
  }

  std::string Pointer(std::size_t d) const {
    std::string p;
    for (std::size_t i = 0; i < d && i < frames_.size(); ++i) {
      p += '/';
      if (frames_[i].array) {
        p += std::to_string(frames_[i].index);
        continue;
      }
      // Escapes as JSON pointers require: the key "a/b" inside the first element of an array gives
      // "/0/a~1b".
      for (char c : frames_[i].key) p += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return p.empty() ? "/" : p;
  }

  const std::string& where_;
  int max_;
  std::vector<Frame> frames_;
};

template <class Input>
json Parse(Input&& input, const std::string& where, int maxDepth) {
  DepthGuard guard(where, maxDepth);
  try {
    // std::ref keeps the parser from copying the guard and its frames. The ContentError the guard
    // throws matches neither handler below, so it leaves with its pointer intact.
    return json::parse(std::forward<Input>(input), std::ref(guard));
  } catch (const json::exception& e) {
    throw ContentError(where + ": " + e.what());
  } catch (const std::ios_base::failure& e) {
    // A stream that cannot be read (a folder opened as a file) is bad content too.
    throw ContentError(where + ": cannot be read: " + e.what());
  }
}

}  // namespace

json ParseJson(std::istream& in, const std::string& where, int maxDepth) { return Parse(in, where, maxDepth); }

json ParseJson(std::string_view text, const std::string& where, int maxDepth) {
  return Parse(text, where, maxDepth);
}

std::string BriefJson(const json& j, std::size_t limit) {
  // Only the start is needed: containers are cut before they are printed whole.
  if ((j.is_array() || j.is_object()) && j.size() > 8) {
    // Nine or more entries are summed up by count, which avoids a dump of the whole container.
    return j.is_array() ? fmt::format("an array of {} values", j.size()) : fmt::format("an object of {} keys", j.size());
  }
  std::string s = j.dump();
  if (s.size() > limit) s = s.substr(0, limit) + "...";
  return s;
}

}  // namespace engine
