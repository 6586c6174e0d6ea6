/*
 * Plays a list of tracks against one clock. Play, SetTime and Update each move the clock, then
 * pass its old and new values to evaluate, which applies the tracks in list order. Activation and
 * Path tracks depend on the new time alone, so they can be jumped to in either direction, while
 * Event tracks need both values to detect a crossing.
 */
#include "engine/timeline/timeline.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/util/mathf.h"

namespace engine {

void TimelineTrack::Describe(TypeInfo<TimelineTrack>& t) {
  t.field("kind", &TimelineTrack::kind)
      .field("target", &TimelineTrack::target)
      .field("start", &TimelineTrack::start)
      .field("end", &TimelineTrack::end)
      .field("activeAfter", &TimelineTrack::activeAfter)
      .field("path", &TimelineTrack::path)
      .field("faceAlong", &TimelineTrack::faceAlong)
      .field("lookAt", &TimelineTrack::lookAt)
      .field("events", &TimelineTrack::events);
}

// A positive `duration` wins even when clips run past it, and those parts are then never reached.
// Otherwise the latest time counts, start included, since an Event track may leave end at 0: start
// 3, end 0 gives 3.
float Timeline::Duration() const {
  if (duration > 0) return duration;
  float d = 0;
  for (const auto& tr : tracks) d = std::max(d, std::max(tr.start, tr.end));
  return d;
}

void Timeline::Play() {
  time = 0;
  playing = true;
  // Starting from -1 lets events at 0 fire, as -1 < 0 and 0 >= 0; from 0 they would be missed.
  evaluate(-1, 0);
}

void Timeline::Stop() { playing = false; }

// Leaves `playing` alone. A backward jump fires no events: from 5 to 2 fails 5 < 3 for one at 3.
void Timeline::SetTime(float t) {
  float old = time;
  time = std::clamp(t, 0.f, Duration());
  evaluate(old, time);
}

void Timeline::OnEnable() {
  if (playOnAwake) Play();
}

void Timeline::OnDisable() { playing = false; }

void Timeline::Update() {
  if (!playing) return;
  float old = time;
  float d = Duration();
  time = std::min(d, time + (unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime));
  // Cleared before evaluate, so an event that calls Play keeps the timeline running.
  if (time >= d) playing = false;
  evaluate(old, time);
}

void Timeline::evaluate(float from, float to) {
  // Tracks may switch this timeline's own object off (the end of a cut scene); stop there.
  Ref<Timeline> self = this;
  for (size_t i = 0; i < tracks.size() && self; ++i) {
    TimelineTrack& tr = tracks[i];
    switch (tr.kind) {
      case TimelineTrackKind::Activation: {
        if (!tr.target) break;
        // The end is exclusive: with start 1 and end 3 the target is on at 1 and takes activeAfter
        // at exactly 3.
        bool on = to >= tr.start && to < tr.end ? true : (to >= tr.end ? tr.activeAfter : false);
        if (tr.target->activeSelf() != on) tr.target->SetActive(on);
        break;
      }
      case TimelineTrackKind::Path: {
        if (!tr.target || !tr.path || to < tr.start) break;
        float span = tr.end - tr.start;
        // A clip of no length goes straight to the path's end instead of dividing by zero. With
        // start 2, end 6 and time 3, u is 0.25, which is 5 units along a path of length 20.
        float u = span > 0 ? Mathf::Clamp01((to - tr.start) / span) : 1.f;
        float dist = u * tr.path->PathLength();
        Transform& t = tr.target->transform();
        t.setPosition(tr.path->EvaluatePosition(dist));
        // Follows setPosition because the direction to lookAt depends on where the target now
        // stands; lookAt overrides faceAlong.
        if (tr.lookAt) t.LookAt(tr.lookAt->position());
        else if (tr.faceAlong) t.setRotation(tr.path->EvaluateOrientation(dist));
        break;
      }
      case TimelineTrackKind::Event:
        if (from < tr.start && to >= tr.start) tr.events.Invoke(gameObject().name);
        break;
    }
  }
}

void Timeline::Describe(TypeInfo<Timeline>& t) {
  t.inherit<Behaviour>()
      .field("tracks", &Timeline::tracks)
      .field("duration", &Timeline::duration).range(0, 1e6)
      .field("playOnAwake", &Timeline::playOnAwake)
      .field("unscaledTime", &Timeline::unscaledTime)
      .field("time", &Timeline::time)
      .field("playing", &Timeline::playing)
      .method("Play", &Timeline::Play)
      .method("Stop", &Timeline::Stop)
      .method("SetTime", &Timeline::SetTime);
}

namespace {
// The constant exists to run the enum registration during static initialisation.
const bool kTimelineEnums = [] {
  RegisterEnum<TimelineTrackKind>({{"Activation", TimelineTrackKind::Activation},
                                   {"Path", TimelineTrackKind::Path},
                                   {"Event", TimelineTrackKind::Event}});
  return true;
}();
}  // namespace

}  // namespace engine

static const bool ls_timeline_registered = (engine::typeInfo<engine::TimelineTrack>().name = "TimelineTrack",
                                             engine::RegisterComponent<engine::Timeline>("Timeline"), true);
