#pragma once
// Cross-promotion and sharing: a small panel of links to the publisher's other games (each opens its
// store page with a tracking suffix naming this game), a rate-us button, a more-games button and a
// share button. Links open through Device::OpenURL (http and https only, an argument vector, never a
// shell; headless runs only record them); sharing goes to Device::Share (the desktop's stand-in for
// a phone's share sheet). The promotion entries hide when the device is offline at the panel's first
// frame or when the data asset says so.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"

// The games this publisher promotes; a value's name is the tracking suffix.
enum class CurrentGame {
  LastSquad, SkyRaiders, TankRush, ZombieFarm, DesertConvoy, HarborSiege,
  NightPatrol, IceFortress, JungleStrike, RoofRunner, MetroDefense, CanyonRally
};
inline constexpr int kPromotedGames = 12;

// Links and switches of the promotion panel (data asset).
struct UTM_Data {
  bool hideUTM = false;
  bool Android = true;
  bool Ios = false;  // entries open their link without the tracking suffix
  // Store link of each promoted game, in CurrentGame order.
  std::string LastSquad, SkyRaiders, TankRush, ZombieFarm, DesertConvoy, HarborSiege, NightPatrol, IceFortress,
      JungleStrike, RoofRunner, MetroDefense, CanyonRally;
  CurrentGame _CurrentGame = CurrentGame::LastSquad;
  std::string RateUS;
  std::string More;

  const std::string& Link(int game) const;
  static void Describe(engine::TypeInfo<UTM_Data>& t);
};

// Store package of each promoted game (the fallback link when its own link cannot be opened).
std::string PromotedPackage(int game);
std::string GameName(int game);  // the CurrentGame value name
std::string StoreLink(const std::string& package);  // the store's app-details page

class UTM_Manager : public engine::Behaviour {
 public:
  // ---- editor fields, in declaration order ----
  std::string subject;
  std::string shareMessage;
  std::shared_ptr<UTM_Data> container;
  std::vector<engine::Ref<engine::GameObject>> allUTM;  // the promotion entries

  void Start() override;

  void Share();
  void RateUs();
  void More();
  // Opens promoted game `game` from the panel named `panel` (see the per-game operations).
  void Open(int game, const std::string& panel);

  // One open operation per promoted game; the argument is the panel the entry sits in.
  void SkyRaidersUTM(std::string panel) { Open(1, panel); }
  void TankRushUTM(std::string panel) { Open(2, panel); }
  void ZombieFarmUTM(std::string panel) { Open(3, panel); }
  void DesertConvoyUTM(std::string panel) { Open(4, panel); }
  void HarborSiegeUTM(std::string panel) { Open(5, panel); }
  void NightPatrolUTM(std::string panel) { Open(6, panel); }
  void IceFortressUTM(std::string panel) { Open(7, panel); }
  void JungleStrikeUTM(std::string panel) { Open(8, panel); }
  void RoofRunnerUTM(std::string panel) { Open(9, panel); }
  void MetroDefenseUTM(std::string panel) { Open(10, panel); }
  void CanyonRallyUTM(std::string panel) { Open(11, panel); }

  static void Describe(engine::TypeInfo<UTM_Manager>& t);
};
