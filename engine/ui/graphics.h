#pragma once
// Drawable UI widgets. Nothing here draws: the renderer reads these fields each frame.
#include <string>
#include <vector>

#include "engine/ui/canvas.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  // The alpha of the widget's renderer, what CrossFadeAlpha animates (separate from color.a).
  float canvasAlpha() const { return canvasAlpha_; }
  void SetCanvasAlpha(float a) { canvasAlpha_ = a; fading_ = false; }
  // Fades the renderer alpha to `alpha` over `duration` seconds (0: at once); real time when
  // ignoreTimeScale, else game time.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool fading() const { return fading_; }
  // Colour to draw with: color, times the renderer alpha and every enclosing CanvasGroup's alpha.
  Color drawColor() const;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

  // Advanced by the UI service.
  void advanceFade(float scaledDt, float unscaledDt);

  void OnDisable() override;
  static void Describe(TypeInfo<Graphic>& t);

 private:
  float canvasAlpha_ = 1;
  bool fading_ = false;
  float fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
  bool fadeRealtime_ = true;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  float lineSpacing = 1;
  bool wrap = true;

  Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
  // Horizontal and vertical alignment as fractions (0 left/bottom, 0.5 centre, 1 right/top).
  Vector2 alignmentFractions() const;
  static void Describe(TypeInfo<Text>& t);
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  std::string sprite;  // texture reference; empty draws a plain colour rectangle
  Type type = Type::Simple;
  float fillAmount = 1;  // 0..1; read through fill()
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fill() const { return fillAmount < 0 ? 0.f : fillAmount > 1 ? 1.f : fillAmount; }
  static void Describe(TypeInfo<Image>& t);
};

// A filled convex polygon drawn in its rectangle: points in units of the rectangle (0..1, from its
// bottom-left corner), turned by `rotation` degrees counter-clockwise about the rectangle's centre
// (arrows and markers that point somewhere).
class UIPolygon : public Graphic {
 public:
  std::vector<Vector2> points;
  float rotation = 0;
  // The points in canvas space (origin bottom-left, y up), after the turn.
  std::vector<Vector2> canvasPoints() const;
  static void Describe(TypeInfo<UIPolygon>& t);
};

class RawImage : public Graphic {
 public:
  std::string texture;
  Vector4 uvRect{0, 0, 1, 1};  // x, y, width, height
  static void Describe(TypeInfo<RawImage>& t);
};

}  // namespace engine
