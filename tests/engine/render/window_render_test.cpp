// Draws real frames into a window (under Xvfb in CI) and checks pixels. Skipped without a display.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/window_test.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/gl.h"
#include "engine/render/particles.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_draw.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

class WindowRender : public lstest::SmallWindowTest {
 protected:

  void SetUp() override {
    if (!window) GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run to draw";
    RenderSettings::Reset();
    sky = std::make_shared<Material>("Skybox");
    // Flat colours without clouds or sun make the pixel checks exact enough.
    sky->SetColor("_SkyColor", {0.1f, 0.3f, 0.9f, 1});
    sky->SetColor("_HorizonColor", {0.1f, 0.3f, 0.9f, 1});
    sky->SetColor("_GroundColor", {0.1f, 0.3f, 0.9f, 1});
    sky->SetFloat("_CloudAmount", 0);
    sky->SetFloat("_SunIntensity", 0);
    RenderSettings::skybox = sky;
    RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1};
  }
  void TearDown() override {
    RenderSettings::Reset();
    Renderer::SetOverlay(nullptr);
  }

  // Camera 3 m up and 8 m back, pitched down 15 degrees: sky in the top rows, floor in the bottom ones,
  // the cube in the middle.
  void buildScene() {
    GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().setPosition({0, 3, -8});
    camGo->transform().setEulerAngles({15, 0, 0});
    camera = camGo->AddComponent<Camera>();
    camera->fieldOfView = 60;

    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().setEulerAngles({90, 0, 0});  // straight down
    auto* light = sun->AddComponent<Light>();
    light->color = {1, 1, 1, 1};
    light->intensity = 0.7f;

    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().setLocalScale({4, 1, 4});
    auto* fr = floor->AddComponent<MeshRenderer>();
    fr->mesh = "plane";
    fr->sharedMaterial = std::make_shared<Material>();
    fr->sharedMaterial->color = {0.2f, 0.8f, 0.2f, 1};

    GameObject* cube = world.CreateGameObject("Cube");
    cube->transform().setPosition({0, 1, 0});
    cube->transform().setLocalScale({2, 2, 2});
    cubeRenderer = cube->AddComponent<MeshRenderer>();
    cubeRenderer->mesh = "cube";
    cubeRenderer->sharedMaterial = std::make_shared<Material>("Unlit");
    cubeRenderer->sharedMaterial->color = {0.9f, 0.1f, 0.1f, 1};
  }

  void frame() {
    window->PumpEvents(nullptr);
    world.Frames(1);
    ASSERT_TRUE(Renderer::ReadFrame(w, h, px));
  }
  Pixel at(int x, int y) const {  // y from the top
    if (x < 0 || y < 0 || x >= w || y >= h) {
      ADD_FAILURE() << "pixel " << x << "," << y << " is off the " << w << "x" << h << " frame";
      return {-1, -1, -1};
    }
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  Pixel atWorld(const Vector3& p) const {
    Vector3 s = camera->WorldToScreenPoint(p);
    return at(int(s.x), h - 1 - int(s.y));
  }
  static void ExpectNear(Pixel p, Pixel want, int tol, const char* what) {
    EXPECT_NEAR(p.r, want.r, tol) << what;
    EXPECT_NEAR(p.g, want.g, tol) << what;
    EXPECT_NEAR(p.b, want.b, tol) << what;
  }

  World world;
  std::shared_ptr<Material> sky;
  Camera* camera = nullptr;
  MeshRenderer* cubeRenderer = nullptr;
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};

TEST_F(WindowRender, SkyFloorAndCubeLandWhereTheCameraSaysAndTheScreenshotMatches) {
  buildScene();
  frame();
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  ExpectNear(at(160, 3), {26, 77, 230}, 3, "sky at the top");
  // Floor: lit from straight above, 0.2,0.8,0.2 x (ambient 0.3 + sun 0.7).
  ExpectNear(atWorld({-3, 0, -2}), {51, 204, 51}, 4, "floor left of the cube");
  ExpectNear(atWorld({0, 1, -1}), {230, 26, 26}, 3, "unlit cube front");

  fs::path shot = fs::temp_directory_path() / ("ls_render_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(Renderer::Screenshot(shot));
  if (const char* keep = std::getenv("LS_KEEP_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
  int sw = 0, sh = 0, n = 0;
  stbi_uc* img = stbi_load(shot.string().c_str(), &sw, &sh, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(sw, 320);
  EXPECT_EQ(sh, 240);
  EXPECT_EQ(0, std::memcmp(img, px.data(), px.size()));
  stbi_image_free(img);
  fs::remove(shot);
}

// With frames not kept (plain play) the frame goes straight into the window: the window's back buffer,
// read before it is shown, holds the same picture as a kept frame (at full quality, and at the low
// level, whose smaller 3D pass is scaled up into the window), and reading frames back is refused.
TEST_F(WindowRender, FramesNotKeptGoStraightIntoTheWindowAndCannotBeRead) {
  buildScene();
  Renderer& renderer = world.service<Renderer>();
  for (int level : {2, 0}) {
    SCOPED_TRACE("quality level " + std::to_string(level));
    Device::SetQualityLevel(level);
    frame();
    const std::vector<uint8_t> kept = px;
    renderer.setPresent(false);  // the back buffer stays as drawn
    Renderer::SetKeepFrames(false);
    // Magenta first, so what an earlier frame left in the window cannot pass for this one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->PumpEvents(nullptr);
    world.Frames(1);
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4), direct(raw.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(y) * row], row, &direct[size_t(h - 1 - y) * row]);
    for (size_t i = 3; i < direct.size(); i += 4) direct[i] = 255;
    int rw = 0, rh = 0;
    std::vector<uint8_t> read;
    EXPECT_FALSE(Renderer::ReadFrame(rw, rh, read));
    EXPECT_FALSE(Renderer::Screenshot(fs::temp_directory_path() / "ls_not_kept.png"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "ls_not_kept.png"));
    Renderer::SetKeepFrames(true);
    renderer.setPresent(true);
    // The window's pixel format may round a colour exactly halfway between two levels the other way.
    int worst = 0;
    for (size_t i = 0; i < direct.size(); ++i) worst = std::max(worst, std::abs(int(direct[i]) - int(kept[i])));
    EXPECT_LE(worst, 1) << "the window's picture differs from the kept frame's";
    frame();  // kept again: readable
    EXPECT_EQ(px, kept);
  }
  Device::SetQualityLevel(2);
}

TEST_F(WindowRender, AMissingModelShowsAsTheCheckerboardPlaceholder) {
  buildScene();
  cubeRenderer->mesh = "asset:models/no_such_model.gltf";
  frame();
  // The cube's place holds only magenta and black squares (lighting does not apply to them).
  int magenta = 0, black = 0, other = 0;
  for (float x = -0.8f; x <= 0.8f; x += 0.1f)
    for (float y = 0.2f; y <= 1.8f; y += 0.1f) {
      Pixel p = atWorld({x, y, -1});
      if (p.r > 200 && p.g < 40 && p.b > 200) ++magenta;
      else if (p.r < 40 && p.g < 40 && p.b < 40) ++black;
      else ++other;
    }
  EXPECT_GT(magenta, 20);
  EXPECT_GT(black, 20);
  EXPECT_LT(other, (magenta + black) / 4) << "edges of squares may blend, the rest may not";
}

TEST_F(WindowRender, TheSunCastsShadowsUnlessSwitchedOff) {
  buildScene();  // the sun points straight down; the red cube stands on the floor at the origin
  GameObject* slab = world.CreateGameObject("Slab");
  slab->transform().setPosition({-2.5f, 1.5f, -1});  // floating over the floor left of the cube
  slab->transform().setLocalScale({1, 0.2f, 1});
  auto* sr = slab->AddComponent<MeshRenderer>();
  sr->sharedMaterial = std::make_shared<Material>();
  const Vector3 under{-2.5f, 0, -1}, open{-2.5f, 0, -3};
  struct Case {
    const char* level;
    bool dark;
  };
  for (Case c : {Case{"high", true}, Case{"low", true}, Case{"off", false}}) {
    SCOPED_TRACE(c.level);
    ASSERT_TRUE(RenderQuality::SetShadowOverride(c.level));
    frame();
    Pixel shaded = atWorld(under), lit = atWorld(open);
    ExpectNear(lit, {51, 204, 51}, 4, "open floor: ambient and sun");
    if (c.dark) {
      // Ambient only: 0.2,0.8,0.2 x 0.3.
      ExpectNear(shaded, {15, 61, 15}, 6, "floor under the slab");
    } else {
      ExpectNear(shaded, lit, 4, "no shadow when switched off");
    }
  }
  sr->castShadows = false;
  ASSERT_TRUE(RenderQuality::SetShadowOverride("high"));
  frame();
  ExpectNear(atWorld(under), atWorld(open), 4, "a renderer that casts no shadow");
  RenderQuality::SetShadowOverride("auto");
  EXPECT_FALSE(RenderQuality::SetShadowOverride("ultra"));
}

TEST_F(WindowRender, WorldUvTilesATextureByMetresWhateverTheScale) {
  buildScene();
  // Two texels, red then green along u, one repeat every 2 m on the floor (a plane scaled by 4).
  auto tex = Texture::Solid(2, 1, 255, 0, 0);
  tex->pixels[4] = 0, tex->pixels[5] = 255, tex->pixels[6] = 0;
  tex->filter = false;
  GameObject* floor = GameObject::Find("Floor");
  ASSERT_TRUE(floor);
  auto* fr = floor->GetComponent<MeshRenderer>();
  fr->sharedMaterial = std::make_shared<Material>("Unlit");
  fr->sharedMaterial->mainTexture = tex;
  fr->sharedMaterial->SetFloat("_WorldUV", 2);
  frame();
  for (float x : {-3.5f, -1.5f, 2.5f}) ExpectNear(atWorld({x, 0, -2}), {255, 0, 0}, 2, "first metre of each repeat");
  for (float x : {-2.5f, -0.5f, 3.5f}) ExpectNear(atWorld({x, 0, -2}), {0, 255, 0}, 2, "second metre");
}

// A normal map of two texels along u: the first bends the surface towards +u, the second towards -u
// (0.6 sideways, 0.8 out). Nearest filtering keeps the halves exact.
std::shared_ptr<Texture> TiltedNormals() {
  auto t = Texture::Solid(2, 1, 204, 128, 230);
  t->pixels[4] = 51, t->pixels[5] = 128, t->pixels[6] = 230;
  t->filter = false;
  return t;
}

TEST_F(WindowRender, NormalMapsBendTheSunlightPerPixel) {
  buildScene();
  // The sun comes from +x, 45 degrees up: a surface bent towards +x faces it, one bent away does not.
  GameObject::Find("Sun")->transform().setRotation(LookRotation(glm::normalize(Vector3(-1, -1, 0))));
  GameObject* floor = GameObject::Find("Floor");
  ASSERT_TRUE(floor);
  auto* fr = floor->GetComponent<MeshRenderer>();
  fr->sharedMaterial->SetTexture("_BumpMap", TiltedNormals());
  struct Case {
    const char* what;
    float worldUV;
  };
  for (Case c : {Case{"world-space tiling", 2}, Case{"the mesh's own uvs", 0}}) {
    SCOPED_TRACE(c.what);
    fr->sharedMaterial->SetFloat("_WorldUV", c.worldUV);
    // With world tiling the first metre of each 2 m repeat is bent towards the sun. With the plane's
    // own uvs (one repeat over its 40 m) the halves are the plane's two sides of the middle.
    const Vector3 a = c.worldUV > 0 ? Vector3(-3.5f, 0, -2) : Vector3(-3, 0, -2);
    const Vector3 b = c.worldUV > 0 ? Vector3(-2.5f, 0, -2) : Vector3(3, 0, -2);
    RenderQuality::SetDetailOverride(0, -1);
    frame();
    Pixel flatA = atWorld(a), flatB = atWorld(b);
    ExpectNear(flatA, flatB, 3, "normal maps off: the floor is even");
    RenderQuality::SetDetailOverride(1, -1);
    frame();
    Pixel bentA = atWorld(a), bentB = atWorld(b);
    EXPECT_GT(std::abs(bentA.g - bentB.g), 40) << "the two halves of the normal map light differently";
    if (c.worldUV > 0) {
      // Sun 0.7 at 45 degrees: flat 0.707, bent towards it 0.98, away 0.14 of it.
      EXPECT_GT(bentA.g, flatA.g + 20) << "bent towards the sun: brighter than flat";
      EXPECT_LT(bentB.g, flatB.g - 40) << "bent away: darker";
    }
  }
  // A material without a normal map is untouched.
  fr->sharedMaterial->textures.clear();
  frame();
  ExpectNear(atWorld({-3.5f, 0, -2}), atWorld({-2.5f, 0, -2}), 3, "no normal map");
  RenderQuality::SetDetailOverride(-1, -1);
}

// Draws with different features (lit or not, world tiling, normal maps, occlusion, blending) run
// different shader programs, switched within a frame: each object must come out exactly as it does
// when it is the only one drawn beside the floor.
TEST_F(WindowRender, EachObjectDrawsAsItDoesAloneWhateverIsDrawnBesideIt) {
  buildScene();
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::ExponentialSquared;
  RenderSettings::fogDensity = 0.03f;
  RenderSettings::fogColor = {0.6f, 0.2f, 0.8f, 1};
  auto stripes = Texture::Solid(2, 1, 250, 250, 40);
  stripes->pixels[4] = 40, stripes->pixels[5] = 90, stripes->pixels[6] = 250;
  stripes->filter = false;
  auto box = [&](const char* name, Vector3 at, std::shared_ptr<Material> m) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().setPosition(at);
    go->transform().setLocalScale({1.5f, 1.5f, 1.5f});
    go->AddComponent<MeshRenderer>()->sharedMaterial = std::move(m);
    return go;
  };
  auto tiled = std::make_shared<Material>();
  tiled->mainTexture = stripes;
  tiled->SetFloat("_WorldUV", 0.5f);
  tiled->SetTexture("_BumpMap", TiltedNormals());
  auto bumped = std::make_shared<Material>();
  bumped->mainTexture = stripes;
  bumped->SetTexture("_BumpMap", TiltedNormals());
  auto occluded = std::make_shared<Material>();
  occluded->color = {0.9f, 0.7f, 0.5f, 1};
  auto glass = std::make_shared<Material>();
  glass->color = {0.2f, 0.4f, 1.f, 0.5f};
  struct Probe {
    GameObject* go;
    Vector3 point;  // on its top face, where no other object's shadow falls
  };
  std::vector<Probe> probes = {
      {GameObject::Find("Cube"), {0, 1.2f, -1}},  // unlit: its front face
      {box("Tiled", {-3, 0.75f, 0}, tiled), {-3.2f, 1.5f, 0}},
      {box("Bumped", {3, 0.75f, 0}, bumped), {3.2f, 1.5f, 0}},
      {box("Occluded", {-3, 0.75f, -4}, occluded), {-3, 1.5f, -4}},
      {box("Glass", {3, 0.75f, -4}, glass), {3, 1.5f, -4}},
  };
  GameObject::Find("Occluded")->isStatic = true;
  const Vector3 floorPoint{-1.5f, 0, -5};

  // A frame from 4 m to the side first: every program then has to take the camera's new place.
  camera->transform().setPosition({4, 3, -8});
  frame();
  camera->transform().setPosition({0, 3, -8});
  frame();
  std::vector<Pixel> together;
  for (const Probe& p : probes) together.push_back(atWorld(p.point));
  // The unlit red cube's front, 7.2 m away: mixed with the fog colour by exp(-(0.03 * 7.2)^2).
  ExpectNear(together[0], {226, 27, 34}, 4, "the unlit cube through the fog");
  const Pixel floorTogether = atWorld(floorPoint);
  for (size_t i = 0; i <= probes.size(); ++i) {
    for (size_t k = 0; k < probes.size(); ++k) probes[k].go->SetActive(k == i);
    frame();
    if (i == probes.size()) {
      ExpectNear(atWorld(floorPoint), floorTogether, 1, "the floor alone");
      // Without the objects every probe sees something else: the probes do look at them.
      for (size_t k = 0; k < probes.size(); ++k) {
        const Pixel bare = atWorld(probes[k].point);
        EXPECT_GT(std::abs(bare.r - together[k].r) + std::abs(bare.g - together[k].g) + std::abs(bare.b - together[k].b), 20)
            << probes[k].go->name;
      }
      continue;
    }
    SCOPED_TRACE(probes[i].go->name);
    ExpectNear(atWorld(probes[i].point), together[i], 1, "alone against together");
  }
  RenderSettings::fog = false;
}

TEST_F(WindowRender, APointLightBrightensTheFloorWithinItsRangeWhileItIsOn) {
  buildScene();
  GameObject::Find("Sun")->GetComponent<Light>()->intensity = 0;
  GameObject::Find("Cube")->SetActive(false);
  GameObject* lamp = world.CreateGameObject("Lamp");
  lamp->transform().setPosition({-2, 1, -3});
  auto* light = lamp->AddComponent<Light>();
  light->type = LightType::Point;
  light->range = 3;
  light->color = {1, 1, 1, 1};
  light->intensity = 1;
  const Vector3 under{-2, 0, -3}, outside{2.5f, 0, -3};  // 1 m and 4.7 m from the lamp
  lamp->SetActive(false);
  frame();
  const Pixel darkUnder = atWorld(under), darkOutside = atWorld(outside);
  ExpectNear(darkUnder, darkOutside, 2, "no light: the floor is even");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "switched on again" : "switched on");
    lamp->SetActive(true);
    frame();
    EXPECT_GT(atWorld(under).g, darkUnder.g + 40) << "under the lamp";
    ExpectNear(atWorld(outside), darkOutside, 2, "beyond its range");
    lamp->SetActive(false);
    frame();
    ExpectNear(atWorld(under), darkUnder, 2, "switched off");
  }
}

// Every mix of a draw's features (lit or unlit, world tiling, normal map, occlusion) under each frame
// setting (shadows off, low and high, each fog mode, point lights or none) builds a program that
// compiles, links and draws: nothing is logged as an error.
TEST_F(WindowRender, EveryMixOfFeaturesAndFrameSettingsDraws) {
  buildScene();
  GameObject::Find("Cube")->SetActive(false);
  auto stripes = Texture::Solid(2, 1, 250, 250, 40);
  stripes->filter = false;
  int n = 0;
  for (int lit : {0, 1})
    for (int tiled : {0, 1})
      for (int bumped : {0, 1})
        for (int occluded : {0, 1}) {
          if (!lit && (bumped || occluded)) continue;  // unlit draws have neither
          auto m = std::make_shared<Material>(lit ? "Standard" : "Unlit");
          m->mainTexture = stripes;
          if (tiled) m->SetFloat("_WorldUV", 0.5f);
          if (bumped) m->SetTexture("_BumpMap", TiltedNormals());
          GameObject* go = world.CreateGameObject("Mix" + std::to_string(n));
          go->isStatic = occluded;
          go->transform().setPosition({float(n % 5) * 1.6f - 3.2f, 0.5f, float(n / 5) * 1.6f - 2});
          go->AddComponent<MeshRenderer>()->sharedMaterial = m;
          ++n;
        }
  GameObject* lamp = world.CreateGameObject("Lamp");
  lamp->transform().setPosition({0, 2, -2});
  auto* light = lamp->AddComponent<Light>();
  light->type = LightType::Point;
  Debug::TakeBuffered();
  // Each value of each frame setting at least once (the programs are built the first time they are
  // needed, so a full cross of the settings would mostly wait for the compiler).
  struct Setting {
    const char* shadows;
    int fog;
    bool points;
  };
  for (Setting f : {Setting{"off", 0, false}, Setting{"low", 1, true}, Setting{"high", 2, false}, Setting{"high", 3, true}}) {
    SCOPED_TRACE(std::string("shadows ") + f.shadows + ", fog " + std::to_string(f.fog) + (f.points ? ", point light" : ""));
    ASSERT_TRUE(RenderQuality::SetShadowOverride(f.shadows));
    RenderSettings::fog = f.fog > 0;
    if (f.fog > 0) RenderSettings::fogMode = FogMode(f.fog);
    lamp->SetActive(f.points);
    frame();
    for (const LogLine& line : Debug::TakeBuffered()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    ExpectNear(at(160, 3), {26, 77, 230}, 40, "the sky is still drawn");
  }
  RenderQuality::SetShadowOverride("auto");
  RenderSettings::fog = false;
}

TEST_F(WindowRender, StaticMapGeometryDarkensTheFloorBesideIt) {
  buildScene();
  // A light grey floor, static, with a static 3 m wall across it at z = 2; the sun off so only the
  // ambient light (0.3) shows.
  GameObject::Find("Sun")->GetComponent<Light>()->intensity = 0;
  RenderSettings::ambientLight = {1, 1, 1, 1};
  GameObject* floor = GameObject::Find("Floor");
  floor->isStatic = true;
  floor->GetComponent<MeshRenderer>()->sharedMaterial->color = {0.8f, 0.8f, 0.8f, 1};
  GameObject::Find("Cube")->SetActive(false);
  GameObject* wall = world.CreateGameObject("Wall");
  wall->isStatic = true;
  wall->transform().setPosition({0, 1.5f, 2.2f});
  wall->transform().setLocalScale({12, 3, 0.4f});
  wall->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
  const Vector3 beside{-2, 0, 1.9f}, open{-2, 0, -3}, wallFoot{-2, 0.15f, 2.0f}, wallTop{-2, 2.8f, 2.0f};
  for (int on : {1, 0}) {
    SCOPED_TRACE(on ? "occlusion on" : "occlusion off");
    RenderQuality::SetDetailOverride(-1, on);
    frame();
    Pixel b = atWorld(beside), o = atWorld(open), foot = atWorld(wallFoot), top = atWorld(wallTop);
    if (on) {
      EXPECT_LT(b.g, o.g - 25) << "the floor at the wall's foot is darker than the open floor";
      EXPECT_LT(foot.g, top.g - 15) << "the wall is darker at its foot than at its top";
    } else {
      ExpectNear(b, o, 3, "no occlusion: the floor is even");
      ExpectNear(foot, top, 3, "no occlusion: the wall is even");
    }
  }
  // Objects that are not static map geometry neither cast nor receive it.
  RenderQuality::SetDetailOverride(-1, 1);
  wall->isStatic = false;
  frame();
  ExpectNear(atWorld(beside), atWorld(open), 3, "a moving object's foot");
  RenderQuality::SetDetailOverride(-1, -1);
}

TEST_F(WindowRender, TheUiDrawsOverEveryCamera) {
  buildScene();
  // The held weapon's camera and one more drawn last (clearing to white), both drawing a black "gun"
  // that fills the screen.
  for (int depth : {1, 7}) {
    GameObject* go = world.CreateGameObject("Camera" + std::to_string(depth), &camera->transform());
    auto* c = go->AddComponent<Camera>();
    c->depth = float(depth);
    c->clearFlags = depth == 1 ? CameraClearFlags::Depth : CameraClearFlags::SolidColor;
    c->backgroundColor = {1, 1, 1, 1};
    c->cullingMask = 1 << 9;
    c->nearClipPlane = 0.01f;
  }
  GameObject* gun = world.CreateGameObject("Gun", &camera->transform());
  gun->layer = 9;
  gun->transform().setLocalPosition({0, 0, 0.5f});
  gun->transform().setLocalScale({3, 3, 0.1f});
  auto* gr = gun->AddComponent<MeshRenderer>();
  gr->sharedMaterial = std::make_shared<Material>("Unlit");
  gr->sharedMaterial->color = {0, 0, 0, 1};
  // A touch button in the lower right: blue, on a canvas of the lowest sorting order.
  GameObject* canvas = world.CreateGameObject("Canvas");
  canvas->AddComponent<Canvas>()->sortingOrder = -100;
  canvas->AddComponent<RectTransform>()->Stretch();
  GameObject* button = world.CreateGameObject("Crouch", &canvas->transform());
  auto* rt = button->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 0};
  rt->pivot = {1, 0};
  rt->sizeDelta = {300, 300};
  button->AddComponent<Image>()->color = {0, 0, 1, 1};
  frame();
  ExpectNear(at(w - 10, h - 10), {0, 0, 255}, 2, "the button over both cameras");
  ExpectNear(at(w / 2, h / 2), {0, 0, 0}, 2, "the gun elsewhere");
}

TEST_F(WindowRender, SkyRotationTurnsTheSky) {
  buildScene();
  // Sun and clouds visible: the default procedural sky.
  sky->colors.clear();
  sky->floats.clear();
  camera->transform().setEulerAngles({-20, 0, 0});  // look up at the sun
  frame();
  std::vector<uint8_t> before = px;
  if (const char* keep = std::getenv("LS_KEEP_SCREENSHOT")) Renderer::Screenshot(std::string(keep) + ".sky.png");
  sky->SetFloat("_Rotation", 180);
  frame();
  size_t differing = 0;
  for (size_t i = 0; i < px.size(); i += 4)
    if (std::abs(int(px[i]) - int(before[i])) + std::abs(int(px[i + 2]) - int(before[i + 2])) > 20) ++differing;
  EXPECT_GT(differing, px.size() / 4 / 50) << "turning the sky by 180 degrees changed almost nothing";
  sky->SetFloat("_Rotation", 0);
  frame();
  EXPECT_EQ(px, before);

  // A panorama in four quarters of u (red, green, blue, yellow), seen level at 45 degrees to the
  // right of +z: the middle of the blue quarter; turning the sky by +90 degrees shows what was to the
  // right, by -90 what was to the left.
  auto pano = Texture::Solid(4, 1, 255, 0, 0);
  const uint8_t quarters[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int q = 0; q < 4; ++q)
    for (int k = 0; k < 3; ++k) pano->pixels[size_t(q * 4 + k)] = quarters[q][k];
  pano->filter = false;
  sky->mainTexture = pano;
  camera->transform().setEulerAngles({0, 45, 0});
  struct Turn {
    float degrees;
    Pixel want;
  };
  for (Turn t : {Turn{0, {0, 0, 255}}, Turn{90, {255, 255, 0}}, Turn{-90, {0, 255, 0}}}) {
    sky->SetFloat("_Rotation", t.degrees);
    frame();
    ExpectNear(at(w / 2, h / 2), t.want, 2, ("panorama turned by " + std::to_string(int(t.degrees))).c_str());
  }
}

TEST_F(WindowRender, FogTintsTheDistantFloor) {
  buildScene();
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 12;
  RenderSettings::fogColor = {1, 0, 1, 1};
  frame();
  // Past the end distance the floor is all fog colour; nearer it is only partly.
  ExpectNear(atWorld({-12, 0, 10}), {255, 0, 255}, 3, "far floor");
  Pixel nearFloor = atWorld({-2, 0, -3});
  EXPECT_LT(nearFloor.r, 250);
  EXPECT_GT(nearFloor.g, 20);
}

TEST_F(WindowRender, DepthOnlyCameraDrawsItsLayerOverTheWorld) {
  buildScene();
  const int weaponLayer = 8;
  camera->cullingMask = ~(1 << weaponLayer);
  // The held weapon: a white unlit cube right in front of the main camera, on its own layer, hidden
  // inside the red cube from the main camera's view... it is drawn by a second camera clearing depth only.
  GameObject* weaponCamGo = world.CreateGameObject("Weapon Camera", &camera->transform());
  weaponCamGo->transform().setLocalPosition({0, 0, 0});
  weaponCamGo->transform().setLocalRotation(Quaternion(1, 0, 0, 0));
  auto* weaponCam = weaponCamGo->AddComponent<Camera>();
  weaponCam->depth = 1;
  weaponCam->clearFlags = CameraClearFlags::Depth;
  weaponCam->cullingMask = 1 << weaponLayer;
  weaponCam->nearClipPlane = 0.01f;

  GameObject* gun = world.CreateGameObject("Gun");
  gun->layer = weaponLayer;
  gun->transform().setPosition({0, 1, 5});  // behind the red cube for the main camera
  gun->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  auto* gr = gun->AddComponent<MeshRenderer>();
  gr->sharedMaterial = std::make_shared<Material>("Unlit");
  gr->sharedMaterial->color = {1, 1, 1, 1};
  frame();
  ExpectNear(atWorld({0, 1, 5}), {255, 255, 255}, 2, "weapon drawn over the cube");
  ExpectNear(atWorld({-0.8f, 1.5f, -1}), {230, 26, 26}, 3, "cube around the weapon");

  weaponCam->setEnabled(false);
  frame();
  ExpectNear(atWorld({0, 1, 5}), {230, 26, 26}, 3, "without the weapon camera the gun is hidden");
}

TEST_F(WindowRender, OverlayDrawsOverTheFrame) {
  buildScene();
  int seenW = 0, seenH = 0;
  Renderer::SetOverlay([&](int ow, int oh) {
    seenW = ow;
    seenH = oh;
    ui_draw::FilledRect(0, 0, 40, 30, {1, 1, 0, 1});
    ui_draw::Text("Hello", 100, 100, 200, 60, 40, {1, 1, 1, 1}, 0.5f, 0.5f);
  });
  frame();
  EXPECT_EQ(seenW, 320);
  EXPECT_EQ(seenH, 240);
  ExpectNear(at(10, 10), {255, 255, 0}, 1, "overlay rectangle");
  // The text put some near-white pixels into its box.
  int bright = 0;
  for (int y = 100; y < 160; ++y)
    for (int x = 100; x < 300; ++x) {
      Pixel p = at(x, y);
      bright += p.r > 200 && p.g > 200 && p.b > 200;
    }
  EXPECT_GT(bright, 30);
}

TEST_F(WindowRender, ParticlesAndLinesAreDrawnFacingTheCamera) {
  buildScene();
  cubeRenderer->sharedMaterial->shader = "Standard";  // shaded faces, for the kept screenshot
  GameObject* fx = world.CreateGameObject("Sparks");
  fx->transform().setPosition({-4, 5, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->shape = ParticleShape::Point;
  ps->startSpeed = 0;
  ps->startSize = 2;
  ps->startColor = {1, 1, 0, 1};
  ps->endColor = {1, 1, 0, 1};
  ps->startLifetime = 10;
  ps->Emit(1);

  GameObject* tracer = world.CreateGameObject("Tracer");
  auto* line = tracer->AddComponent<LineRenderer>();
  line->SetPositions({{2, 4, 0}, {6, 4, 0}});
  line->SetWidth(0.5f, 0.5f);
  line->SetColors({1, 1, 1, 1}, {1, 1, 1, 1});
  frame();
  // The centre of the soft dot is nearly opaque yellow over the blue sky.
  Pixel dot = atWorld({-4, 5, 0});
  EXPECT_GT(dot.r, 200);
  EXPECT_GT(dot.g, 200);
  EXPECT_LT(dot.b, 120);
  ExpectNear(atWorld({4, 4, 0}), {255, 255, 255}, 2, "tracer");
  if (const char* keep = std::getenv("LS_KEEP_SCREENSHOT")) Renderer::Screenshot(std::string(keep) + ".fx.png");
  line->setEnabled(false);
  frame();
  ExpectNear(atWorld({4, 4, 0}), {26, 77, 230}, 3, "sky once the tracer is off");
}

// A 320x240 window under a 1920x1080 reference canvas matching width: one reference pixel is 1/6 px.
TEST_F(WindowRender, UiWidgetsDrawInSortingAndHierarchyOrder) {
  buildScene();
  auto widget = [&](const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = world.CreateGameObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  };
  GameObject* top = world.CreateGameObject("Top");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  top->GetComponent<Canvas>()->matchWidthOrHeight = 0;
  top->AddComponent<RectTransform>()->Stretch();
  GameObject* under = world.CreateGameObject("Under");
  under->AddComponent<Canvas>()->sortingOrder = 1;
  under->GetComponent<Canvas>()->matchWidthOrHeight = 0;
  under->AddComponent<RectTransform>()->Stretch();

  // Bottom-left 600x600 reference px = 100x100 screen px: green from the lower canvas, then red over
  // its left half from the upper canvas, created first but sorted later.
  widget("Green", &under->transform(), {0, 0}, {600, 600})->AddComponent<Image>()->color = {0, 1, 0, 1};
  auto* red = widget("Red", &top->transform(), {0, 0}, {600, 600})->AddComponent<Image>();
  red->color = {1, 0, 0, 1};
  red->type = Image::Type::Filled;
  red->fillMethod = Image::FillMethod::Horizontal;
  red->fillAmount = 0.5f;
  // A child draws over its parent; a half-transparent group halves its alpha.
  GameObject* panel = widget("Panel", &under->transform(), {1200, 0}, {600, 600});
  panel->AddComponent<Image>()->color = {0, 0, 1, 1};
  widget("Child", &panel->transform(), {0, 0}, {300, 300})->AddComponent<Image>()->color = {1, 1, 1, 1};
  GameObject* faded = widget("Faded", &under->transform(), {0, 900}, {300, 300});
  faded->AddComponent<Image>()->color = {1, 1, 1, 1};
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* label = widget("Label", &under->transform(), {600, 720}, {1200, 360});
  auto* text = label->AddComponent<Text>();
  text->text = "<b>SCORE</b> 100";
  text->fontSize = 120;
  text->color = {1, 1, 1, 1};
  text->alignment = TextAnchor::MiddleCenter;
  frame();
  auto rowY = [&](int yUp) { return h - 1 - yUp; };  // canvas y is up
  ExpectNear(at(25, rowY(50)), {255, 0, 0}, 2, "red filled half");
  ExpectNear(at(75, rowY(50)), {0, 255, 0}, 2, "green beyond the fill");
  ExpectNear(at(220, rowY(75)), {0, 0, 255}, 2, "blue panel");
  ExpectNear(at(225, rowY(25)), {255, 255, 255}, 2, "its child on top");
  Pixel f = at(25, rowY(175));
  Pixel sky = {26, 77, 230};
  ExpectNear(f, {(255 + sky.r) / 2, (255 + sky.g) / 2, (255 + sky.b) / 2}, 4, "half-faded group over the sky");
  int bright = 0;
  for (int y = rowY(180); y <= rowY(120); ++y)
    for (int x = 100; x < 300; ++x) bright += at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b > 200;
  EXPECT_GT(bright, 40) << "the label's text";
  if (const char* keep = std::getenv("LS_KEEP_SCREENSHOT")) Renderer::Screenshot(std::string(keep) + ".ui.png");

  panel->SetActive(false);
  frame();
  ExpectNear(at(225, rowY(25)), at(225, rowY(95)), 0, "an inactive panel and its child are gone");
}

TEST_F(WindowRender, UiPolygonsFillTheirTurnedShape) {
  buildScene();
  GameObject* c = world.CreateGameObject("Canvas");
  c->AddComponent<Canvas>()->matchWidthOrHeight = 0;
  c->AddComponent<RectTransform>()->Stretch();
  GameObject* go = world.CreateGameObject("Arrow", &c->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  rt->anchoredPosition = {600, 600};  // 100..200 screen px both ways (320 px wide = 1920 / 6)
  rt->sizeDelta = {600, 600};
  auto* poly = go->AddComponent<UIPolygon>();
  poly->points = {{1, 0.5f}, {0, 1}, {0, 0}};  // a wedge pointing right
  poly->color = {1, 1, 0, 1};
  auto rowY = [&](int yUp) { return h - 1 - yUp; };
  frame();
  ExpectNear(at(110, rowY(150)), {255, 255, 0}, 2, "the wedge's wide end");
  ExpectNear(at(190, rowY(150)), {255, 255, 0}, 2, "its tip");
  EXPECT_NE(at(190, rowY(110)).b, 0) << "beside the tip: not filled";
  poly->rotation = 180;  // now pointing left
  frame();
  ExpectNear(at(190, rowY(110)), {255, 255, 0}, 2, "the turned wedge's wide end");
  EXPECT_NE(at(110, rowY(190)).b, 0) << "beside the turned tip: not filled";
}

TEST(WindowHeadless, ScreenshotWithoutWindowFailsCleanly) {
  if (Window::current()) GTEST_SKIP();
  World world;
  world.Frames(1);  // render() is a no-op headless
  EXPECT_FALSE(Renderer::Screenshot(fs::temp_directory_path() / "ls_never.png"));
}

}  // namespace
