#pragma once
// The full-screen ad of the local ad network in a window: while AdNetwork::Showing() reports a
// rewarded video or an interstitial, a top-most UI canvas covers the game with the ad's title, its
// countdown and a close button. Closing a rewarded video early skips it (no reward); closing an
// interstitial ends it. The canvas eats every click, so nothing reaches the game underneath.
// Installed by the windowed runner only: headless runs and golden scripts never see the objects.
#include <optional>
#include <string>

#include "engine/ads/ad_network.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

class GameObject;
class Text;
class Button;

class AdOverlay : public Service {
 public:
  // After the UI (-900) and the ad clock (-100) so the countdown shown is this frame's.
  int order() const override { return 40; }
  void lateFrame(float dt) override;

  // What the overlay shows for an ad on screen.
  static std::string TitleText(const ShowingAd& ad);
  static std::string CountdownText(const ShowingAd& ad);  // whole seconds, rounded up
  static std::string CloseText(const ShowingAd& ad);

  // The overlay's root object while an ad shows (tests), else null.
  GameObject* root() const { return root_.get(); }
  // What the close button does (also the console's and tests' way in); false when nothing shows.
  static bool Close();

  static constexpr int kSortingOrder = 30000;  // above every game canvas

 private:
  void build();
  void tearDown();
  Ref<GameObject> root_;
  Ref<Text> title_, countdown_, closeLabel_;
};

}  // namespace engine
