/*
 * Runs a seven-day reward calendar whose progress lives in PlayerPrefs: the next day's index, the
 * week, the time the wait started, and a ReadyForClaim and a Claimed key per day. Init repairs and
 * draws that state, and checkTime or the CheckForRewards coroutine compares the elapsed hours with
 * nextRewardDelay to call ActivateReward or DeactivateReward. A claim marks the day, pays it
 * through CheckRewardType, moves the index on and restarts the wait. A watched video takes the
 * same claim path after making the day ready early.
 */
#include "frontend/dailyreward.h"

#include <algorithm>
#include <cmath>

#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "frontend/menumanager.h"
#include "frontend/rewardedmenu.h"
#include "frontend/setting.h"
#include "frontend/skinshandler.h"
#include "frontend/weapon_manager.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

// Start of the current wait: written on a claim, on a reset and, in some cases, by Init.
constexpr const char* kClaimTime = "Reward_Claim_Datetime";

// Gives null for an index outside the list as well as for an empty entry, so the UI lists may be
// shorter than the week.
template <class T>
T* At(std::vector<engine::Ref<T>>& v, int i) {
  return i >= 0 && i < int(v.size()) ? v[size_t(i)].get() : nullptr;
}

void Shown(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void Shown(const engine::Ref<engine::GameObject>& go, bool on) { Shown(go.get(), on); }

void Interactable(engine::Button* b, bool on) {
  if (b) b->interactable = on;
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// Builds the per-day key with a zero-based day: "Claimed" and 3 give "Claimed3".
std::string Day(const char* key, int i) { return key + std::to_string(i); }

}  // namespace

// The meaning of index depends on the kind of reward: it is part of the unlock key for a weapon or
// skin, and the stored value for grenades or XP.
void Rewarditem::Describe(engine::TypeInfo<Rewarditem>& t) {
  t.field("rewardName", &Rewarditem::rewardName)
      .field("rewardicons", &Rewarditem::rewardicons)
      .field("weapon", &Rewarditem::weapon)
      .field("weaponskins", &Rewarditem::weaponskins)
      .field("grenades", &Rewarditem::grenades)
      .field("xp", &Rewarditem::xp)
      .field("index", &Rewarditem::index)
      .field("skinIndex", &Rewarditem::skinIndex)
      .field("cashReward", &Rewarditem::cashReward).range(0, 1e9);
}

void Week::Describe(engine::TypeInfo<Week>& t) { t.field("Rewarditems", &Week::Rewarditems); }

// ---------------------------------------------------------------------------------------------------

void DailyReward::Awake() {
  localInstance = this;
  // Init comes before the coroutine so that the polling starts with a nextRewardIndex already
  // checked against 0..6.
  Init();
  StartCoroutine(CheckForRewards());
}

void DailyReward::OnDestroy() {
  // If another instance has registered itself since, its registration must stay.
  if (localInstance.get() == this) localInstance = nullptr;
}

// Reads the saved keys rather than isRewardReady, so a day made ready before a restart can still
// be claimed.
bool DailyReward::Claimable() const {
  return PlayerPrefs::HasKey(Day("ReadyForClaim", nextRewardIndex)) && !PlayerPrefs::HasKey(Day("Claimed", nextRewardIndex));
}

// Any non-zero value counts as 1, so the result is 0 or 1, an index into Weeks that callers still
// check against its size.
int DailyReward::week() const { return PlayerPrefs::GetInt("Week") != 0 ? 1 : 0; }

// A missing or unreadable time counts as no time passed, not as a finished wait; Init deals with
// both cases itself.
double DailyReward::ElapsedHours() const {
  const std::string stored = PlayerPrefs::GetString(kClaimTime);
  if (stored.empty()) return 0;
  auto last = engine::DateTime::Parse(stored);
  if (!last) return 0;
  return engine::Device::Now().HoursSince(*last);
}

void DailyReward::Init() {
  nextRewardIndex = PlayerPrefs::GetInt("Next_Reward_Index", 0);
  if (nextRewardIndex < 0 || nextRewardIndex > 6) {
    engine::Debug::LogError("DailyReward: stored day \"Next_Reward_Index\" = " + std::to_string(nextRewardIndex) +
                            " is outside 0..6; starting the week again");
    nextRewardIndex = 0;
    // The repaired index is written back because CheckRewardType reads the day from PlayerPrefs,
    // not from the member.
    PlayerPrefs::SetInt("Next_Reward_Index", 0);
  }
  const std::string stored = PlayerPrefs::GetString(kClaimTime);
  std::string why;
  const bool unreadable = !stored.empty() && !engine::DateTime::Parse(stored, &why);
  if (unreadable)
    engine::Debug::LogError("DailyReward: stored claim time \"" + std::string(kClaimTime) + "\" is unreadable (" + why +
                            "); the day's reward is made ready");
  if (stored.empty() || unreadable) {
    // An unreadable time is replaced in both modes, otherwise the error would return on the next
    // Init. With time set, a missing one stays missing until a claim or reset writes it.
    if (!time || unreadable) PlayerPrefs::SetString(kClaimTime, engine::Device::Now().ToString());
    ActivateReward();  // a first start has a reward ready at once
  }

  const int n = nextRewardIndex;
  const size_t days = Weeks.empty() ? 0 : Weeks[0].Rewarditems.size();
  for (int i = 0; i < int(days); ++i) {
    const int w = week();
    // The loop length comes from week 0, so the second week may be absent or shorter.
    if (w < int(Weeks.size()) && i < int(Weeks[size_t(w)].Rewarditems.size())) {
      const Rewarditem& item = Weeks[size_t(w)].Rewarditems[size_t(i)];
      if (engine::Image* img = At(dailyImage, i)) img->sprite = item.rewardicons;
      if (engine::Text* t = At(dailyReward, i)) t->text = item.rewardName;
    }
    if (PlayerPrefs::HasKey(Day("ReadyForClaim", i))) {
      Interactable(At(rewardButton, i), true);
      Shown(At(SelectedButton, n), true);
      Shown(At(LockButton, n), false);
    } else {
      Interactable(At(rewardButton, i), false);
      Shown(At(SelectedButton, n), true);
      Shown(At(SelectedButton, i), false);
      Shown(At(LockButton, n), false);
      Shown(At(Collected, i), false);
    }
    // Must follow the readiness step: a claimed day still has its ReadyForClaim key until the
    // reset, and would otherwise keep an active button.
    if (PlayerPrefs::HasKey(Day("Claimed", i))) {
      Interactable(At(rewardButton, i), false);
      Shown(At(Collected, i), true);
      Shown(At(SelectedButton, i), false);
      Shown(At(LockButton, i), false);
    }
    // With day 0 next, nothing in this week has been collected yet.
    if (n == 0) {
      Shown(At(LockButton, 0), false);
      Shown(At(Collected, i), false);
    }
  }
  // With time set, the decision is left to the coroutine, which polls in both modes.
  if (!time) checkTime();
  Shown(Debug, advanceDebug);
}

void DailyReward::ActivateReward() {
  isRewardReady = true;
  Interactable(At(rewardButton, nextRewardIndex), true);
  Shown(At(LockButton, nextRewardIndex), false);
  // Saved so that readiness outlives a restart; the code here tests whether the key exists and
  // does not read its value.
  PlayerPrefs::SetString(Day("ReadyForClaim", nextRewardIndex), "true");
  Shown(ClaimBtn, true);
  Shown(RewardedClaimBtn, false);
}

void DailyReward::DeactivateReward() {
  isRewardReady = false;
  // A day already made ready keeps its claim button. On a first start without time, Init activates
  // day 0, then checkTime finds 0 hours elapsed and comes here: the flag drops, but the reward
  // stays claimable.
  if (!PlayerPrefs::HasKey(Day("ReadyForClaim", nextRewardIndex))) {
    Shown(ClaimBtn, false);
    Shown(RewardedClaimBtn, true);
  }
}

void DailyReward::checkTime() {
  if (Min) Min->gameObject().SetActive(false);
  if (Sec) Sec->gameObject().SetActive(false);
  const double elapsed = ElapsedHours();
  if (elapsed < nextRewardDelay) {
    // Whole hours, cut off: a delay of 24 with 0.5 hours elapsed shows 23, and the last hour shows
    // 0.
    const int left = int(std::trunc(nextRewardDelay - elapsed));
    PlayerPrefs::SetInt("NotifyTime", left);
    SetText(Hrs, std::to_string(left));
    DeactivateReward();
  } else {
    SetText(Hrs, "24 Hrs");
    ActivateReward();
  }
}

engine::Routine DailyReward::CheckForRewards() {
  // The loop touches members after each wait, so it holds a Ref and ends once the component is
  // gone.
  engine::Ref<DailyReward> self(this);
  while (self) {
    if (!isRewardReady) {
      if (ElapsedHours() < nextRewardDelay) {
        DeactivateReward();
      } else {
        SetText(Hrs, "0");
        SetText(Min, "0");
        SetText(Sec, "0");
        ActivateReward();
      }
    }
    // The lower limit keeps a zero or tiny delay from polling without a real pause.
    co_await engine::WaitForSeconds{std::max(0.05f, checkForRewardDelay)};
  }
}

void DailyReward::Update() {
  if (!time || isRewardReady) return;
  // The display counts up from the stored time, so 1.5 hours is 5400 seconds and shows 1, 30 and
  // 0. The floor at 0 covers a device clock set back behind that time.
  const double h = std::max(0.0, ElapsedHours());
  const long total = long(h * 3600.0);
  SetText(Hrs, std::to_string(total / 3600));
  SetText(Min, std::to_string(total / 60 % 60));
  SetText(Sec, std::to_string(total % 60));
}

void DailyReward::OnClaimButtonClick() {
  // Only a ready day can be claimed: the buttons follow readiness, but a claim must never be paid
  // twice through a path that bypasses them.
  if (!Claimable()) {
    engine::Debug::Log("DailyReward: no reward is ready yet");
    return;
  }
  int n = nextRewardIndex;
  Interactable(At(rewardButton, n), false);
  Shown(At(Collected, n), true);
  Shown(At(LockButton, n), false);
  // Marked before anything is paid, so a second call for this day fails the Claimable check.
  PlayerPrefs::SetString(Day("Claimed", n), "true");

  const int days = Weeks.empty() ? 7 : int(Weeks[0].Rewarditems.size());
  // Init keeps n within 0..6, so this branch needs a first week shorter than seven days: with
  // five, index 5 pays nothing and starts again at week 0.
  if (n >= days) {
    PlayerPrefs::SetInt("Week", 0);
    ResetDailyReward();
    engine::Debug::Log("DailyReward: week " + std::to_string(PlayerPrefs::GetInt("Week")));
    n = nextRewardIndex;
  } else {
    // Must run before the new index is stored, since it reads Next_Reward_Index to find the day
    // being paid.
    CheckRewardType();
    if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent("DailyReward" + std::to_string(n + 1));
    n += 1;
    if (n >= 7) {
      // Finishing day 6 selects the second list, and finishing that one leaves it selected. Week
      // is set before the reset because the reset calls Init, which draws the items of week().
      PlayerPrefs::SetInt("Week", 1);
      ResetDailyReward();
      n = nextRewardIndex;
    }
    for (auto& s : SelectedButton) Shown(s, false);
    Shown(At(SelectedButton, n), true);
    Shown(At(LockButton, n), false);
  }
  nextRewardIndex = n;
  PlayerPrefs::SetInt("Next_Reward_Index", n);
  PlayerPrefs::SetString(kClaimTime, engine::Device::Now().ToString());
  // Needs the new nextRewardIndex: it tests that day's ReadyForClaim key, and the day just claimed
  // still has its own, which would leave the claim button showing.
  DeactivateReward();

  if (engine::GameObject* s = At(SelectedButton, n))
    if (auto* img = s->GetComponent<engine::Image>()) img->color = selectedColor;
  if (Setting* st = Setting::Instance()) st->ClickAudio(2);
}

void DailyReward::CheckRewardType() {
  const int day = PlayerPrefs::GetInt("Next_Reward_Index");
  const int w = week();
  // A missing item is logged and pays nothing, while the calendar still moves on to the next day.
  if (w >= int(Weeks.size()) || day < 0 || day >= int(Weeks[size_t(w)].Rewarditems.size())) {
    engine::Debug::LogError("DailyReward: no reward item for week " + std::to_string(w) + " day " + std::to_string(day));
    return;
  }
  const Rewarditem& item = Weeks[size_t(w)].Rewarditems[size_t(day)];
  // The first flag that is set wins, in this order, and an item with none of them pays cash.
  if (item.weapon) {
    PlayerPrefs::SetString("WeaponIsUnlock" + std::to_string(item.index), "Unlocked");
    if (Weapon_Manager* shop = Weapon_Manager::Instance.get()) shop->UpdateStatus();
  } else if (item.grenades) {
    PlayerPrefs::SetInt("Grenades", item.index);
  } else if (item.weaponskins) {
    PlayerPrefs::SetString(SkinsHandler::OwnershipKey(item.index, item.skinIndex), "Unlocked");
  } else if (item.xp) {
    PlayerPrefs::SetInt("XP", item.index);
  } else {
    // Added to the balance before the menu is refreshed: 500 with a reward of 200 becomes 700.
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + item.cashReward);
    if (MenuManager* m = MenuManager::Instance()) m->CashShown();
  }
}

void DailyReward::ShowRewarded() {
  if (engine::Device::IsReachable()) {
    // The early claim is paid by ClaimByRewarded once the video has been watched to the end.
    if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
    // Remembers that the video was asked for here; offline the flag is left as it was.
    dailyRewarded = true;
    return;
  }
  if (RewardedMenu* rm = RewardedMenu::Instance()) StartCoroutine(rm->NoAccess());
}

void DailyReward::ClaimByRewarded() {
  if (!dailyRewarded) return;  // only after a video asked for by the claim-by-video button
  // Writes the ReadyForClaim key first, without which the claim would be refused. The claim then
  // restarts the full wait, and clearing the flag makes one video good for one claim.
  ActivateReward();
  OnClaimButtonClick();
  dailyRewarded = false;
}

void DailyReward::Hide() { setEnabled(false); }

void DailyReward::Display() {
  setEnabled(true);
  Init();
}

// Moving the stored time back has the same effect as waiting: 10:00 moved by 1 becomes 09:00, one
// more hour elapsed. Without a readable time it counts from now.
void DailyReward::moveClaimBack(double hours) {
  const auto last = engine::DateTime::Parse(PlayerPrefs::GetString(kClaimTime));
  const engine::DateTime from = last ? *last : engine::Device::Now();
  PlayerPrefs::SetString(kClaimTime, from.AddHours(-hours).ToString());
  if (!time) checkTime();
}

void DailyReward::AdvanceHour() { moveClaimBack(1); }
// The delay is cut to whole hours: 24 ends a wait at once, while 24.5 moves 24 hours and can leave
// half an hour.
void DailyReward::AdvanceDay() { moveClaimBack(std::trunc(nextRewardDelay)); }

void DailyReward::ResetDailyReward() {
  nextRewardIndex = 0;
  // Clears one pair of keys per rewardButton entry, so that list has to cover the whole week: a
  // leftover Claimed key would block its day in the next round.
  for (int i = 0; i < int(rewardButton.size()); ++i) {
    PlayerPrefs::DeleteKey(Day("ReadyForClaim", i));
    PlayerPrefs::DeleteKey(Day("Claimed", i));
  }
  PlayerPrefs::SetInt("Next_Reward_Index", 0);
  // Has to be stored before Init, which takes an empty time for a first start and makes day 0
  // ready at once.
  PlayerPrefs::SetString(kClaimTime, engine::Device::Now().ToString());
  DeactivateReward();
  Init();
}

// nextRewardDelay is in hours and checkForRewardDelay in seconds, which is why their upper bounds
// differ so much.
void DailyReward::Describe(engine::TypeInfo<DailyReward>& t) {
  t.inherit<engine::Behaviour>()
      .field("rewardButton", &DailyReward::rewardButton)
      .field("LockButton", &DailyReward::LockButton)
      .field("SelectedButton", &DailyReward::SelectedButton)
      .field("Collected", &DailyReward::Collected)
      .field("Weeks", &DailyReward::Weeks)
      .field("dailyImage", &DailyReward::dailyImage)
      .field("dailyReward", &DailyReward::dailyReward)
      .field("Debug", &DailyReward::Debug)
      .field("ClaimBtn", &DailyReward::ClaimBtn)
      .field("RewardedClaimBtn", &DailyReward::RewardedClaimBtn)
      .field("Hrs", &DailyReward::Hrs)
      .field("Min", &DailyReward::Min)
      .field("Sec", &DailyReward::Sec)
      .field("time", &DailyReward::time)
      .field("advanceDebug", &DailyReward::advanceDebug)
      .field("isRewardReady", &DailyReward::isRewardReady)
      .field("dailyRewarded", &DailyReward::dailyRewarded)
      .field("nextRewardIndex", &DailyReward::nextRewardIndex)
      .field("nextRewardDelay", &DailyReward::nextRewardDelay).above(0, 1e5)
      .field("checkForRewardDelay", &DailyReward::checkForRewardDelay).above(0, 3600)
      .field("selectedColor", &DailyReward::selectedColor)
      .method("OnClaimButtonClick", &DailyReward::OnClaimButtonClick)
      .method("ShowRewarded", &DailyReward::ShowRewarded)
      .method("ClaimByRewarded", &DailyReward::ClaimByRewarded)
      .method("Hide", &DailyReward::Hide)
      .method("Display", &DailyReward::Display)
      .method("AdvanceHour", &DailyReward::AdvanceHour)
      .method("AdvanceDay", &DailyReward::AdvanceDay)
      .method("ResetDailyReward", &DailyReward::ResetDailyReward)
      .method("Init", &DailyReward::Init)
      .method("checkTime", &DailyReward::checkTime);
}

LS_RECORD(Rewarditem);
LS_RECORD(Week);
LS_COMPONENT(DailyReward);
