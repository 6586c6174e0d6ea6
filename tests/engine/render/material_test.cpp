/*
 * Checks how a material keeps named properties, survives a trip through JSON and is shared between
 * renderers. The first tests use a bare Material; the later ones need a World, because the
 * renderer decides which material is drawn. drawMaterial() shows that decision: it returns the
 * shared material until material() makes a private copy, then the copy, until sharedMaterial is
 * given another one. The last test writes the same fields by name through the registry.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/components.h"

using namespace engine;

namespace {

TEST(Material, NamedPropertiesAndTheMainOnes) {
  Material m;
  // An unset float reads as 0, or as the second argument if there is one. Once set, the stored
  // value wins over that default.
  EXPECT_EQ(m.GetFloat("_Rotation"), 0);
  EXPECT_EQ(m.GetFloat("_Exposure", 1.3f), 1.3f);
  m.SetFloat("_Rotation", 42);
  EXPECT_EQ(m.GetFloat("_Rotation", 1), 42);
  // _Color and _MainTex reach the plain members color and mainTextureOffset; _Tint and _DetailTex
  // are kept apart from them.
  m.SetColor("_Color", {1, 0, 0, 0.5f});
  EXPECT_EQ(m.color, (Color{1, 0, 0, 0.5f}));
  EXPECT_TRUE(m.transparent());
  m.SetColor("_Tint", {0.1f, 0.2f, 0.3f, 1});
  EXPECT_EQ(m.GetColor("_Tint"), (Color{0.1f, 0.2f, 0.3f, 1}));
  m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(m.mainTextureOffset, Vector2(0.25f, 0.5f));
  m.SetTextureOffset("_DetailTex", {1, 2});
  EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vector2(1, 2));
  EXPECT_EQ(m.mainTextureOffset, Vector2(0.25f, 0.5f));
}

TEST(Material, ReadsItsFileFormAndNamesBadKeys) {
  Material m;
  m.FromJson(json::parse(R"({"shader": "Skybox", "color": [0.5, 0.5, 0.5, 1], "floats": {"_Rotation": 30},
                             "colors": {"_Tint": [1, 0.5, 0, 1]}, "mainTextureScale": [2, 3]})"));
  EXPECT_EQ(m.shader, "Skybox");
  EXPECT_EQ(m.GetFloat("_Rotation"), 30);
  EXPECT_EQ(m.GetColor("_Tint"), (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(m.mainTextureScale, Vector2(2, 3));
  Material back;
  back.FromJson(m.ToJson());
  EXPECT_EQ(back.GetFloat("_Rotation"), 30);
  EXPECT_EQ(back.GetColor("_Tint"), m.GetColor("_Tint"));

  struct Bad {
    const char* text;
    const char* where;
  };
  // Each case pairs an input with the path its error must start with: an unknown key, a wrong type
  // one level down, and one number where a vector needs two.
  for (Bad b : {Bad{R"({"colour": [1, 1, 1, 1]})", "/colour"}, Bad{R"({"floats": {"_Rotation": "x"}})", "/floats/_Rotation"},
                Bad{R"({"mainTextureOffset": [1]})", "/mainTextureOffset"}}) {
    Material x;
    try {
      x.FromJson(json::parse(b.text));
      ADD_FAILURE() << b.text << " was accepted";
    } catch (const ContentError& e) {
      // Searching backwards from index 0 can match only at the start, so this is a starts-with
      // test.
      EXPECT_EQ(std::string(e.what()).rfind(b.where, 0), 0u) << e.what();
    }
  }
}

TEST(RendererMaterial, InstanceIsPrivateSharedIsShared) {
  World world;
  auto shared = std::make_shared<Material>();
  shared->color = {0, 1, 0, 1};
  auto* a = world.CreateGameObject("a")->AddComponent<MeshRenderer>();
  auto* b = world.CreateGameObject("b")->AddComponent<MeshRenderer>();
  a->sharedMaterial = shared;
  b->sharedMaterial = shared;
  EXPECT_EQ(a->drawMaterial(), shared.get());
  // The copy is made by this call, so the recolouring stays with a and the shared material remains
  // green.
  a->material()->color = {1, 0, 0, 1};
  EXPECT_EQ(shared->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(a->drawMaterial()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(a->material(), a->material());  // one copy, made once
  // b never asked for a copy, so changes to the shared material show in what it draws.
  b->sharedMaterial->SetFloat("_Cutoff", 0.5f);
  EXPECT_EQ(b->drawMaterial()->GetFloat("_Cutoff"), 0.5f);
  // Giving the renderer another shared material drops the stale copy.
  auto other = std::make_shared<Material>("Unlit");
  a->sharedMaterial = other;
  EXPECT_EQ(a->drawMaterial(), other.get());
}

TEST(RendererMaterial, SceneFieldTakesInlineMaterialsAndMeshNames) {
  World world;
  auto* r = world.CreateGameObject("r")->AddComponent<MeshRenderer>();
  const TypeInfoBase* t = Registry::get().find("MeshRenderer");
  ASSERT_NE(t, nullptr);
  const FieldInfo* f = t->findField("material");
  ASSERT_NE(f, nullptr);
  // The inline object becomes the shared material, not a private copy.
  f->at(r->self()).write(json::parse(R"({"shader": "Unlit", "color": [0, 0, 1, 1]})"));
  ASSERT_TRUE(r->sharedMaterial);
  EXPECT_EQ(r->sharedMaterial->shader, "Unlit");
  EXPECT_EQ(r->sharedMaterial->color, (Color{0, 0, 1, 1}));
  EXPECT_THROW(f->at(r->self()).write(json(12)), ContentError);
  t->findField("mesh")->at(r->self()).write(json("sphere"));
  EXPECT_EQ(r->sharedMesh(), Mesh::Primitive("sphere"));
}

}  // namespace
