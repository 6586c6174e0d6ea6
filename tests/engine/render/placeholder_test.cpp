// A model or image file that is missing or broken: one error naming it, and a placeholder that shows.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/util/debug.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Placeholder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ls_placeholder_" + std::to_string(::getpid()));
    fs::create_directories(dir / "models");
    fs::create_directories(dir / "textures");
    // Valid JSON up to the open "meshes" array, then cut off, so the file exists but cannot be
    // parsed.
    std::ofstream(dir / "models" / "broken.gltf") << "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [";
    std::ofstream(dir / "textures" / "broken.png") << "not a png";
    old = Assets::ContentRoot();
    Assets::SetContentRoot(dir);
    Assets::ClearCache();
    // Drops lines logged before the test, which would otherwise count towards its single expected
    // error.
    Debug::TakeBuffered();
  }
  void TearDown() override {
    // The root goes back before the folder it pointed to is deleted.
    Assets::SetContentRoot(old);
    Assets::ClearCache();
    fs::remove_all(dir);
  }
  // The error lines logged since the last call.
  static std::vector<std::string> errors() {
    // Reading empties the buffer, so lines of other levels are lost too and each loop pass starts
    // from nothing.
    std::vector<std::string> out;
    for (const LogLine& l : Debug::TakeBuffered())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  static bool IsCheckerboard(const Texture& t) {
    // Eight bytes are two RGBA pixels, the fewest that can show both colours.
    if (!t.placeholder || t.pixels.size() < 8) return false;
    // Magenta and black squares: both appear, nothing else does.
    bool magenta = false, black = false;
    // Steps one pixel at a time; alpha is not checked.
    for (size_t i = 0; i < t.pixels.size(); i += 4) {
      const uint8_t* p = &t.pixels[i];
      if (p[0] == 255 && p[1] == 0 && p[2] == 255) magenta = true;
      else if (p[0] == 0 && p[1] == 0 && p[2] == 0) black = true;
      else return false;
    }
    return magenta && black;
  }

  fs::path dir, old;
};

TEST_F(Placeholder, MissingOrBrokenImagesInAMaterialLoadAsACheckerboardAndNameTheFile) {
  struct Case {
    const char* ref;
    const char* why;
  };
  for (Case c : {Case{"asset:textures/absent.png", "no such image file"}, Case{"asset:textures/broken.png", "cannot read"}}) {
    SCOPED_TRACE(c.ref);
    Material m;
    // One reference fills two slots, so a second load would show up as a different pointer or a
    // second error.
    m.FromJson(json{{"texture", c.ref}, {"textures", {{"_BumpMap", c.ref}}}});
    ASSERT_TRUE(m.mainTexture);
    EXPECT_TRUE(IsCheckerboard(*m.mainTexture));
    EXPECT_EQ(m.GetTexture("_BumpMap"), m.mainTexture) << "the same reference is loaded once";
    auto e = errors();
    // Stops here on a wrong count, since e[0] is read next.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0].find(c.ref), std::string::npos) << e[0];
    EXPECT_NE(e[0].find(c.why), std::string::npos) << e[0];
    EXPECT_NE(e[0].find("placeholder"), std::string::npos) << e[0];
  }
  // A real image is not a placeholder.
  EXPECT_FALSE(Texture::Solid(2, 2, 255, 0, 255)->placeholder);
}

TEST_F(Placeholder, MissingOrBrokenModelsDrawAsACheckerboardCubeAndNameTheFile) {
  World world;
  for (const char* ref : {"asset:models/absent.gltf", "asset:models/broken.gltf"}) {
    SCOPED_TRACE(ref);
    GameObject* go = world.CreateGameObject("Gun");
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = ref;
    // This material has no texture of its own, so the checkerboard found below must come from the
    // failed mesh.
    mr->sharedMaterial = std::make_shared<Material>();
    auto mesh = mr->sharedMesh();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->placeholder);
    EXPECT_EQ(mesh->indices.size(), Mesh::Primitive("cube")->indices.size());
    ASSERT_TRUE(mr->drawMaterial() && mr->drawMaterial()->mainTexture);
    EXPECT_TRUE(IsCheckerboard(*mr->drawMaterial()->mainTexture));
    EXPECT_TRUE(mr->sharedMesh() == mesh) << "no second attempt every frame";
    auto e = errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0].find("Gun"), std::string::npos) << e[0];
    // Skips the six characters of "asset:", so "asset:models/absent.gltf" is searched for as
    // "models/absent.gltf".
    EXPECT_NE(e[0].find(std::string(ref).substr(6)), std::string::npos) << e[0];
  }
  // A primitive stays what it is.
  GameObject* ok = world.CreateGameObject("Box");
  auto* mr = ok->AddComponent<MeshRenderer>();
  mr->mesh = "cube";
  EXPECT_FALSE(mr->sharedMesh()->placeholder);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
