#pragma once
// A small timeline player for cut scenes. A Timeline holds tracks, each working on one target
// object over [start, end] seconds of the timeline's clock:
//   Activation  the target is active inside the clip, inactive before it, and `activeAfter` once
//               the clip is over;
//   Path        the target moves along a SmoothPath from its start to its end over the clip (facing
//               along the path, or turned towards `lookAt`); it holds the end pose afterwards;
//   Event       `events` are invoked once when the clock passes `start`.
// The clock runs on game time (or real time with `unscaledTime`) in Update; at the end it holds the
// last pose and stops. Deactivating the timeline's object stops it; enabling it with `playOnAwake`
// plays from the start.
#include <vector>

#include "engine/camerarig/dolly.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/ui/events.h"

namespace engine {

enum class TimelineTrackKind { Activation = 0, Path = 1, Event = 2 };

struct TimelineTrack {
  TimelineTrackKind kind = TimelineTrackKind::Activation;
  Ref<GameObject> target;
  float start = 0;
  float end = 0;
  bool activeAfter = false;
  Ref<SmoothPath> path;
  bool faceAlong = true;
  Ref<Transform> lookAt;
  EventList events;
  static void Describe(TypeInfo<TimelineTrack>& t);
};

class Timeline : public Behaviour {
 public:
  std::vector<TimelineTrack> tracks;
  float duration = 0;  // 0: the end of the last clip
  bool playOnAwake = true;
  bool unscaledTime = false;
  float time = 0;
  bool playing = false;

  float Duration() const;
  void Play();   // from the start
  void Stop();   // the clock stops where it is
  void SetTime(float t);  // jumps and evaluates (events between the old and new time fire)

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void Describe(TypeInfo<Timeline>& t);

 private:
  void evaluate(float from, float to);
};

}  // namespace engine
