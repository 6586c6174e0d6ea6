#pragma once
// The menu's seven-day reward calendar (menu panel 11). One reward becomes claimable
// `nextRewardDelay` hours (23) after the previous claim; claiming grants the day's item (a weapon, a
// weapon skin, grenades, experience or cash), marks the day collected and moves on to the next day.
// After the seventh claim the calendar starts over with the second set of rewards (Weeks[1]) for
// ever. Everything it remembers is in the save store: "Next_Reward_Index", "Reward_Claim_Datetime"
// (local time of the last claim, "M/d/yyyy h:mm:ss tt"), "Week", "ReadyForClaim<day>",
// "Claimed<day>" and "NotifyTime". The menu reads isRewardReady at its start.
//
// Times come from the device clock. A clock moved forward makes the reward ready early; a clock
// moved back (before the last claim) only delays it. A claim is refused unless the day has been made
// ready and not claimed, so no path (a stale button, a console click) pays a day twice or early.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

struct Rewarditem {
  std::string rewardName;
  std::string rewardicons;  // picture of the day (texture reference)
  bool weapon = false;
  bool weaponskins = false;
  bool grenades = false;
  bool xp = false;
  int index = 0;      // weapon index (weapon, skin) or amount (grenades, experience)
  int skinIndex = 0;  // skin index of a skin
  int cashReward = 0;
  static void Describe(engine::TypeInfo<Rewarditem>& t);
};

struct Week {
  std::vector<Rewarditem> Rewarditems;
  static void Describe(engine::TypeInfo<Week>& t);
};

class DailyReward : public engine::Behaviour {
 public:
  static inline engine::Ref<DailyReward> localInstance;

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::Button>> rewardButton;     // claim button per day
  std::vector<engine::Ref<engine::GameObject>> LockButton;   // lock sign per day
  std::vector<engine::Ref<engine::GameObject>> SelectedButton;  // highlight of the day to claim next
  std::vector<engine::Ref<engine::GameObject>> Collected;    // collected mark per day
  std::vector<Week> Weeks;                                   // 0: first cycle, 1: every later cycle
  std::vector<engine::Ref<engine::Image>> dailyImage;
  std::vector<engine::Ref<engine::Text>> dailyReward;
  engine::Ref<engine::GameObject> Debug;
  engine::Ref<engine::GameObject> ClaimBtn;
  engine::Ref<engine::GameObject> RewardedClaimBtn;
  engine::Ref<engine::Text> Hrs, Min, Sec;
  bool time = false;  // clock display (hours, minutes, seconds) instead of the hour count
  bool advanceDebug = false;
  bool isRewardReady = false;  // a day's reward can be claimed now
  bool dailyRewarded = false;  // a claim-by-video was asked for; paid by ClaimByRewarded after the video
  int nextRewardIndex = 0;
  double nextRewardDelay = 23;     // hours between two claims
  float checkForRewardDelay = 1;   // seconds between readiness checks
  engine::Color selectedColor;

  static DailyReward* Instance() {
    if (!localInstance) localInstance = engine::FindObjectOfType<DailyReward>();
    return localInstance.get();
  }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Init();
  void ActivateReward();
  void DeactivateReward();
  void checkTime();
  void OnClaimButtonClick();
  void CheckRewardType();
  void ShowRewarded();
  void ClaimByRewarded();
  void Hide();
  void Display();
  void AdvanceHour();
  void AdvanceDay();
  void ResetDailyReward();

  // The day to claim next has been made ready ("ReadyForClaim<day>") and not claimed yet.
  bool Claimable() const;

  // Hours since the last claim (0 when none is stored or the stored text is unreadable).
  double ElapsedHours() const;

  engine::Routine CheckForRewards();

  static void Describe(engine::TypeInfo<DailyReward>& t);

 private:
  int week() const;
  void moveClaimBack(double hours);
};
