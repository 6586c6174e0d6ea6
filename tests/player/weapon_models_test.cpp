// The weapons in hand are models built from parts: every weapon prefab shows its model's parts (no
// placeholder), within the triangle budget, with its fire points at the muzzle, its shell point at
// the ejection port, and clips that move the magazine, slide, bolt, pump or rotor.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/anim/animation_clip.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "engine/util/debug.h"
#include "player/flamethrower.h"
#include "player/weaponcontroller.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

struct Bounds {
  Vector3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
};

// The largest distance a part moves under the clip's track for it (0 when no track names it).
float TrackTravel(const AnimationClip& c, const std::string& bone) {
  for (const BoneTrack& t : c.tracks) {
    if (t.bone != bone || t.positionKeys.empty()) continue;
    float most = 0;
    for (const Vector3Key& k : t.positionKeys) most = std::max(most, glm::distance(k.value, t.positionKeys.front().value));
    return most;
  }
  return 0;
}

TEST(WeaponModels, EveryWeaponPrefabShowsItsPartsWithPointsAtTheMuzzleAndMovingParts) {
  fs::path dir = Assets::ContentRoot() / "prefabs" / "weapons";
  int checked = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".json" || e.path().stem() == "fists") continue;
    const std::string fid = e.path().stem().string();
    SCOPED_TRACE(fid);
    lstest::TestWorld tw;
    Debug::TakeBuffered();
    GameObject* w = InstantiateJson(tw.world(), Assets::Json("asset:prefabs/weapons/" + fid + ".json"), fid, nullptr);
    ASSERT_TRUE(w);
    GameObject* model = nullptr;
    for (Transform* c : w->transform().children())
      if (c->gameObject().name == "Body") model = &c->gameObject();
    ASSERT_TRUE(model) << "no Body child";

    // Parts: real meshes from the weapon's own file, within the budget.
    Bounds b;
    size_t triangles = 0;
    std::vector<std::string> parts;
    for (MeshRenderer* mr : model->GetComponentsInChildren<MeshRenderer>(true)) {
      EXPECT_EQ(mr->mesh.rfind("asset:models/weapons/" + fid + ".gltf#", 0), 0u) << mr->mesh;
      auto mesh = mr->sharedMesh();
      ASSERT_TRUE(mesh);
      EXPECT_FALSE(mesh->placeholder) << mr->mesh;
      triangles += mesh->indices.size() / 3;
      parts.push_back(mr->gameObject().name);
      glm::mat4 toWeapon = glm::inverse(w->transform().localToWorldMatrix()) * mr->transform().localToWorldMatrix();
      for (const Vector3& p : mesh->positions) {
        Vector3 q = Vector3(toWeapon * glm::vec4(p, 1));
        b.lo = glm::min(b.lo, q);
        b.hi = glm::max(b.hi, q);
      }
    }
    for (const LogLine& l : Debug::TakeBuffered()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    EXPECT_GE(parts.size(), 3u);
    EXPECT_LE(triangles, 1500u);
    const float length = b.hi.z - b.lo.z;
    EXPECT_GT(length, 0.15f);
    EXPECT_LT(length, 1.4f);

    // Fire points sit just past the front of the model, inside its outline; the shell point on it.
    auto local = [&](const char* name) -> std::optional<Vector3> {
      for (Transform* c : w->transform().children())
        if (c->gameObject().name == name) return c->localPosition();
      return std::nullopt;
    };
    // The flamethrower's fire point is the root of its flame emitters.
    auto* flame = w->GetComponent<flamethrower>();
    const std::vector<const char*> points =
        flame ? std::vector<const char*>{"Flames"} : std::vector<const char*>{"Muzzle0", "Muzzle1", "Smoke0"};
    for (const char* m : points) {
      auto p = local(m);
      ASSERT_TRUE(p) << m;
      EXPECT_NEAR(p->z, b.hi.z, 0.03f) << m << " is not at the muzzle";
      EXPECT_TRUE(p->x > b.lo.x && p->x < b.hi.x && p->y > b.lo.y && p->y < b.hi.y) << m;
    }
    if (auto s = local("ShellPos0")) {
      EXPECT_TRUE(s->z > b.lo.z && s->z < b.hi.z) << "shell point off the model";
    }

    // Moving parts move in the clips the weapon plays.
    auto has = [&](const char* n) { return std::find(parts.begin(), parts.end(), n) != parts.end(); };
    if (flame) {
      ASSERT_TRUE(has("Magazine"));
      EXPECT_GT(TrackTravel(flame->reloadAnim, "Magazine"), 0.15f) << "the tanks stay on during a refill";
      EXPECT_GT(TrackTravel(flame->fireAnim, "Magazine"), 0.f) << "the tanks do not shudder while it burns";
      ++checked;
      continue;
    }
    auto* wc = w->GetComponent<WeaponController>();
    ASSERT_TRUE(wc && wc->weapon);
    const Weapons& data = *wc->weapon;
    if (has("Magazine")) {
      EXPECT_GT(TrackTravel(data.reloadAnim, "Magazine"), 0.15f) << "magazine stays in on reload";
    }
    ASSERT_FALSE(data.fireAnim.empty());
    for (const char* moving : {"Slide", "Bolt"})
      if (has(moving)) {
        EXPECT_GT(TrackTravel(data.fireAnim[0], moving), 0.02f) << moving << " does not cycle on a shot";
      }
    if (has("Pump") && !has("Magazine")) {
      EXPECT_GT(TrackTravel(data.fireAnim[0], "Pump"), 0.05f);
    }
    if (has("Rotor")) {
      bool spins = false;
      for (const BoneTrack& t : data.fireAnim[0].tracks) spins |= t.bone == "Rotor" && t.rotationKeys.size() >= 2;
      EXPECT_TRUE(spins) << "the barrels do not turn";
    }
    ++checked;
  }
  EXPECT_GE(checked, 12);
}

}  // namespace
