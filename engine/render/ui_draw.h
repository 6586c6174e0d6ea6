#pragma once
// 2D drawing for the UI pass: Dear ImGui's draw lists with the game's fonts (DejaVu Sans, regular and
// bold). Valid only inside the renderer's overlay pass (Renderer::SetOverlay), when a window exists.
#include <string>

#include "engine/core/math.h"

struct ImDrawList;
struct ImFont;

namespace engine::ui_draw {

// The draw list of the overlay pass (drawn over every camera).
ImDrawList* DrawList();
// Fonts are rasterised at this pixel height and scaled per text.
constexpr float kFontBaseSize = 48.f;
ImFont* Font(bool bold = false);

unsigned int ToImColor(const Color& c, float alphaFactor = 1.f);

// Alignment inside a rectangle: 0 left/top, 0.5 centre, 1 right/bottom.
// Draws `text` (UTF-8, '\n' breaks lines) at `size` pixels, wrapping at the rectangle's width when `wrap`.
void Text(const std::string& text, float x, float y, float w, float h, float size, const Color& color,
          float alignX, float alignY, bool bold = false, bool wrap = true);
// Size in pixels of `text` at `size`, wrapped at `wrapWidth` (<= 0: no wrapping).
Vector2 MeasureText(const std::string& text, float size, bool bold = false, float wrapWidth = 0);

void FilledRect(float x, float y, float w, float h, const Color& color);

}  // namespace engine::ui_draw
