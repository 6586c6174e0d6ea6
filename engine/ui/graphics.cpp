/*
 * Holds the state that drawable widgets expose for drawing, and the few values derived from it. A
 * fade started by CrossFadeAlpha is handed to the UI service, which advances it through
 * advanceFade; the resulting renderer alpha stays apart from the widget's own color until
 * drawColor multiplies them with the enclosing groups. Text alignment and polygon points are
 * likewise worked out on request from the plain fields.
 */
#include "engine/ui/graphics.h"

#include <cmath>

#include <algorithm>

#include "engine/ui/ui_service.h"

namespace engine {

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // This branch also keeps a zero duration out of the division in advanceFade. SetCanvasAlpha
  // clears the fading flag, so an instant change cancels a fade in progress.
  if (duration <= 0) {
    SetCanvasAlpha(alpha);
    return;
  }
  // Starts from the alpha shown now, so a fade that replaces a running one does not jump:
  // interrupted at 0.4, it goes on from 0.4.
  fadeFrom_ = canvasAlpha_;
  fadeTo_ = alpha;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeRealtime_ = ignoreTimeScale;
  fading_ = true;
  World::current().service<UIService>().addFade(this);
}

void Graphic::advanceFade(float scaledDt, float unscaledDt) {
  // A fade may have been ended by SetCanvasAlpha or OnDisable since it was handed to the service;
  // the flag makes such a late call harmless.
  if (!fading_) return;
  fadeElapsed_ += fadeRealtime_ ? unscaledDt : scaledDt;
  // Capped at 1 so that a long frame cannot overshoot the target. Fading from 1 to 0 over 0.5
  // seconds, 0.125 seconds in gives t 0.25 and alpha 0.75.
  float t = std::min(1.f, fadeElapsed_ / fadeDuration_);
  canvasAlpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
  if (t >= 1) fading_ = false;
}

void Graphic::OnDisable() {
  // A fade does not run while switched off; the editor's engine finishes it at once on re-enable too.
  if (fading_) SetCanvasAlpha(fadeTo_);
}

Color Graphic::drawColor() const {
  Color c = color;
  // Only the alpha is scaled: a color alpha of 0.8, a renderer alpha of 0.5 and a group at 0.5
  // draw at 0.2.
  c.a *= canvasAlpha_ * CanvasGroup::AlphaOf(gameObject());
  return c;
}

void Graphic::Describe(TypeInfo<Graphic>& t) {
  t.inherit<Component>().field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

Vector2 Text::alignmentFractions() const {
  // Relies on the order of TextAnchor: rows of three from the top, each left to right. MiddleRight
  // is 5, so 5 % 3 = 2 gives h 1 and 5 / 3 = 1 gives v 0.5. Reordering the enumerators would break
  // this.
  int a = int(alignment);
  float h = (a % 3) * 0.5f;
  float v = 1.f - (a / 3) * 0.5f;
  return {h, v};
}

void Text::Describe(TypeInfo<Text>& t) {
  t.inherit<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize).range(1, 500)
      .field("alignment", &Text::alignment)
      .field("fontStyle", &Text::fontStyle)
      .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .field("resizeTextMinSize", &Text::resizeTextMinSize).range(1, 500)
      .field("resizeTextMaxSize", &Text::resizeTextMaxSize).range(1, 500)
      .field("lineSpacing", &Text::lineSpacing).range(0, 100)
      .field("wrap", &Text::wrap);
}

std::vector<Vector2> UIPolygon::canvasPoints() const {
  std::vector<Vector2> out;
  RectTransform* rt = rectTransform();
  if (!rt) return out;
  Rect r = rt->GetWorldRect();
  Vector2 c = r.center();
  float a = glm::radians(rotation), cs = std::cos(a), sn = std::sin(a);
  for (const Vector2& p : points) {
    // Points are scaled to the rectangle before they are turned, so a non-square rectangle does
    // not skew the rotated shape. In a 100x50 rectangle centred on (200, 100), the point (1, 0.5)
    // is 50 to the right of the centre; a rotation of 90 puts it at (200, 150).
    Vector2 local((p.x - 0.5f) * r.width, (p.y - 0.5f) * r.height);
    out.emplace_back(c.x + local.x * cs - local.y * sn, c.y + local.x * sn + local.y * cs);
  }
  return out;
}

void UIPolygon::Describe(TypeInfo<UIPolygon>& t) {
  t.inherit<Graphic>().field("points", &UIPolygon::points).field("rotation", &UIPolygon::rotation);
}

void Image::Describe(TypeInfo<Image>& t) {
  t.inherit<Graphic>()
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      .field("fillAmount", &Image::fillAmount).range(0, 1)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin).range(0, 3)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect);
}

void RawImage::Describe(TypeInfo<RawImage>& t) {
  t.inherit<Graphic>().field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

}  // namespace engine

using namespace engine;
// Each name is tied to its enumerator explicitly, so the pairs do not depend on the order of the
// enum, unlike alignmentFractions.
static const bool g_graphicEnums =
    (RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                               {"UpperCenter", TextAnchor::UpperCenter},
                               {"UpperRight", TextAnchor::UpperRight},
                               {"MiddleLeft", TextAnchor::MiddleLeft},
                               {"MiddleCenter", TextAnchor::MiddleCenter},
                               {"MiddleRight", TextAnchor::MiddleRight},
                               {"LowerLeft", TextAnchor::LowerLeft},
                               {"LowerCenter", TextAnchor::LowerCenter},
                               {"LowerRight", TextAnchor::LowerRight}}),
     RegisterEnum<FontStyle>({{"Normal", FontStyle::Normal},
                              {"Bold", FontStyle::Bold},
                              {"Italic", FontStyle::Italic},
                              {"BoldAndItalic", FontStyle::BoldAndItalic}}),
     RegisterEnum<Image::Type>({{"Simple", Image::Type::Simple},
                                {"Sliced", Image::Type::Sliced},
                                {"Tiled", Image::Type::Tiled},
                                {"Filled", Image::Type::Filled}}),
     RegisterEnum<Image::FillMethod>({{"Horizontal", Image::FillMethod::Horizontal},
                                      {"Vertical", Image::FillMethod::Vertical},
                                      {"Radial90", Image::FillMethod::Radial90},
                                      {"Radial180", Image::FillMethod::Radial180},
                                      {"Radial360", Image::FillMethod::Radial360}}),
     true);
LS_COMPONENT(Graphic);
LS_COMPONENT(Text);
LS_COMPONENT(Image);
LS_COMPONENT(RawImage);
LS_COMPONENT(UIPolygon);
