/*
 * Polls the ad network in lateFrame and mirrors the answer in a small UI tree. The first frame
 * with a full-screen ad builds the tree, further ones only refresh its three texts, and a frame
 * without one tears it down. root_ decides whether a build is due, and the label references are
 * set and cleared along with it. The close button never touches the tree: it ends the ad in the
 * network, and lateFrame reacts once no full-screen ad is reported.
 */
#include "engine/platform/ad_overlay.h"

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

namespace engine {

namespace {

RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

Text* Label(GameObject* go, int size, const Color& c, bool bold) {
  auto* t = go->AddComponent<Text>();
  t->fontSize = size;
  t->color = c;
  t->alignment = TextAnchor::MiddleCenter;
  t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  // Text lets clicks through, so a press on the close button's caption reaches the button's image.
  t->raycastTarget = false;
  t->wrap = false;
  return t;
}

}  // namespace

std::string AdOverlay::TitleText(const ShowingAd& ad) {
  return ad.format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement";
}

// With 4.2 seconds left the label says 5. The small subtraction absorbs rounding noise, so
// 3.0000000001 still reads 3 and not 4.
std::string AdOverlay::CountdownText(const ShowingAd& ad) {
  // Rounded up, so the label reads 1 until the very end and never shows a negative number.
  const double left = ad.secondsLeft > 0 ? std::ceil(ad.secondsLeft - 1e-9) : 0.0;
  // The cast to an integer keeps to_string from printing decimals.
  const std::string n = std::to_string(static_cast<long long>(left));
  return ad.format == AdFormat::Rewarded ? "Reward in " + n + " s" : "Closes in " + n + " s";
}

std::string AdOverlay::CloseText(const ShowingAd& ad) {
  return ad.format == AdFormat::Rewarded ? "Close (no reward)" : "Close";
}

// The ad is looked up again at the time of the click, since it may have ended by itself. Formats
// other than rewarded go down the interstitial path.
bool AdOverlay::Close() {
  auto ad = AdNetwork::Showing();
  if (!ad) return false;
  return ad->format == AdFormat::Rewarded ? AdNetwork::SkipRewarded() : AdNetwork::CloseInterstitial();
}

void AdOverlay::lateFrame(float) {
  auto ad = AdNetwork::Showing();
  // Other ad formats count as no ad here, so they never cover the game.
  const bool fullScreen = ad && (ad->format == AdFormat::Rewarded || ad->format == AdFormat::Interstitial);
  if (!fullScreen) {
    // Runs on every frame without a full-screen ad, which is fine because tearDown does nothing
    // but clear references when no root exists.
    tearDown();
    return;
  }
  if (!root_) build();
  if (title_) title_->text = TitleText(*ad);
  if (countdown_) countdown_->text = CountdownText(*ad);
  if (closeLabel_) closeLabel_->text = CloseText(*ad);
}

void AdOverlay::build() {
  World& w = World::current();
  GameObject* root = w.CreateGameObject("AdOverlay");
  w.DontDestroyOnLoad(root);  // an ad may be up while the game changes scene
  Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;

  // The backdrop is a raycast target: clicks anywhere land on the ad, never on the game.
  GameObject* back = w.CreateGameObject("Backdrop", &root->transform());
  Place(back, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  back->AddComponent<Image>()->color = {0.04f, 0.05f, 0.08f, 0.96f};

  GameObject* title = w.CreateGameObject("Title", &root->transform());
  Place(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {1400, 140});
  title_ = Label(title, 96, {1, 1, 1, 1}, true);

  GameObject* count = w.CreateGameObject("Countdown", &root->transform());
  Place(count, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {1200, 100});
  countdown_ = Label(count, 64, {1, 0.82f, 0.25f, 1}, false);

  GameObject* close = w.CreateGameObject("Close", &root->transform());
  Place(close, {1, 1}, {1, 1}, {-230, -80}, {400, 110});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->color = {0.85f, 0.18f, 0.16f, 1};
  auto* button = close->AddComponent<Button>();
  button->targetGraphic = closeImage;
  // The listener captures nothing and calls a static method, so it does not depend on this
  // service's lifetime.
  button->onClick.AddListener([] { AdOverlay::Close(); });
  GameObject* closeText = w.CreateGameObject("Label", &close->transform());
  Place(closeText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  closeLabel_ = Label(closeText, 40, {1, 1, 1, 1}, true);

  root_ = root;
}

void AdOverlay::tearDown() {
  if (GameObject* r = root_.get()) Destroy(r);
  // Clearing the references at once lets the next ad build a fresh tree.
  root_ = nullptr;
  title_ = nullptr;
  countdown_ = nullptr;
  closeLabel_ = nullptr;
}

}  // namespace engine
