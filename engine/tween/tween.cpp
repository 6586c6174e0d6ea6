/*
 * Moves numbers from one value to another over time and hands each step to a callback; a text
 * reveal is the same thing, a fraction from 0 to 1 turned into a partial string. The static calls
 * build an Entry and pass it to the world's TweenService, whose lateFrame advances the running
 * entries and then sweeps out the dead ones. Callbacks may start or cancel tweens during that
 * loop, so until it ends entries are only marked dead and new ones wait in a second list, which
 * keeps the running list from moving.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas that meet at the value 1. Since d * d equals n, the first reaches 1 at t = 1 /
// 2.75; the others shift t to their own centre and dip to 0.75, 0.9375 and 0.984375 before rising
// to 1 again.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Scramble characters come from their own stream, so a label animating on screen never shifts the
// game's random numbers (headless runs stay repeatable whatever the UI does).
uint32_t g_scrambleState = 0x9E3779B9u;
char ScrambleChar() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint32_t x = g_scrambleState;
  // The three xorshift steps are reversible, so a non-zero state never becomes 0, where the
  // generator would stick.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g_scrambleState = x;
  // sizeof counts the closing NUL; without the - 1 the index could pick it and put a zero byte in
  // the label.
  return kChars[x % (sizeof(kChars) - 1)];
}

// Byte count of a UTF-8 sequence, read from the high bits of its first byte: 0xC3 >> 5 is 6, so
// two bytes; 0xE2 >> 4 is 0xE, so three.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // stray continuation byte: treat it as one character
}

// A unit that RevealText shows or hides whole: a complete tag with its brackets, or one character
// of one to four bytes.
struct Piece {
  std::string text;
  bool tag;
};

// Splits into rich-text tags and visible characters (UTF-8 sequences kept whole).
std::vector<Piece> Split(const std::string& s) {
  std::vector<Piece> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i + 1);
      size_t nextOpen = s.find('<', i + 1);
      // A '<' opens a tag only if a '>' follows before the next '<' with something in between. In
      // "a<b" or "<>" the brackets are therefore ordinary characters and count as visible.
      if (close != std::string::npos && (nextOpen == std::string::npos || close < nextOpen) && close > i + 1) {
        out.push_back({s.substr(i, close - i + 1), true});
        i = close + 1;
        continue;
      }
    }
    // The min keeps a sequence cut off at the end of the string from advancing past it.
    size_t n = std::min(Utf8Length(static_cast<unsigned char>(s[i])), s.size() - i);
    out.push_back({s.substr(i, n), false});
    i += n;
  }
  return out;
}

}  // namespace

// Clamping first means a caller may pass a fraction slightly outside the range and still land on
// an exact end value.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  const float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The InOut curves join two halves at t = 0.5. At 0.75 the second half gives 1 - 0.5 * 0.5 / 2
    // = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // c3 is c1 + 1, so the curve ends at c3 - c1 = 1; it runs below 0 until t passes c1 / c3,
    // about 0.63.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      // The ends are returned directly because the formula misses them slightly: at t = 0 it would
      // give about -0.0005.
      if (t == 0 || t == 1) return t;
      return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    // The ease-in is OutBounce turned around in both time and value; InOutBounce squeezes both
    // forms into half the range each.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

// Counts the visible pieces, then lets the first floor(fraction * count) of them through. For
// "<b>Hi</b>" at 0.5 that is one of two, giving "<b>H</b>" without scrambling.
std::string RevealText(const std::string& fullText, float fraction, bool scramble) {
  // The full text is returned untouched here, so the last step does not depend on rounding and
  // draws no random characters.
  if (fraction >= 1) return fullText;
  std::vector<Piece> pieces = Split(fullText);
  size_t visible = 0;
  for (auto& p : pieces) visible += p.tag ? 0 : 1;
  size_t revealed = size_t(std::floor(std::clamp(fraction, 0.f, 1.f) * float(visible)));
  std::string out;
  out.reserve(fullText.size());
  size_t seen = 0;
  for (auto& p : pieces) {
    if (p.tag) {
      out += p.text;  // tags stay so the markup is balanced at every step
      continue;
    }
    // Spaces and line breaks are not scrambled, which keeps word and line boundaries in place.
    // Other hidden characters become one ASCII character, even when they were several bytes long.
    if (seen++ < revealed) out += p.text;
    else if (scramble) out += (p.text == " " || p.text == "\n") ? p.text : std::string(1, ScrambleChar());
  }
  return out;
}

// ---- service -------------------------------------------------------------------------------------

TweenId TweenService::add(Entry e) {
  e.id = next_++;
  TweenId id = e.id;
  (updating_ ? added_ : running_).push_back(std::move(e));
  return id;
}

// Sends the exact end value rather than an eased one, then completes. The dead mark comes first,
// so a callback that asks about or cancels this tween finds it already over. If onUpdate throws,
// onComplete is not called.
void TweenService::finish(Entry& e) {
  e.dead = true;
  if (e.onUpdate) e.onUpdate(e.to);
  if (e.onComplete) e.onComplete();
}

bool TweenService::cancel(TweenId id, bool complete) {
  for (auto* list : {&running_, &added_})
    for (Entry& e : *list)
      if (e.id == id && !e.dead) {
        if (complete) {
          // Callbacks may add tweens (push_back into added_), so work on a copy of this one.
          Entry copy = e;
          // Marked before the callbacks run: outside an update they may add to running_ and
          // reallocate it, after which e must not be touched.
          e.dead = true;
          try {
            finish(copy);
          } catch (const std::exception& ex) {
            CoreLogError(std::string("Tween callback: ") + ex.what());
          }
        } else {
          e.dead = true;
        }
        // During an update the sweep is left to lateFrame, since erasing here would shift the
        // entries it is indexing.
        if (!updating_) {
          std::erase_if(running_, [](const Entry& x) { return x.dead; });
          std::erase_if(added_, [](const Entry& x) { return x.dead; });
        }
        return true;
      }
  return false;
}

void TweenService::cancelAll() {
  for (Entry& e : running_) e.dead = true;
  for (Entry& e : added_) e.dead = true;
  if (!updating_) {
    running_.clear();
    added_.clear();
  }
}

// Only marks the entries, without completion calls. They stop counting as active at once and leave
// the list at the next sweep.
void TweenService::cancelOwnedBy(const Object* owner) {
  for (auto* list : {&running_, &added_})
    for (Entry& e : *list)
      if (e.hasOwner && e.owner.get() == owner) e.dead = true;
}

bool TweenService::active(TweenId id) const {
  for (auto* list : {&running_, &added_})
    for (const Entry& e : *list)
      if (e.id == id && !e.dead) return true;
  return false;
}

int TweenService::count() const {
  int n = 0;
  for (auto* list : {&running_, &added_})
    for (const Entry& e : *list) n += e.dead ? 0 : 1;
  return n;
}

// With delay 0.5 and duration 2, an elapsed time of 1.5 gives t = 0.5; OutQuad makes that 0.75, so
// a tween from 10 to 20 reports 17.5.
bool TweenService::step(Entry& e, float dt) {
  // hasOwner tells a tween whose owner has been destroyed from one that never had an owner; both
  // have a null reference.
  if (e.hasOwner && !e.owner) return false;  // the owner is gone: no completion
  e.elapsed += dt;
  if (e.elapsed < e.delay) return true;
  // A zero duration counts as finished as soon as the delay has passed, which also avoids dividing
  // by zero.
  float t = e.duration > 0 ? (e.elapsed - e.delay) / e.duration : 1.f;
  if (t >= 1) {
    finish(e);
    return false;
  }
  float v = e.from + (e.to - e.from) * Evaluate(e.options.ease, t);
  if (e.onUpdate) e.onUpdate(v);
  return true;
}

void TweenService::lateFrame(float scaledDt) {
  updating_ = true;
  // Index loop: running_ does not grow while updating_ (new tweens go to added_).
  for (size_t i = 0; i < running_.size(); ++i) {
    if (running_[i].dead) continue;
    float dt = running_[i].options.scaledTime ? scaledDt : Time::unscaledDeltaTime;
    // The entry may be marked dead by a callback cancelling itself; step works on it in place.
    try {
      if (!step(running_[i], dt)) running_[i].dead = true;
    } catch (const std::exception& ex) {
      CoreLogError(std::string("Tween callback: ") + ex.what());
      // A tween whose callback threw is dropped, so it does not log the same error each frame, and
      // the remaining tweens still advance.
      running_[i].dead = true;
    }
  }
  // Cleared before the lists are merged; from here add puts entries straight into running_ again.
  updating_ = false;
  std::erase_if(running_, [](const Entry& x) { return x.dead; });
  for (Entry& e : added_)
    if (!e.dead) running_.push_back(std::move(e));
  added_.clear();
}

// ---- facade --------------------------------------------------------------------------------------

TweenId Tween::Float(float from, float to, float seconds, std::function<void(float)> onUpdate,
                     std::function<void()> onComplete, TweenOptions options) {
  // Nothing is called at creation: even a tween of zero seconds reports its first value from
  // lateFrame. Negative times count as zero.
  TweenService::Entry e;
  e.from = from;
  e.to = to;
  e.duration = std::max(0.f, seconds);
  e.delay = std::max(0.f, options.delay);
  e.options = options;
  if (options.owner) {
    e.owner = Ref<Object>(options.owner);
    e.hasOwner = true;
  }
  e.onUpdate = std::move(onUpdate);
  e.onComplete = std::move(onComplete);
  return World::current().service<TweenService>().add(std::move(e));
}

TweenId Tween::Text(std::function<void(const std::string&)> setter, std::string fullText, float seconds,
                    bool scramble, TweenOptions options) {
  auto text = std::make_shared<std::string>(std::move(fullText));
  auto last = std::make_shared<std::string>();
  auto started = std::make_shared<bool>(false);
  // The state sits behind shared pointers because std::function may be copied, as cancel does with
  // a whole Entry, and the copies must agree on what was last shown.
  auto update = [setter = std::move(setter), text, last, started, scramble](float fraction) {
    std::string shown = RevealText(*text, fraction, scramble);
    // Without scrambling the label only changes when a character appears (the first update clears it).
    if (!scramble && *started && fraction < 1 && shown == *last) return;
    *started = true;
    *last = shown;
    if (setter) setter(shown);
  };
  return Float(0, 1, seconds, std::move(update), {}, options);
}

// The query and cancel calls accept a missing world or service and then report nothing running,
// whereas starting a tween needs a current world.
bool Tween::Cancel(TweenId id, bool complete) {
  World* w = World::currentOrNull();
  auto* s = w ? w->findService<TweenService>() : nullptr;
  return s && s->cancel(id, complete);
}

void Tween::CancelAll() {
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<TweenService>()) s->cancelAll();
}

void Tween::CancelOwnedBy(const Object* owner) {
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<TweenService>()) s->cancelOwnedBy(owner);
}

bool Tween::IsActive(TweenId id) {
  World* w = World::currentOrNull();
  auto* s = w ? w->findService<TweenService>() : nullptr;
  return s && s->active(id);
}

int Tween::ActiveCount() {
  World* w = World::currentOrNull();
  auto* s = w ? w->findService<TweenService>() : nullptr;
  return s ? s->count() : 0;
}

}  // namespace engine
