/*
 * Stores a material's properties by shader name and moves them to and from JSON. The main texture
 * and main colour live in fields of their own, and the getters and setters send their usual names
 * there, while other names go to maps. FromJson fills a material through the same setters, for
 * asset files by way of AssetLoader and for inline objects by way of the Codec. In the other
 * direction the Codec writes an asset as its reference and an inline material in full.
 */
#include "engine/render/material.h"

#include "engine/core/component.h"

namespace engine {

namespace {
// These names, and an empty one, all mean the mainTexture fields. Setters and getters must use the
// same test, or a value would be stored where the getter does not look.
bool isMain(const std::string& p) { return p == "_MainTex" || p == "_BaseMap" || p.empty(); }
bool isMainColor(const std::string& p) { return p == "_Color" || p == "_BaseColor"; }

Color readColor(const json& j) {
  Color c;
  Codec<Color>::fromJson(c, j, nullptr);
  return c;
}
Vector2 readVec2(const json& j) {
  Vector2 v;
  Codec<Vector2>::fromJson(v, j, nullptr);
  return v;
}
}  // namespace

// Looks up with find, so asking for a missing property does not create it.
float Material::GetFloat(const std::string& prop, float def) const {
  auto it = floats.find(prop);
  return it == floats.end() ? def : it->second;
}

// Setting "_Color" or "_BaseColor" changes `color`, and through its alpha may also change what
// transparent() returns.
void Material::SetColor(const std::string& prop, const Color& c) {
  if (isMainColor(prop)) color = c;
  else colors[prop] = c;
}

// A missing colour reads as black with zero alpha, the same as one stored with that value;
// HasProperty tells them apart.
Color Material::GetColor(const std::string& prop) const { return GetColor(prop, Color{0, 0, 0, 0}); }

// `def` is not used for the main colour, which always has a value.
Color Material::GetColor(const std::string& prop, const Color& def) const {
  if (isMainColor(prop)) return color;
  auto it = colors.find(prop);
  return it == colors.end() ? def : it->second;
}

// A null texture under another name still leaves its key in the map: HasProperty keeps saying yes,
// while ToJson leaves it out.
void Material::SetTexture(const std::string& prop, std::shared_ptr<Texture> t) {
  if (isMain(prop)) mainTexture = std::move(t);
  else textures[prop] = std::move(t);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& prop) const {
  if (isMain(prop)) return mainTexture;
  auto it = textures.find(prop);
  return it == textures.end() ? nullptr : it->second;
}

void Material::SetTextureOffset(const std::string& prop, const Vector2& v) {
  if (isMain(prop)) mainTextureOffset = v;
  else textureOffsets[prop] = v;
}

// Defaults to no shift, as the scale getter defaults to 1, so a texture with neither set is mapped
// unchanged.
Vector2 Material::GetTextureOffset(const std::string& prop) const {
  if (isMain(prop)) return mainTextureOffset;
  auto it = textureOffsets.find(prop);
  return it == textureOffsets.end() ? Vector2{0, 0} : it->second;
}

void Material::SetTextureScale(const std::string& prop, const Vector2& v) {
  if (isMain(prop)) mainTextureScale = v;
  else textureScales[prop] = v;
}

Vector2 Material::GetTextureScale(const std::string& prop) const {
  if (isMain(prop)) return mainTextureScale;
  auto it = textureScales.find(prop);
  return it == textureScales.end() ? Vector2{1, 1} : it->second;
}

// The main names are always present. An offset or scale alone does not make a property count as
// present.
bool Material::HasProperty(const std::string& prop) const {
  return isMain(prop) || isMainColor(prop) || floats.count(prop) || colors.count(prop) || textures.count(prop);
}

// Either the shader's name (case matters) or the main colour's alpha decides. An alpha of 254/255,
// about 0.996, already counts as transparent; the small margin absorbs rounding near 1.
bool Material::transparent() const {
  if (shader.find("Transparent") != std::string::npos || shader.find("Fade") != std::string::npos ||
      shader.find("Particle") != std::string::npos)
    return true;
  return color.a < 0.999f;
}

// Keys not in `j` keep their present values. An error part way leaves the earlier keys applied,
// which is why the callers below read into a new material and drop it on failure.
void Material::FromJson(const json& j) {
  if (!j.is_object()) ThrowExpected("a material object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // Each level puts its key in front of the message on the way out, so a bad "_Exposure" among
    // the floats is reported under "/floats/_Exposure".
    try {
      if (k == "name") Codec<std::string>::fromJson(name, v, nullptr);
      else if (k == "shader") Codec<std::string>::fromJson(shader, v, nullptr);
      else if (k == "color") color = readColor(v);
      else if (k == "texture" || k == "mainTexture") {
        // Null clears the main texture; in the "textures" object below it is an error.
        if (v.is_null()) mainTexture.reset();
        else if (!v.is_string()) ThrowExpected("an image reference \"asset:...\"", v);
        else mainTexture = Assets::Get<Texture>(v.get<std::string>());
      } else if (k == "mainTextureOffset") mainTextureOffset = readVec2(v);
      else if (k == "mainTextureScale") mainTextureScale = readVec2(v);
      else if (k == "textures") {
        // Other named textures ("_BumpMap": the normal map).
        if (!v.is_object()) ThrowExpected("an object of named image references", v);
        for (auto p = v.begin(); p != v.end(); ++p) {
          if (!p.value().is_string()) {
            try {
              // Thrown and caught on the spot, just to put the texture's name before the message.
              ThrowExpected("an image reference \"asset:...\"", p.value());
            } catch (const ContentError& e) {
              throw ContentError("/" + p.key() + e.what());
            }
          }
          SetTexture(p.key(), Assets::Get<Texture>(p.value().get<std::string>()));
        }
      } else if (k == "floats" || k == "colors" || k == "textureOffsets") {
        if (!v.is_object()) ThrowExpected("an object of named values", v);
        for (auto p = v.begin(); p != v.end(); ++p) {
          try {
            if (k == "floats") {
              if (!p.value().is_number()) ThrowExpected("a number", p.value());
              floats[p.key()] = p.value().get<float>();
            } else if (k == "colors") {
              // Goes through SetColor, so "_BaseColor" here sets the same field as the "color"
              // key; whichever is visited later wins.
              SetColor(p.key(), readColor(p.value()));
            } else {
              SetTextureOffset(p.key(), readVec2(p.value()));
            }
          } catch (const ContentError& e) {
            throw ContentError("/" + p.key() + e.what());
          }
        }
      } else {
        // Starts with a colon because the catch below puts "/" and the key before it.
        throw ContentError(": unknown material key \"" + k +
                           "\" (expected name, shader, color, texture, textures, mainTextureOffset, mainTextureScale, "
                           "floats, colors, textureOffsets)");
      }
    } catch (const ContentError& e) {
      throw ContentError("/" + k + e.what());
    }
  }
}

json Material::ToJson() const {
  json j = json::object();
  if (!name.empty()) j["name"] = name;
  j["shader"] = shader;
  j["color"] = Codec<Color>::toJson(color);
  // Written as "texture"; FromJson takes that and "mainTexture" alike.
  if (mainTexture) j["texture"] = AssetRefOf(mainTexture.get());
  j["mainTextureOffset"] = Codec<Vector2>::toJson(mainTextureOffset);
  j["mainTextureScale"] = Codec<Vector2>::toJson(mainTextureScale);
  if (!floats.empty()) {
    json f = json::object();
    for (auto& [k, v] : floats) f[k] = v;
    j["floats"] = f;
  }
  if (!colors.empty()) {
    json c = json::object();
    for (auto& [k, v] : colors) c[k] = Codec<Color>::toJson(v);
    j["colors"] = c;
  }
  if (!textures.empty()) {
    json t = json::object();
    // Null entries are skipped because FromJson accepts only strings in this object.
    for (auto& [k, v] : textures)
      if (v) t[k] = AssetRefOf(v.get());
    j["textures"] = t;
  }
  if (!textureOffsets.empty()) {
    json o = json::object();
    for (auto& [k, v] : textureOffsets) o[k] = Codec<Vector2>::toJson(v);
    j["textureOffsets"] = o;
  }
  return j;
}

void Material::Describe(TypeInfo<Material>& t) {
  t.field("name", &Material::name)
      .field("shader", &Material::shader)
      .field("color", &Material::color)
      .field("mainTexture", &Material::mainTexture)
      .field("mainTextureOffset", &Material::mainTextureOffset)
      .field("mainTextureScale", &Material::mainTextureScale);
}

std::shared_ptr<Material> AssetLoader<Material>::Load(const std::filesystem::path& file, const std::string& ref) {
  const json& j = Assets::Json(ref);
  auto m = std::make_shared<Material>();
  // The file's stem is the default name; set before FromJson so that a "name" in the file replaces
  // it.
  m->name = file.stem().string();
  try {
    m->FromJson(j);
  } catch (const ContentError& e) {
    throw ContentError(file.string() + ": " + e.what());
  }
  return m;
}

// Writing the reference keeps the link to the asset; AssetRefOf gives an empty string for a
// material that did not come from one.
json Codec<std::shared_ptr<Material>>::toJson(const std::shared_ptr<Material>& p) {
  if (!p) return nullptr;
  std::string ref = AssetRefOf(p.get());
  if (!ref.empty()) return ref;
  return p->ToJson();
}

void Codec<std::shared_ptr<Material>>::fromJson(std::shared_ptr<Material>& p, const json& j, LoadContext*) {
  if (j.is_null()) {
    p.reset();
  } else if (j.is_string()) {
    p = Assets::Get<Material>(j.get<std::string>());
  } else if (j.is_object()) {
    // Each inline object makes a separate material, even if two are identical. `p` is replaced
    // only after the parse succeeds, so an error leaves the old one in place.
    auto m = std::make_shared<Material>();
    m->FromJson(j);
    p = std::move(m);
  } else {
    ThrowExpected("a material reference \"asset:...\" or a material object", j);
  }
}

// An inline material has no reference to show, so its shader name in brackets stands for it.
std::string Codec<std::shared_ptr<Material>>::print(const std::shared_ptr<Material>& p) {
  if (!p) return "null";
  std::string ref = AssetRefOf(p.get());
  return QuoteString(ref.empty() ? "(" + p->shader + ")" : ref);
}

// Steps into the material itself, not a copy, so a change made through the cursor reaches every
// holder of this pointer. A null pointer has no children.
bool Codec<std::shared_ptr<Material>>::child(std::shared_ptr<Material>& p, std::string_view seg, Cursor& out) {
  if (!p) return false;
  return Codec<Material>::child(*p, seg, out);
}

}  // namespace engine

using engine::Material;
LS_RECORD(Material);
