#pragma once
// The match HUD's kill feed: the latest kills, newest on top, each line cleared a few seconds after
// it came in. A line reads "<killer> killed <victim>" (the player is "YOU"), or "<victim> down"
// when nobody is to blame; its colour is the killing side's (the player's side blue, the enemy red).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"

class KillFeed : public engine::Behaviour {
 public:
  enum class Side { Ours = 0, Theirs = 1, Nobody = 2 };

  std::vector<engine::Ref<engine::Text>> lines;  // top to bottom
  std::vector<engine::Ref<engine::GameObject>> backs;  // a backing per line, shown with it (optional)
  float holdSeconds = 5;                         // game time a line stays up
  engine::Color oursColor{0.45f, 0.72f, 1.f, 1};
  engine::Color theirsColor{1.f, 0.42f, 0.36f, 1};
  engine::Color nobodyColor{0.9f, 0.9f, 0.9f, 1};
  int entries = 0;  // lines pushed since the scene began

  // The line's text for a kill; an empty killer means nobody is to blame.
  static std::string Line(const std::string& killer, const std::string& victim);
  void Push(const std::string& killer, const std::string& victim, Side side);
  void Clear();

  void Update() override;
  static void Describe(engine::TypeInfo<KillFeed>& t);

 private:
  struct Entry {
    std::string text;
    engine::Color color;
    double at;
  };
  std::vector<Entry> shown_;  // newest first
  void show();
};
