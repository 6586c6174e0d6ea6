/*
 * Polls the ad network once per late frame and makes the UI objects match what it reports. The
 * banner boxes are handled first and rebuilt only when their description changes; the full-screen
 * cover is built when an ad needs it, gets fresh texts each frame and is torn down when none does.
 * The close button does not touch the cover: it asks the network to end the ad, and a later frame
 * that finds nothing showing removes the objects.
 */
#include "engine/platform/ad_overlay.h"

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

namespace engine {

namespace {

// Equal anchors pin the rectangle to one point and size gives its extent. Anchors from 0 to 1 with
// zero size stretch it over the whole parent, as the roots and the backdrop do.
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
  // A label must not catch the click meant for the button or the game beneath it.
  t->raycastTarget = false;
  t->wrap = false;
  return t;
}

}  // namespace

std::string AdOverlay::TitleText(const ShowingAd& ad) {
  return ad.format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement";
}

// The small tolerance absorbs floating-point noise: 2.3 reads 3, but 3.0000000001 also reads 3 and
// not 4.
std::string AdOverlay::CountdownText(const ShowingAd& ad) {
  // Rounded up, so the label reads 1 until the very end and never shows a negative number.
  const double left = ad.secondsLeft > 0 ? std::ceil(ad.secondsLeft - 1e-9) : 0.0;
  // The cast to an integer keeps std::to_string from printing decimals.
  const std::string n = std::to_string(static_cast<long long>(left));
  return ad.format == AdFormat::Rewarded ? "Reward in " + n + " s" : "Closes in " + n + " s";
}

std::string AdOverlay::CloseText(const ShowingAd& ad) {
  return ad.format == AdFormat::Rewarded ? "Close (no reward)" : "Close";
}

// Returns the network's own answer, so the result can be false even while an ad is up if the
// network refuses to end it.
bool AdOverlay::Close() {
  auto ad = AdNetwork::Showing();
  if (!ad) return false;
  return ad->format == AdFormat::Rewarded ? AdNetwork::SkipRewarded() : AdNetwork::CloseInterstitial();
}

AdOverlay::ViewPlace AdOverlay::PlaceOf(AdFormat format, int position) {
  ViewPlace p;
  if (format == AdFormat::MRec) p.width = 600, p.height = 500;
  else p.width = 640, p.height = 100;
  // Y grows upwards, so 1 is the top edge. Position 1 has no case of its own and shares the
  // default with unknown values.
  switch (position) {
    case 0: p.anchorX = 0.5f, p.anchorY = 1.f; break;
    case 2: p.anchorX = 0.f, p.anchorY = 1.f; break;
    case 3: p.anchorX = 1.f, p.anchorY = 1.f; break;
    case 4: p.anchorX = 0.f, p.anchorY = 0.f; break;
    case 5: p.anchorX = 1.f, p.anchorY = 0.f; break;
    case 6: p.anchorX = 0.5f, p.anchorY = 0.5f; break;
    default: p.anchorX = 0.5f, p.anchorY = 0.f; break;
  }
  return p;
}

// The key joins format, unit and position of the visible views in order, so a change in any of
// them, or in their number, forces a rebuild.
void AdOverlay::drawViews() {
  const auto views = AdNetwork::VisibleViews();
  std::string key;
  for (const auto& v : views) key += std::string(AdFormatName(v.format)) + ":" + v.adUnitIdentifier + ":" + std::to_string(v.position) + ";";
  // A matching key is not enough when views are visible: if the root object has gone, the boxes
  // are built again.
  if (key == viewsKey_ && (views.empty() || views_)) return;
  viewsKey_ = key;
  if (GameObject* r = views_.get()) Destroy(r);
  views_ = nullptr;
  if (views.empty()) return;
  World& w = World::current();
  GameObject* root = w.CreateGameObject("AdViews");
  w.DontDestroyOnLoad(root);
  Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // One below the full-screen cover, so an interstitial or rewarded video hides the boxes.
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder - 1;
  for (const auto& v : views) {
    const ViewPlace p = PlaceOf(v.format, v.position);
    GameObject* box = w.CreateGameObject(std::string(AdFormatName(v.format)), &root->transform());
    auto* rt = Place(box, {p.anchorX, p.anchorY}, {p.anchorX, p.anchorY}, {0, 0}, {p.width, p.height});
    // Using the anchor as pivot keeps the box inside the canvas: at the top right, (1, 1), it
    // extends left and down from the corner.
    rt->pivot = {p.anchorX, p.anchorY};
    auto* img = box->AddComponent<Image>();
    img->color = {0.93f, 0.93f, 0.88f, 0.92f};
    img->raycastTarget = false;
    GameObject* label = w.CreateGameObject("Label", &box->transform());
    Place(label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Label(label, v.format == AdFormat::MRec ? 44 : 34, {0.2f, 0.2f, 0.2f, 1}, true)->text =
        v.format == AdFormat::MRec ? "AD (medium rectangle)" : "AD (banner)";
  }
  views_ = root;
}

// The time step is unused because the countdown comes from the network. Other formats reported as
// showing do not raise the cover.
void AdOverlay::lateFrame(float) {
  drawViews();
  auto ad = AdNetwork::Showing();
  const bool fullScreen = ad && (ad->format == AdFormat::Rewarded || ad->format == AdFormat::Interstitial);
  if (!fullScreen) {
    tearDown();
    return;
  }
  // Testing the reference also brings the cover back if its root was destroyed while the ad is
  // still up.
  if (!root_) build();
  if (title_) title_->text = TitleText(*ad);
  if (countdown_) countdown_->text = CountdownText(*ad);
  if (closeLabel_) closeLabel_->text = CloseText(*ad);
}

// Leaves the three texts empty; lateFrame fills them right after this returns.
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
  // overlay's lifetime.
  button->onClick.AddListener([] { AdOverlay::Close(); });
  GameObject* closeText = w.CreateGameObject("Label", &close->transform());
  Place(closeText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  closeLabel_ = Label(closeText, 40, {1, 1, 1, 1}, true);

  root_ = root;
}

// Also runs on frames with no full-screen ad, where the references are already null. Clearing
// root_ is what lets the next ad build a new cover.
void AdOverlay::tearDown() {
  if (GameObject* r = root_.get()) Destroy(r);
  root_ = nullptr;
  title_ = nullptr;
  countdown_ = nullptr;
  closeLabel_ = nullptr;
}

}  // namespace engine
