#pragma once
// The full-screen ad of the local ad network in a window: while AdNetwork::Showing() reports a
// rewarded video or an interstitial, a top-most UI canvas covers the game with the ad's title, its
// countdown and a close button. Closing a rewarded video early skips it (no reward); closing an
// interstitial ends it. The canvas eats every click, so nothing reaches the game underneath.
// Visible banners and medium rectangles get a labelled "AD" box where the network would put them
// (banner: a strip at the top or bottom edge; medium rectangle: a 300 x 250 box, doubled for the
// 1080-line canvas); those boxes let clicks through to the game.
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
  // Where a banner or medium rectangle box sits: anchor (0..1 on both axes) and size in canvas units.
  // Positions follow the network's screen positions: 0 top centre, 1 bottom centre, 2 top left,
  // 3 top right, 4 bottom left, 5 bottom right, 6 centre (anything else: bottom centre).
  struct ViewPlace {
    float anchorX = 0.5f, anchorY = 0.f;
    float width = 0, height = 0;
  };
  static ViewPlace PlaceOf(AdFormat format, int position);
  // The banner boxes' root while one shows (tests), else null.
  GameObject* viewsRoot() const { return views_.get(); }

  // The overlay's root object while an ad shows (tests), else null.
  GameObject* root() const { return root_.get(); }
  // What the close button does (also the console's and tests' way in); false when nothing shows.
  static bool Close();

  static constexpr int kSortingOrder = 30000;  // above every game canvas

 private:
  void build();
  void tearDown();
  void drawViews();
  Ref<GameObject> root_;
  Ref<GameObject> views_;
  std::string viewsKey_;  // what the boxes show now, to rebuild only on a change
  Ref<Text> title_, countdown_, closeLabel_;
};

}  // namespace engine
