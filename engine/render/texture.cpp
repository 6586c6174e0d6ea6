/*
 * Builds RGBA8 textures on the CPU, from a flat colour, a checker pattern or a decoded image file,
 * and writes such pixels back out as PNG. Decoding throws ContentError on failure; the asset
 * loader catches it, logs it and hands back the checker instead, so a bad image does not stop a
 * load. The two IMPLEMENTATION macros make this the source that holds the stb function bodies, so
 * no other source may define them.
 */
#include "engine/render/texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/util/debug.h"

namespace engine {

std::shared_ptr<Texture> Texture::Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  // Widened to size_t before multiplying, so a large image does not overflow int.
  t->pixels.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < t->pixels.size(); i += 4) {
    t->pixels[i] = r;
    t->pixels[i + 1] = g;
    t->pixels[i + 2] = b;
    t->pixels[i + 3] = a;
  }
  return t;
}

std::shared_ptr<Texture> Texture::Placeholder() {
  constexpr int kSize = 8;
  auto t = std::make_shared<Texture>();
  t->name = "placeholder";
  t->width = t->height = kSize;
  t->filter = false;
  t->placeholder = true;
  t->pixels.resize(size_t(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &t->pixels[size_t((y * kSize + x) * 4)];
      // Cells are 2 pixels wide: x 0-1 in the top row is magenta, x 2-3 black.
      bool on = ((x / 2) + (y / 2)) % 2 == 0;
      p[0] = on ? 255 : 0;
      p[1] = 0;
      p[2] = on ? 255 : 0;
      p[3] = 255;
    }
  return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces four channels whatever the file holds; n receives the file's own count and
  // is not used.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw ContentError(file.string() + ": cannot read the image (" + (why ? why : "unknown error") + ")");
  }
  auto t = std::make_shared<Texture>();
  t->name = file.stem().string();
  t->width = w;
  t->height = h;
  t->pixels.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return t;
}

std::shared_ptr<Texture> AssetLoader<Texture>::Load(const std::filesystem::path& file, const std::string& ref) {
  try {
    if (!std::filesystem::exists(file)) throw ContentError(file.string() + ": no such image file");
    return Texture::LoadFile(file);
  } catch (const ContentError& e) {
    Debug::LogError("texture " + ref + ": " + e.what() + "; drawing a placeholder");
    auto t = Texture::Placeholder();
    t->name = file.stem().string();
    return t;
  }
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    Debug::LogError("screenshot " + file.string() + ": no image to write");
    return false;
  }
  if (file.has_parent_path()) {
    std::error_code ec;
    // An error here is dropped, because the write below then fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    Debug::LogError("cannot write " + file.string());
    return false;
  }
  return true;
}

}  // namespace engine
