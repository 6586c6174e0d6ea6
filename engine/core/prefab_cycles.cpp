// A prefab that reaches itself again, found before anything of it is built.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/scene.h"

namespace engine {
namespace {

struct Edge {
  std::string to;       // normalised asset reference
  std::string pointer;  // where in the file it is named
};

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Every content file a file names: prefab instances and asset references to JSON files.
std::vector<Edge> EdgesOf(const json& root) {
  std::vector<Edge> out;
  std::vector<std::pair<const json*, std::string>> todo{{&root, ""}};
  while (!todo.empty()) {
    auto [j, at] = std::move(todo.back());
    todo.pop_back();
    auto look = [&](const std::string& key, const json& v, std::string where) {
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((key == "prefab" || s.rfind("asset:", 0) == 0) && EndsWith(s, ".json")) {
          out.push_back({Assets::Normalise(s), std::move(where)});
        }
      } else if (v.is_structured()) {
        todo.emplace_back(&v, std::move(where));
      }
    };
    if (j->is_object()) {
      for (auto it = j->begin(); it != j->end(); ++it) look(it.key(), it.value(), at + "/" + it.key());
    } else if (j->is_array()) {
      for (std::size_t i = 0; i < j->size(); ++i) look("", (*j)[i], at + "/" + std::to_string(i));
    }
  }
  return out;
}

}  // namespace

void CheckPrefabCycles(const std::string& ref, const json& data, const std::string& file) {
  const std::string start = Assets::Normalise(ref);
  struct Via {
    std::string from;
    std::string pointer;
  };
  std::unordered_map<std::string, Via> reached;
  std::vector<std::string> todo;
  auto fail = [&](const std::string& last, const std::string& pointer) {
    // Walk back from the file that names the prefab again to the prefab itself.
    std::vector<std::string> chain{start};
    std::string firstPointer = pointer;
    for (std::string at = last; at != start; at = reached[at].from) {
      chain.insert(chain.begin() + 1, at);
      firstPointer = reached[at].pointer;
    }
    std::string text;
    for (const std::string& c : chain) text += c.substr(6) + " -> ";
    throw ContentError(file + ": " + (firstPointer.empty() ? "/" : firstPointer) +
                       ": the prefab contains itself (" + text + start.substr(6) + ")");
  };
  auto follow = [&](const std::string& from, const json& j) {
    for (Edge& e : EdgesOf(j)) {
      if (e.to == start) fail(from, e.pointer);
      if (reached.count(e.to)) continue;
      reached[e.to] = Via{from, e.pointer};
      todo.push_back(e.to);
    }
  };
  follow(start, data);
  while (!todo.empty()) {
    const std::string next = todo.back();
    todo.pop_back();
    const json* j = nullptr;
    try {
      j = &Assets::Json(next);
    } catch (const ContentError&) {
      continue;  // a missing or broken file is reported when it is loaded for real
    }
    follow(next, *j);
  }
}

}  // namespace engine
