#pragma once
// 2D drawing for the UI pass: Dear ImGui's draw lists with the game's fonts (DejaVu Sans, regular and
// bold). Valid only inside the renderer's overlay pass (Renderer::SetOverlay), when a window exists.
#include <memory>
#include <string>

#include "engine/core/math.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class Texture;
}

namespace engine::ui_draw {

// The draw list of the overlay pass (drawn over every camera).
ImDrawList* DrawList();
// Fonts are rasterised at this pixel height and scaled per text.
constexpr float kFontBaseSize = 48.f;
ImFont* Font(bool bold = false);

unsigned int ToImColor(const Color& c, float alphaFactor = 1.f);

// Alignment inside a rectangle: 0 left/top, 0.5 centre, 1 right/bottom.
// Draws `text` (UTF-8, '\n' breaks lines) at `size` pixels, wrapping at the rectangle's width when `wrap`.
// Rectangles here are in ImGui's space: pixels from the top-left corner.
void Text(const std::string& text, float x, float y, float w, float h, float size, const Color& color,
          float alignX, float alignY, bool bold = false, bool wrap = true, float lineSpacing = 1);
// Size in pixels of `text` at `size`, wrapped at `wrapWidth` (<= 0: no wrapping), as Text lays it out.
Vector2 MeasureText(const std::string& text, float size, bool bold = false, float wrapWidth = 0, float lineSpacing = 1);

void FilledRect(float x, float y, float w, float h, const Color& color);

// GL texture of an image for ImGui draw calls (uploaded on first use; rows flipped, so the image's
// top is v = 1); the white texture for null.
void* TextureId(const std::shared_ptr<Texture>& t);

}  // namespace engine::ui_draw
