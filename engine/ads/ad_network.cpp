/*
 * Simulates an ad mediation SDK in memory. Calls from the game change unit records in one shared
 * State and queue their callbacks through Schedule; Tick advances the simulator clock, ends a
 * full-screen ad that has run its length, and lets Flush fire what is due. A full-screen unit goes
 * from idle to loading to ready and is used up by one show, while a banner or medium rectangle
 * stays loaded once filled and is merely shown or hidden. Initialize has to be called before loads
 * and creates are accepted. State has no lock, so calls belong on one thread.
 */
#include "engine/ads/ad_network.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/device/device.h"
#include "engine/util/debug.h"

namespace engine {
namespace {

constexpr double kViewRetrySeconds = 30.0;  // a banner that found no fill asks again, as real banners refresh

// Both flags false means idle. They are never true together: a load starts only when neither is
// set, and loading is cleared before ready is set.
struct FullscreenUnit {
  bool loading = false;
  bool ready = false;
};

// visible is what the game asked for and loaded is what the simulator delivered; the view counts
// as on screen only when both are true, and they may become true in either order.
struct ViewUnit {
  int position = 0;
  std::uint32_t background = 0;
  bool loading = false;
  bool loaded = false;
  bool visible = false;
};

// length is fixed when the ad is shown, so a later Configure does not change an ad already
// running.
struct ShowingState {
  AdInfo info;
  double elapsed = 0.0;
  double length = 0.0;
};

// seq grows with each scheduled event. It keeps events with the same due time in call order and
// tells Flush which ones were queued after it began.
struct Pending {
  double due;
  std::uint64_t seq;
  std::function<void()> fire;
};

struct State {
  std::string sdkKey, userId;
  bool initCalled = false, initialized = false;
  AdEvent<const AdSdkConfiguration&> onInit;
  FullscreenAdEvents interstitial;
  RewardedAdEvents rewarded;
  ViewAdEvents banner, mrec;
  std::map<std::string, FullscreenUnit, std::less<>> interstitials, rewardeds;
  std::map<std::string, ViewUnit, std::less<>> banners, mrecs;
  std::optional<ShowingState> showing;
  AdsConfig config;
  // Seeded from config, which must stay declared above it because members are initialised in
  // declaration order.
  std::mt19937 rng{config.seed};
  // Sum of the seconds passed to Tick, not wall-clock time; due times are measured on this scale.
  double now = 0.0;
  std::uint64_t nextSeq = 0;
  std::vector<Pending> pending;  // sorted by (due, seq)
  bool forceReady = false;
  std::vector<std::string> shown;
};

// Created on first use and never moved. Queued callbacks rely on that, since they hold references
// to the event lists inside it.
State& S() {
  static State s;
  return s;
}

void Schedule(double delay, std::function<void()> fire) {
  State& s = S();
  // A negative delay counts as zero, so a new event is never due before the current time.
  Pending p{s.now + std::max(0.0, delay), s.nextSeq++, std::move(fire)};
  // Finds the place that keeps the queue sorted: at time 10, an event with delay 0.5 is due at
  // 10.5, and one queued after it with delay 0 is due at 10 and goes in front.
  auto at = std::upper_bound(s.pending.begin(), s.pending.end(), p, [](const Pending& a, const Pending& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  s.pending.insert(at, std::move(p));
}

// Delivers what is due and was scheduled before this call; what handlers schedule now waits for the next.
void Flush() {
  State& s = S();
  // Without this limit, a handler that queues another zero-delay event each time would keep the
  // loop running forever. Stopping at the first newer event skips no older due one, because newer
  // events are due now or later and lose ties on seq.
  const std::uint64_t limit = s.nextSeq;
  while (!s.pending.empty() && s.pending.front().due <= s.now && s.pending.front().seq < limit) {
    // The callback is taken out and its entry erased before it runs, since a handler may schedule
    // more and so shift the vector.
    auto fire = std::move(s.pending.front().fire);
    s.pending.erase(s.pending.begin());
    fire();
  }
}

bool DrawFill() {
  State& s = S();
  // Returns before drawing, so forced fills do not advance the random sequence.
  if (s.forceReady) return true;
  // Dropping 8 of the 32 random bits leaves 24, and 16777216 is 2 to the 24th, so the result stays
  // below 1. A fill of 1 therefore succeeds every time and a fill of 0 never does; a raw draw of
  // 0x80000000 gives 0.5, which fills only if fill is above 0.5.
  const double u = static_cast<double>(s.rng() >> 8) / 16777216.0;  // [0, 1)
  return u < s.config.fill;
}

AdInfo MakeInfo(const std::string& id, AdFormat format) {
  AdInfo info;
  info.adUnitIdentifier = id;
  info.format = format;
  info.revenue = S().config.revenue;
  return info;
}

// Resolves a load after the latency; the error codes follow the usual mediation SDK meanings.
std::optional<AdErrorInfo> LoadOutcome() {
  // Connectivity is judged when the load resolves, not when it was requested. It comes first, so
  // an offline load fails without using a draw, even with force-ready on.
  if (!Device::IsReachable()) return AdErrorInfo{-1009, "No network connection"};
  if (!DrawFill()) return AdErrorInfo{204, "No fill"};
  return std::nullopt;
}

bool RequireInit(std::string_view call, const std::string& id) {
  // Tests that Initialize was called, not that its event was delivered, so a load issued right
  // after Initialize is accepted.
  if (S().initCalled) return true;
  Debug::LogWarning(fmt::format("ads: {}(\"{}\") before the SDK was initialised", call, id));
  return false;
}

void LoadFullscreen(AdFormat format, const std::string& id) {
  State& s = S();
  const bool rewarded = format == AdFormat::Rewarded;
  FullscreenAdEvents& events = rewarded ? static_cast<FullscreenAdEvents&>(s.rewarded) : s.interstitial;
  if (!RequireInit(rewarded ? "LoadRewardedAd" : "LoadInterstitial", id)) {
    // Even this immediate failure goes through the queue, so the handler does not run inside the
    // caller's load call.
    Schedule(0, [&events, id] { events.OnAdLoadFailedEvent.Invoke(id, AdErrorInfo{-5, "SDK not initialised"}); });
    return;
  }
  auto& units = rewarded ? s.rewardeds : s.interstitials;
  // The first load of an id creates its record; full-screen units have no separate create step.
  FullscreenUnit& unit = units[id];
  if (unit.loading || unit.ready) return;
  unit.loading = true;
  Schedule(s.config.latencySeconds, [rewarded, format, id, &events] {
    auto& units = rewarded ? S().rewardeds : S().interstitials;
    FullscreenUnit& u = units[id];
    // Cleared before the handlers run, so a failure handler can request the same unit again
    // without being turned away as still loading.
    u.loading = false;
    if (auto error = LoadOutcome()) {
      events.OnAdLoadFailedEvent.Invoke(id, *error);
    } else {
      u.ready = true;
      events.OnAdLoadedEvent.Invoke(id, MakeInfo(id, format));
    }
  });
}

bool IsFullscreenReady(AdFormat format, const std::string& id) {
  State& s = S();
  // Force-ready answers true even for an id that was never loaded.
  if (s.forceReady) return true;
  const auto& units = format == AdFormat::Rewarded ? s.rewardeds : s.interstitials;
  auto it = units.find(id);
  return it != units.end() && it->second.ready;
}

void ShowFullscreen(AdFormat format, const std::string& id) {
  State& s = S();
  const bool rewarded = format == AdFormat::Rewarded;
  FullscreenAdEvents& events = rewarded ? static_cast<FullscreenAdEvents&>(s.rewarded) : s.interstitial;
  const AdInfo info = MakeInfo(id, format);
  auto fail = [&](int code, std::string message) {
    // The id, info and error are copied into the callback because it runs after this function has
    // returned.
    Schedule(0, [&events, id, info, error = AdErrorInfo{code, std::move(message)}] {
      events.OnAdDisplayFailedEvent.Invoke(id, error, info);
    });
  };
  if (s.showing) return fail(-23, "another full-screen ad is showing");
  if (!IsFullscreenReady(format, id)) return fail(-24, "ad not ready");
  auto& units = rewarded ? s.rewardeds : s.interstitials;
  // Uses up the fill, so the unit needs another load before the next show unless force-ready is
  // on. Under force-ready this may also create the record.
  units[id].ready = false;
  s.showing = ShowingState{info, 0.0, rewarded ? s.config.videoSeconds : s.config.interstitialSeconds};
  s.shown.emplace_back(AdFormatName(format));
  // Both events share one queue entry, so displayed is followed directly by revenue paid.
  Schedule(0, [&events, id, info] {
    events.OnAdDisplayedEvent.Invoke(id, info);
    events.OnAdRevenuePaidEvent.Invoke(id, info);
  });
}

// Takes the full-screen ad down; a completed rewarded video pays before it hides.
void FinishShowing(bool reward) {
  State& s = S();
  if (!s.showing) return;
  // Copied out first because the original lives inside showing, which the next line empties.
  // Emptying it before the callbacks run lets a hidden handler show another ad.
  const AdInfo info = s.showing->info;
  s.showing.reset();
  const std::string id = info.adUnitIdentifier;
  if (info.format == AdFormat::Rewarded) {
    // Both entries are due now, and the lower seq makes the reward arrive before hidden.
    if (reward) Schedule(0, [id, info] { S().rewarded.OnAdReceivedRewardEvent.Invoke(id, AdReward{}, info); });
    Schedule(0, [id, info] { S().rewarded.OnAdHiddenEvent.Invoke(id, info); });
  } else {
    Schedule(0, [id, info] { S().interstitial.OnAdHiddenEvent.Invoke(id, info); });
  }
}

// ---- banner and medium rectangle ----

auto& ViewUnits(AdFormat f) { return f == AdFormat::Banner ? S().banners : S().mrecs; }
ViewAdEvents& ViewEvents(AdFormat f) { return f == AdFormat::Banner ? S().banner : S().mrec; }

// Records one impression, in the log at once and as revenue on the next flush. Hiding a loaded
// view and showing it again records another.
void MarkViewShown(AdFormat format, const std::string& id) {
  S().shown.emplace_back(AdFormatName(format));
  const AdInfo info = MakeInfo(id, format);
  Schedule(0, [format, id, info] { ViewEvents(format).OnAdRevenuePaidEvent.Invoke(id, info); });
}

void LoadView(AdFormat format, const std::string& id) {
  auto& units = ViewUnits(format);
  auto it = units.find(id);
  // A unit that was never created, is already loading or is already loaded is left alone. This
  // also ends a leftover retry if another create has filled the unit in the meantime.
  if (it == units.end() || it->second.loading || it->second.loaded) return;
  it->second.loading = true;
  Schedule(S().config.latencySeconds, [format, id] {
    auto& units = ViewUnits(format);
    auto it = units.find(id);
    if (it == units.end()) return;
    ViewUnit& u = it->second;
    u.loading = false;
    if (auto error = LoadOutcome()) {
      ViewEvents(format).OnAdLoadFailedEvent.Invoke(id, *error);
      // Repeats until a load fills, whether or not the view is visible. With a latency of 0.5, a
      // load asked for at 0 fails at 0.5, is retried at 30.5 and resolves at 31, each delivered by
      // the first Tick to reach that time.
      Schedule(kViewRetrySeconds, [format, id] { LoadView(format, id); });
      return;
    }
    u.loaded = true;
    ViewEvents(format).OnAdLoadedEvent.Invoke(id, MakeInfo(id, format));
    if (u.visible) MarkViewShown(format, id);
  });
}

void CreateView(AdFormat format, const std::string& id, int position) {
  if (!RequireInit(format == AdFormat::Banner ? "CreateBanner" : "CreateMRec", id)) return;
  // Creating a known id again only moves it and, if it is idle, starts a load. A new view stays
  // hidden until it is shown.
  ViewUnit& u = ViewUnits(format)[id];
  u.position = position;
  LoadView(format, id);
}

void SetViewVisible(AdFormat format, const std::string& id, bool visible) {
  auto& units = ViewUnits(format);
  auto it = units.find(id);
  if (it == units.end()) {
    // Hiding an unknown view is silently accepted; only showing one is reported.
    if (visible) {
      Debug::LogWarning(fmt::format("ads: show of {} \"{}\" that was never created", AdFormatName(format), id));
    }
    return;
  }
  ViewUnit& u = it->second;
  // Repeating the current setting stops here, so a second show in a row does not count as a new
  // impression.
  if (u.visible == visible) return;
  u.visible = visible;
  if (visible && u.loaded) MarkViewShown(format, id);
}

bool ViewVisible(AdFormat format, const std::string& id) {
  auto& units = ViewUnits(format);
  auto it = units.find(id);
  return it != units.end() && it->second.visible && it->second.loaded;
}

}  // namespace

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MRec: return "mrec";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  // Reached only by a value outside the four enumerators.
  return "banner";
}

void AdNetwork::SetSdkKey(std::string key) { S().sdkKey = std::move(key); }
void AdNetwork::SetUserId(std::string userId) { S().userId = std::move(userId); }
bool AdNetwork::HasSdkKey() { return !S().sdkKey.empty(); }
bool AdNetwork::IsInitialized() { return S().initialized; }
AdEvent<const AdSdkConfiguration&>& AdNetwork::OnSdkInitializedEvent() { return S().onInit; }

void AdNetwork::Initialize() {
  State& s = S();
  if (s.initCalled) return;
  // Set at once, which opens the load and create calls; initialized follows with the queued
  // callback, just before the handlers run, so they already see IsInitialized as true. Later calls
  // to Initialize do nothing.
  s.initCalled = true;
  if (s.sdkKey.empty()) Debug::LogWarning("ads: initialising without an SDK key");
  Schedule(0, [] {
    S().initialized = true;
    S().onInit.Invoke(AdSdkConfiguration{true});
  });
}

void AdNetwork::LoadInterstitial(const std::string& id) { LoadFullscreen(AdFormat::Interstitial, id); }
bool AdNetwork::IsInterstitialReady(const std::string& id) { return IsFullscreenReady(AdFormat::Interstitial, id); }
void AdNetwork::ShowInterstitial(const std::string& id) { ShowFullscreen(AdFormat::Interstitial, id); }
FullscreenAdEvents& AdNetwork::Interstitial() { return S().interstitial; }

void AdNetwork::LoadRewardedAd(const std::string& id) { LoadFullscreen(AdFormat::Rewarded, id); }
bool AdNetwork::IsRewardedAdReady(const std::string& id) { return IsFullscreenReady(AdFormat::Rewarded, id); }
void AdNetwork::ShowRewardedAd(const std::string& id) { ShowFullscreen(AdFormat::Rewarded, id); }
RewardedAdEvents& AdNetwork::Rewarded() { return S().rewarded; }

void AdNetwork::CreateBanner(const std::string& id, int position) { CreateView(AdFormat::Banner, id, position); }
void AdNetwork::SetBannerBackgroundColor(const std::string& id, std::uint32_t rgba) {
  // The colour is kept only for a banner that already exists, so CreateBanner has to come first.
  if (auto it = S().banners.find(id); it != S().banners.end()) it->second.background = rgba;
}
void AdNetwork::ShowBanner(const std::string& id) { SetViewVisible(AdFormat::Banner, id, true); }
void AdNetwork::HideBanner(const std::string& id) { SetViewVisible(AdFormat::Banner, id, false); }
ViewAdEvents& AdNetwork::Banner() { return S().banner; }

void AdNetwork::CreateMRec(const std::string& id, int position) { CreateView(AdFormat::MRec, id, position); }
void AdNetwork::ShowMRec(const std::string& id) { SetViewVisible(AdFormat::MRec, id, true); }
void AdNetwork::HideMRec(const std::string& id) { SetViewVisible(AdFormat::MRec, id, false); }
ViewAdEvents& AdNetwork::MRec() { return S().mrec; }

// Lists banners before medium rectangles, each group in id order because the maps are sorted.
std::vector<AdNetwork::VisibleView> AdNetwork::VisibleViews() {
  std::vector<VisibleView> out;
  for (AdFormat f : {AdFormat::Banner, AdFormat::MRec})
    for (const auto& [id, u] : ViewUnits(f))
      if (u.visible && u.loaded) out.push_back({f, id, u.position});
  return out;
}

bool AdNetwork::IsBannerVisible(const std::string& id) { return ViewVisible(AdFormat::Banner, id); }
bool AdNetwork::IsMRecVisible(const std::string& id) { return ViewVisible(AdFormat::MRec, id); }

std::optional<std::string> AdNetwork::LoadConfig(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fmt::format("{}: cannot be read", file);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    return fmt::format("{}: not valid JSON: {}", file, e.what());
  }
  if (!j.is_object()) return fmt::format("{}: expected a JSON object", file);
  // Edits go to a copy of the current config, so omitted keys keep their values and an error
  // part-way leaves the live config alone. With fill 0.4 and videoSeconds -1, fill reaches the
  // copy, videoSeconds is refused and the copy is dropped.
  AdsConfig c = S().config;
  struct Field {
    const char* name;
    double* target;
    double lo, hi;
  };
  const Field fields[] = {{"fill", &c.fill, 0.0, 1.0},
                          {"latencySeconds", &c.latencySeconds, 0.0, 600.0},
                          {"videoSeconds", &c.videoSeconds, 0.0, 600.0},
                          {"interstitialSeconds", &c.interstitialSeconds, 0.0, 600.0},
                          {"revenue", &c.revenue, 0.0, 1000.0}};
  for (const auto& [key, value] : j.items()) {
    if (key == "seed") {
      // Negative numbers and numbers written with a fraction, such as 1.0, are refused; the limit
      // is the largest 32-bit value.
      if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFull) {
        return fmt::format("{}: /seed: expected a whole number from 0 to 4294967295", file);
      }
      c.seed = value.get<std::uint32_t>();
      continue;
    }
    auto f = std::find_if(std::begin(fields), std::end(fields), [&](const Field& f) { return key == f.name; });
    if (f == std::end(fields)) {
      return fmt::format("{}: /{}: unknown setting (expected fill, latencySeconds, videoSeconds, "
                         "interstitialSeconds, revenue or seed)",
                         file, key);
    }
    // Both bounds are included, and whole numbers such as 1 are accepted as well.
    if (!value.is_number() || !(value.get<double>() >= f->lo && value.get<double>() <= f->hi)) {
      return fmt::format("{}: /{}: expected a number from {} to {}", file, key, f->lo, f->hi);
    }
    *f->target = value.get<double>();
  }
  Configure(c);
  return std::nullopt;
}

// Takes the values as given; the range checks are in LoadConfig. Reseeding restarts the fill draws
// from the beginning, even when the seed is unchanged.
void AdNetwork::Configure(const AdsConfig& config) {
  S().config = config;
  S().rng.seed(config.seed);
}
const AdsConfig& AdNetwork::Config() { return S().config; }

void AdNetwork::Tick(float realSeconds) {
  State& s = S();
  // A NaN, infinite, zero or negative step counts as no time, but the flush below still runs, so
  // Tick(0) delivers events that are already due.
  const double dt = std::isfinite(realSeconds) && realSeconds > 0.f ? realSeconds : 0.0;
  s.now += dt;
  // Done before Flush so the closing events go out in this same Tick. A 5-second video ticked in
  // steps of 2 ends on the third, at 6.
  if (s.showing) {
    s.showing->elapsed += dt;
    if (s.showing->elapsed >= s.showing->length) FinishShowing(true);  // watched to the end
  }
  Flush();
}

void AdNetwork::SetForceReady(bool on) { S().forceReady = on; }
bool AdNetwork::ForceReady() { return S().forceReady; }

bool AdNetwork::CompleteRewarded() {
  if (!S().showing || S().showing->info.format != AdFormat::Rewarded) return false;
  FinishShowing(true);
  // Runs the reward and hidden handlers before returning, along with anything else already due.
  Flush();
  return true;
}

bool AdNetwork::SkipRewarded() {
  if (!S().showing || S().showing->info.format != AdFormat::Rewarded) return false;
  FinishShowing(false);
  Flush();
  return true;
}

bool AdNetwork::CloseInterstitial() {
  if (!S().showing || S().showing->info.format != AdFormat::Interstitial) return false;
  // The reward flag has no effect on an interstitial, which only reports hidden.
  FinishShowing(false);
  Flush();
  return true;
}

bool AdNetwork::ClickShowing() {
  if (!S().showing) return false;
  const AdInfo info = S().showing->info;
  FullscreenAdEvents& events =
      info.format == AdFormat::Rewarded ? static_cast<FullscreenAdEvents&>(S().rewarded) : S().interstitial;
  // The ad stays up after a click, so it can be clicked again and still has to finish or be
  // closed.
  Schedule(0, [&events, info] { events.OnAdClickedEvent.Invoke(info.adUnitIdentifier, info); });
  Flush();
  return true;
}

std::optional<ShowingAd> AdNetwork::Showing() {
  const auto& sh = S().showing;
  if (!sh) return std::nullopt;
  // A 5-second ad with 2 seconds elapsed reports 3 left, and the result never drops below 0.
  return ShowingAd{sh->info.format, sh->info.adUnitIdentifier, std::max(0.0, sh->length - sh->elapsed)};
}

// Hands out the live list, which grows as ads are shown and is emptied by ClearShownLog and Reset.
const std::vector<std::string>& AdNetwork::ShownLog() { return S().shown; }
void AdNetwork::ClearShownLog() { S().shown.clear(); }

void AdNetwork::Reset() {
  // Assigns over the existing object, so references from Interstitial, Rewarded, Banner or MRec
  // remain valid, but their handlers are gone and must be added again.
  S() = State{};
}

}  // namespace engine
