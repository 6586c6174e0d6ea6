#pragma once
// Textures: RGBA8 pixels decoded from PNG (or JPEG/TGA) content files, uploaded by the renderer on use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class Texture {
 public:
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA8, first row at the top
  bool repeat = true;           // wrap mode: repeat, else clamp
  bool filter = true;           // bilinear with mipmaps, else nearest
  bool placeholder = false;     // stands in for an image file that is missing or broken

  // Bumped on every change of the pixels so the GPU copy is refreshed.
  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

  // A solid colour texture (placeholders, tests).
  static std::shared_ptr<Texture> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
  // The magenta and black checkerboard drawn in place of a missing or broken image: nobody takes it
  // for real art.
  static std::shared_ptr<Texture> Placeholder();
  // Decodes an image file; throws ContentError naming the file and what went wrong.
  static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file);

 private:
  uint64_t version_ = 1;
};

// An image reference that cannot be loaded logs one error naming the reference and the file, and
// gives a placeholder texture, so the scene still loads and the fault is plain to see.
template <>
struct AssetLoader<Texture> {
  static std::shared_ptr<Texture> Load(const std::filesystem::path& file, const std::string& ref);
};

// Writes RGBA8 pixels (first row at the top) as PNG; false (and a logged error) on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
