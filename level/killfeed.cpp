/*
 * Keeps a short list of recent kills and mirrors it into text labels. Push puts an entry at the
 * front stamped with the game time, Update drops the ones that have aged out, and both go through
 * show, which redraws each label from the entry at the same index.
 */
#include "level/killfeed.h"

#include "engine/core/time.h"

std::string KillFeed::Line(const std::string& killer, const std::string& victim) {
  if (killer.empty()) return victim + " down";
  return killer + " killed " + victim;
}

void KillFeed::Push(const std::string& killer, const std::string& victim, Side side) {
  const engine::Color c = side == Side::Ours ? oursColor : side == Side::Theirs ? theirsColor : nobodyColor;
  shown_.insert(shown_.begin(), Entry{Line(killer, victim), c, engine::Time::time});
  // The list never outgrows the labels; what falls off the end is the oldest entry.
  if (shown_.size() > lines.size()) shown_.resize(lines.size());
  ++entries;
  show();
}

void KillFeed::Clear() {
  shown_.clear();
  show();
}

void KillFeed::show() {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < backs.size() && backs[i]) backs[i]->SetActive(i < shown_.size());
    if (!lines[i]) continue;
    if (i < shown_.size()) {
      lines[i]->text = shown_[i].text;
      lines[i]->color = shown_[i].color;
    } else {
      lines[i]->text.clear();
    }
  }
}

void KillFeed::Update() {
  if (shown_.empty()) return;
  const double now = engine::Time::time;
  // Times only fall towards the back, so the scan stops at the first fresh entry. With holdSeconds
  // 5, ages 1, 5 and 7 leave keep at 1.
  size_t keep = shown_.size();
  while (keep > 0 && now - shown_[keep - 1].at >= holdSeconds) --keep;
  if (keep == shown_.size()) return;
  shown_.resize(keep);
  show();
}

void KillFeed::Describe(engine::TypeInfo<KillFeed>& t) {
  t.inherit<engine::Behaviour>()
      .field("lines", &KillFeed::lines)
      .field("backs", &KillFeed::backs)
      .field("holdSeconds", &KillFeed::holdSeconds)
      .field("oursColor", &KillFeed::oursColor)
      .field("theirsColor", &KillFeed::theirsColor)
      .field("nobodyColor", &KillFeed::nobodyColor)
      .field("entries", &KillFeed::entries)
      .method("Clear", &KillFeed::Clear);
}

LS_COMPONENT(KillFeed);
