#pragma once
// Materials: a shader name, a colour, a main texture with offset and scale, and named float, colour
// and texture-offset properties. A material file is a data asset shared by every renderer that names
// it; Renderer-style components hand out a private copy on `material()` (see mesh_renderer.h).
//
// File form: {"shader": "Standard", "color": [r, g, b, a], "texture": "asset:textures/x.png",
//             "mainTextureOffset": [u, v], "mainTextureScale": [u, v],
//             "floats": {"_Rotation": 0}, "colors": {"_Tint": [r, g, b, a]}}
#include <map>
#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
 public:
  std::string name;
  std::string shader = "Standard";  // "Standard" (lit), "Unlit", "Skybox"; "Transparent"/"Fade" blend
  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureOffset{0, 0};
  Vector2 mainTextureScale{1, 1};
  std::map<std::string, float> floats;
  std::map<std::string, Color> colors;
  std::map<std::string, Vector2> textureOffsets;  // other than "_MainTex"
  std::map<std::string, Vector2> textureScales;
  std::map<std::string, std::shared_ptr<Texture>> textures;

  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  // "_Color" is the main colour; "_MainTex" the main texture. Unknown names read the default.
  void SetFloat(const std::string& prop, float v) { floats[prop] = v; }
  float GetFloat(const std::string& prop, float def = 0) const;
  void SetColor(const std::string& prop, const Color& c);
  Color GetColor(const std::string& prop) const;
  Color GetColor(const std::string& prop, const Color& def) const;
  void SetTexture(const std::string& prop, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(const std::string& prop) const;
  void SetTextureOffset(const std::string& prop, const Vector2& v);
  Vector2 GetTextureOffset(const std::string& prop) const;
  void SetTextureScale(const std::string& prop, const Vector2& v);
  Vector2 GetTextureScale(const std::string& prop) const;
  bool HasProperty(const std::string& prop) const;

  // Blended (drawn after the opaque objects, back to front).
  bool transparent() const;

  // Reads the file form above; throws ContentError with the JSON pointer of a bad value.
  void FromJson(const json& j);
  json ToJson() const;

  static void Describe(TypeInfo<Material>& t);
};

template <>
struct AssetLoader<Material> {
  static std::shared_ptr<Material> Load(const std::filesystem::path& file, const std::string& ref);
};

// A material field in a scene file is an asset reference ("asset:materials/x.json") or an inline object.
template <>
struct Codec<std::shared_ptr<Material>> {
  static constexpr FieldKind kind = FieldKind::Asset;
  static json toJson(const std::shared_ptr<Material>& p);
  static void fromJson(std::shared_ptr<Material>& p, const json& j, LoadContext*);
  static std::string print(const std::shared_ptr<Material>& p);
  static bool child(std::shared_ptr<Material>& p, std::string_view seg, Cursor& out);
};

}  // namespace engine
