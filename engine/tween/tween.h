#pragma once
// Value tweens on real time: the last-kill slow motion tweens the time scale itself, and the cash
// label reveals its text while the game may be paused, so tweens ignore the time scale by default.
//
//   auto id = Tween::Float(Time::timeScale, 0.1f, 0.1f, [](float v) { Time::timeScale = v; },
//                          [] { /* once, after the last update with the end value */ });
//   Tween::Text([label](const std::string& s) { label->text = s; }, "1500", 2.5f);
//   Tween::Cancel(id);
//
// Tweens advance in the tween service after LateUpdate; one created before that in a frame moves
// in the same frame, one created by a tween callback starts moving the next frame. A tween with an
// owner is dropped, without its completion call, once the owner is destroyed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The eased fraction for t in [0, 1] (0 -> 0, 1 -> 1; back and elastic overshoot in between).
float Evaluate(Ease ease, float t);

using TweenId = std::uint64_t;  // 0 is never a tween

struct TweenOptions {
  Ease ease = Ease::OutQuad;  // the tweening layer's default
  float delay = 0;            // seconds before the first update
  Object* owner = nullptr;    // the tween dies with this object
  bool scaledTime = false;    // follow the time scale instead of real time
};

class Tween {
 public:
  static TweenId Float(float from, float to, float seconds, std::function<void(float)> onUpdate,
                       std::function<void()> onComplete = {}, TweenOptions options = {});
  // Reveals fullText over `seconds`: the revealed prefix grows (by visible character; rich-text tags
  // such as <color=#0f0> are kept whole and never scrambled); with scramble, every character not yet
  // revealed shows as a random letter or digit, else it is left out. Ends with exactly fullText.
  static TweenId Text(std::function<void(const std::string&)> setter, std::string fullText, float seconds,
                      bool scramble = true, TweenOptions options = {});
  // Stops a tween; with complete, it jumps to its end value and calls its completion first.
  // False when the id is not running (finished, cancelled or never made).
  static bool Cancel(TweenId id, bool complete = false);
  static void CancelAll();
  static void CancelOwnedBy(const Object* owner);
  static bool IsActive(TweenId id);
  static int ActiveCount();
};

// The frame half of Tween: owns the running tweens of a world.
class TweenService : public Service {
 public:
  struct Entry {
    TweenId id = 0;
    float from = 0, to = 1, duration = 0, delay = 0, elapsed = 0;
    TweenOptions options;
    Ref<Object> owner;
    bool hasOwner = false;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    bool dead = false;
  };

  TweenId add(Entry e);
  bool cancel(TweenId id, bool complete);
  void cancelAll();
  void cancelOwnedBy(const Object* owner);
  bool active(TweenId id) const;
  int count() const;

  void lateFrame(float dt) override;
  int order() const override { return 10; }  // after the animators

 private:
  // Calls update (and completion at the end); false once the tween is over.
  bool step(Entry& e, float dt);
  void finish(Entry& e);
  std::vector<Entry> running_;
  std::vector<Entry> added_;  // made during our own update: they start next frame
  bool updating_ = false;
  TweenId next_ = 1;
};

// The text shown at a given fraction of a reveal (exposed for tests and reuse).
std::string RevealText(const std::string& fullText, float fraction, bool scramble);

}  // namespace engine
