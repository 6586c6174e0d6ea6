/*
 * Turns a promoted game's index into a link the device can open, and supplies the text for sharing
 * this game. The header's per-game operations all end in Open, which takes the link from the data
 * asset, adds this game's name, and falls back to a store page built from the promoted game's
 * name. The index ties together the enum, both name tables and the table in Link, so their order
 * must agree. Start prepares the shared text and decides once whether the promotion entries stay
 * visible.
 */
#include "frontend/utm_manager.h"

#include "engine/core/registry.h"
#include "engine/device/device.h"
#include "engine/util/debug.h"
#include "services/analyticsmanager.h"

namespace {

// Read in two ways: as the tracking suffix and, in lower case, as the end of the store package.
// Changing a spelling changes both.
const char* const kNames[kPromotedGames] = {"LastSquad",   "SkyRaiders",  "TankRush",    "ZombieFarm",
                                            "DesertConvoy", "HarborSiege", "NightPatrol", "IceFortress",
                                            "JungleStrike", "RoofRunner",  "MetroDefense", "CanyonRally"};
// Short codes for the analytics event, in the same order as kNames.
const char* const kShort[kPromotedGames] = {"LS", "SR", "TR", "ZF", "DC", "HS", "NP", "IF", "JS", "RR", "MD", "CR"};
// The publisher's page in the store (the more-games button).
constexpr const char* kPublisherPage = "https://play.google.com/store/apps/developer?id=Last+Squad+Studio";

// The comma operator runs the registration while globals are initialised, then yields true, which
// gives the call a variable to hang on.
const bool kEnumRegistered = (engine::RegisterEnum<CurrentGame>({
                                  {"LastSquad", CurrentGame::LastSquad},
                                  {"SkyRaiders", CurrentGame::SkyRaiders},
                                  {"TankRush", CurrentGame::TankRush},
                                  {"ZombieFarm", CurrentGame::ZombieFarm},
                                  {"DesertConvoy", CurrentGame::DesertConvoy},
                                  {"HarborSiege", CurrentGame::HarborSiege},
                                  {"NightPatrol", CurrentGame::NightPatrol},
                                  {"IceFortress", CurrentGame::IceFortress},
                                  {"JungleStrike", CurrentGame::JungleStrike},
                                  {"RoofRunner", CurrentGame::RoofRunner},
                                  {"MetroDefense", CurrentGame::MetroDefense},
                                  {"CanyonRally", CurrentGame::CanyonRally},
                              }),
                              true);

// Guards the array lookups below: 0 to 11 pass, while -1 and 12 do not.
bool Valid(int game) { return game >= 0 && game < kPromotedGames; }

}  // namespace

std::string GameName(int game) { return Valid(game) ? kNames[game] : std::string(); }
// Lowers only the letters A to Z, without consulting the locale: game 1, "SkyRaiders", gives
// "com.lastsquadstudio.skyraiders". An index out of range leaves the bare prefix.
std::string PromotedPackage(int game) {
  std::string id = "com.lastsquadstudio.";
  for (char c : GameName(game)) id += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return id;
}
// The package goes in unescaped, so it must already be fit for a URL.
std::string StoreLink(const std::string& package) {
  return "https://play.google.com/store/apps/details?id=" + package;
}

// Returns a reference, so the empty result is a static that outlives the call; other results live
// as long as this record.
const std::string& UTM_Data::Link(int game) const {
  static const std::string none;
  const std::string* links[kPromotedGames] = {&LastSquad,   &SkyRaiders,  &TankRush,    &ZombieFarm,
                                              &DesertConvoy, &HarborSiege, &NightPatrol, &IceFortress,
                                              &JungleStrike, &RoofRunner,  &MetroDefense, &CanyonRally};
  return Valid(game) ? *links[game] : none;
}

// The quoted names are separate from the members, so renaming a member alone leaves its registered
// name unchanged.
void UTM_Data::Describe(engine::TypeInfo<UTM_Data>& t) {
  t.field("hideUTM", &UTM_Data::hideUTM).field("Android", &UTM_Data::Android).field("Ios", &UTM_Data::Ios);
  t.field("LastSquad", &UTM_Data::LastSquad)
      .field("SkyRaiders", &UTM_Data::SkyRaiders)
      .field("TankRush", &UTM_Data::TankRush)
      .field("ZombieFarm", &UTM_Data::ZombieFarm)
      .field("DesertConvoy", &UTM_Data::DesertConvoy)
      .field("HarborSiege", &UTM_Data::HarborSiege)
      .field("NightPatrol", &UTM_Data::NightPatrol)
      .field("IceFortress", &UTM_Data::IceFortress)
      .field("JungleStrike", &UTM_Data::JungleStrike)
      .field("RoofRunner", &UTM_Data::RoofRunner)
      .field("MetroDefense", &UTM_Data::MetroDefense)
      .field("CanyonRally", &UTM_Data::CanyonRally)
      .field("_CurrentGame", &UTM_Data::_CurrentGame)
      .field("RateUS", &UTM_Data::RateUS)
      .field("More", &UTM_Data::More);
}

// ---------------------------------------------------------------------------------------------------

void UTM_Manager::Start() {
  // Overwrites whatever the editor put in both fields with this game's own store page.
  subject = shareMessage = StoreLink(engine::Device::identifier());
  // A missing data asset does not hide the entries by itself; being offline does. They are only
  // switched off here, so a later connection does not bring them back.
  const bool hide = !engine::Device::IsReachable() || (container && container->hideUTM);
  if (hide)
    for (auto& e : allUTM)
      if (e) e->SetActive(false);
}

void UTM_Manager::Share() { engine::Device::Share(subject, shareMessage); }

void UTM_Manager::RateUs() {
  const std::string link = container ? container->RateUS : std::string();
  // An empty link skips the first OpenURL; an empty or refused link leads to this game's store
  // page.
  if (link.empty() || !engine::Device::OpenURL(link)) engine::Device::OpenURL(StoreLink(engine::Device::identifier()));
}

void UTM_Manager::More() { engine::Device::OpenURL(kPublisherPage); }

void UTM_Manager::Open(int game, const std::string& panel) {
  // Stops before any link is opened or event sent. The header's operations pass 1 to 11, so index
  // 0 is reached only by calling Open directly.
  if (!container || !Valid(game)) {
    engine::Debug::LogError("UTM_Manager: no promotion data for game " + std::to_string(game));
    return;
  }
  const std::string& link = container->Link(game);
  // This branch returns early, so it uses neither the fallback page nor the analytics event.
  if (container->Ios) {
    engine::Device::OpenURL(link);
    return;
  }
  // The name added is that of the game doing the promoting, not the one being opened. It is joined
  // on directly, so the stored link must end exactly where the name belongs.
  const std::string tracked = link + GameName(int(container->_CurrentGame));
  // Tests the stored link because the tracked one is not empty even without it: it would be just
  // "LastSquad".
  if (link.empty() || !engine::Device::OpenURL(tracked)) engine::Device::OpenURL(StoreLink(PromotedPackage(game)));
  // Sent whichever of the two links was used. Panel "Shop" and game 2 give "Shop_TRUTM".
  if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent(panel + "_" + kShort[game] + "UTM");
}

void UTM_Manager::Describe(engine::TypeInfo<UTM_Manager>& t) {
  t.inherit<engine::Behaviour>()
      .field("subject", &UTM_Manager::subject)
      .field("shareMessage", &UTM_Manager::shareMessage)
      .field("container", &UTM_Manager::container)
      .field("allUTM", &UTM_Manager::allUTM)
      .method("Share", &UTM_Manager::Share)
      .method("RateUs", &UTM_Manager::RateUs)
      .method("More", &UTM_Manager::More)
      .method("SkyRaidersUTM", &UTM_Manager::SkyRaidersUTM)
      .method("TankRushUTM", &UTM_Manager::TankRushUTM)
      .method("ZombieFarmUTM", &UTM_Manager::ZombieFarmUTM)
      .method("DesertConvoyUTM", &UTM_Manager::DesertConvoyUTM)
      .method("HarborSiegeUTM", &UTM_Manager::HarborSiegeUTM)
      .method("NightPatrolUTM", &UTM_Manager::NightPatrolUTM)
      .method("IceFortressUTM", &UTM_Manager::IceFortressUTM)
      .method("JungleStrikeUTM", &UTM_Manager::JungleStrikeUTM)
      .method("RoofRunnerUTM", &UTM_Manager::RoofRunnerUTM)
      .method("MetroDefenseUTM", &UTM_Manager::MetroDefenseUTM)
      .method("CanyonRallyUTM", &UTM_Manager::CanyonRallyUTM);
}

LS_RECORD(UTM_Data);
LS_COMPONENT(UTM_Manager);
