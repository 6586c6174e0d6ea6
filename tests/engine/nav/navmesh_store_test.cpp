// Stored navigation meshes: the stored form gives back the mesh it was made from, broken files are
// refused with a reason, and a scene uses its stored mesh only while its inputs still match it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/platform/platform_services.h"
#include "engine/util/random.h"
#include "engine/util/debug.h"
#include "tests/engine/nav/nav_geometry.h"
#include "tests/support/test_world.h"

using namespace engine;
using navtest::Soup;

namespace {

// Two floors with a gap, bridged by a one-way link of its own cost, a two-way link and a link whose
// end is in the air (dropped at the bake).
struct LinkedLevel {
  Soup soup;
  std::vector<NavMeshLinkDesc> links;
  LinkedLevel() {
    soup.floor(-10, -8, -1, 8).floor(1, -8, 10, 8).wall(-6, -2, -4, 2);
    links = {{{-1, 0, -4}, {1, 0, -4}, false, 3.f, 11},
             {{-1, 0, 4}, {1, 0, 4}, true, -1, 12},
             {{0, 0, 0}, {0, 20, 0}, true, -1, 13}};
  }
  std::shared_ptr<NavMesh> bake() const {
    std::string err;
    auto m = NavMesh::Bake(soup.verts, soup.tris, {}, links, &err);
    EXPECT_TRUE(m) << err;
    return m;
  }
};

std::vector<std::pair<Vector3, Vector3>> Trips() {
  return {{{-8, 0, 0}, {8, 0, 0}}, {{8, 0, 0}, {-8, 0, 0}}, {{-8, 0, -6}, {-2, 0, 6}},
          {{5, 0, 7}, {5, 0, -7}}, {{-8, 0, 0}, {-3, 0, 0}}, {{8, 0, -4}, {-8, 0, 4}}};
}

void ExpectSamePaths(const NavMesh& a, const NavMesh& b) {
  for (auto [from, to] : Trips()) {
    NavMeshPath pa, pb;
    const bool oka = a.CalculatePath(from, to, pa), okb = b.CalculatePath(from, to, pb);
    ASSERT_EQ(oka, okb);
    EXPECT_EQ(pa.status, pb.status);
    ASSERT_EQ(pa.corners.size(), pb.corners.size());
    for (size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]) << i;
  }
}

}  // namespace

TEST(StoredNavMesh, GivesBackTheMeshItWasMadeFromWithTheSceneLinksIds) {
  LinkedLevel level;
  auto baked = level.bake();
  ASSERT_TRUE(baked);
  ASSERT_EQ(baked->linkCount(), 2);
  const std::string bytes = baked->Serialise(0x1234abcdull);
  uint64_t hash = 0;
  ASSERT_TRUE(NavMesh::StoredInputHash(bytes, hash));
  EXPECT_EQ(hash, 0x1234abcdull);

  // The scene it is loaded into numbers its links its own way.
  std::vector<NavMeshLinkDesc> scene = level.links;
  for (size_t i = 0; i < scene.size(); ++i) scene[i].id = int(100 + i);
  std::string err;
  auto loaded = NavMesh::Deserialise(bytes, scene, &err);
  ASSERT_TRUE(loaded) << err;
  EXPECT_EQ(loaded->tileCount(), baked->tileCount());
  EXPECT_EQ(loaded->polyCount(), baked->polyCount());
  EXPECT_EQ(loaded->boundsMin(), baked->boundsMin());
  EXPECT_EQ(loaded->boundsMax(), baked->boundsMax());
  EXPECT_EQ(loaded->impl().droppedLinks, std::vector<int>{102});
  ExpectSamePaths(*baked, *loaded);

  // Links keep their ends, direction, cost and switch.
  for (int i = 0; i < 2; ++i) {
    const NavMeshLinkDesc* a = baked->linkById(11 + i);
    const NavMeshLinkDesc* b = loaded->linkById(100 + i);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->start, b->start);
    EXPECT_EQ(a->end, b->end);
    EXPECT_EQ(a->biDirectional, b->biDirectional);
    EXPECT_EQ(a->costOverride, b->costOverride);
  }
  EXPECT_EQ(loaded->linkById(11), nullptr);
  baked->SetLinkActive(12, false);
  loaded->SetLinkActive(101, false);
  EXPECT_FALSE(loaded->IsLinkActive(101));
  ExpectSamePaths(*baked, *loaded);
  baked->SetLinkActive(11, false);
  loaded->SetLinkActive(100, false);
  NavMeshPath p;
  ASSERT_TRUE(loaded->CalculatePath({-8, 0, 0}, {8, 0, 0}, p));
  EXPECT_EQ(p.status, NavMeshPathStatus::PathPartial);  // both bridges off
  ExpectSamePaths(*baked, *loaded);
}

TEST(StoredNavMesh, BrokenBytesAreRefusedWithAReason) {
  LinkedLevel level;
  auto baked = level.bake();
  ASSERT_TRUE(baked);
  const std::string good = baked->Serialise(7);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<NavMeshLinkDesc> links;
    const char* reason;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badFormat = good;
  badFormat[8] = char(99);
  std::string badTileCounts = good;
  // The last tile's polygon count (header: magic, version, x, y, layer, userId, polyCount), made huge.
  {
    const size_t lastTile = good.rfind(std::string("VAND", 4));
    ASSERT_NE(lastTile, std::string::npos);
    const int32_t huge = 1 << 28;
    std::memcpy(&badTileCounts[lastTile + 24], &huge, 4);
  }
  std::vector<Case> cases = {
      {"empty", "", level.links, "not a navmesh file"},
      {"wrong magic", badMagic, level.links, "not a navmesh file"},
      {"other format", badFormat, level.links, "format 99"},
      {"cut in the header", good.substr(0, 20), level.links, "cut off"},
      {"cut in the parameters", good.substr(0, 80), level.links, "cut off"},
      {"cut in a tile", good.substr(0, good.size() - 10), level.links, "cut off"},
      {"extra bytes", good + "x", level.links, "after its last tile"},
      {"fewer scene links", good, {level.links[0]}, "links stored"},
      {"tile counts beyond its size", badTileCounts, level.links, "needs"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(NavMesh::Deserialise(c.bytes, c.links, &err), nullptr) << c.what;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
  }
}

TEST(StoredNavMesh, InputHashFollowsEveryInput) {
  LinkedLevel level;
  const NavMeshBuildSettings s;
  const uint64_t base = NavMesh::InputHash(level.soup.verts, level.soup.tris, s, level.links);
  EXPECT_EQ(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, s, level.links));
  auto verts = level.soup.verts;
  verts[5].x += 1.f / 4096;
  auto tris = level.soup.tris;
  std::swap(tris[0], tris[1]);
  NavMeshBuildSettings radius = s;
  radius.agentRadius = 0.4f;
  auto moved = level.links;
  moved[1].end.z += 0.5f;
  auto oneWay = level.links;
  oneWay[1].biDirectional = false;
  auto fewer = level.links;
  fewer.pop_back();
  auto renumbered = level.links;
  renumbered[0].id = 99;  // ids are the scene's business, not the bake's
  EXPECT_NE(base, NavMesh::InputHash(verts, level.soup.tris, s, level.links));
  EXPECT_NE(base, NavMesh::InputHash(level.soup.verts, tris, s, level.links));
  EXPECT_NE(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, radius, level.links));
  EXPECT_NE(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, s, moved));
  EXPECT_NE(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, s, oneWay));
  EXPECT_NE(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, s, fewer));
  EXPECT_EQ(base, NavMesh::InputHash(level.soup.verts, level.soup.tris, s, renumbered));
}

namespace {

// A scene file with a static floor of the given half width, a pillar and a link over the pillar.
std::string SceneText(float halfWidth, bool withLink = true) {
  const std::string w = std::to_string(halfWidth * 2);
  return R"({"name": "StoreTest", "objects": [
    {"name": "Floor", "static": true, "transform": {"position": [0, -0.1, 0]},
     "components": [{"type": "BoxCollider", "fields": {"size": [)" + w + R"(, 0.2, 20]}}]},
    {"name": "Pillar", "static": true, "transform": {"position": [0, 1.5, 0]},
     "components": [{"type": "BoxCollider", "fields": {"size": [2, 3, 2]}}]},
    {"name": "Start", "transform": {"position": [-3, 0, 0]}},
    {"name": "End", "transform": {"position": [3, 0, 0]}})" +
         std::string(withLink ? R"(,
    {"name": "Link", "components": [{"type": "OffMeshLink",
      "fields": {"startTransform": "/Start", "endTransform": "/End"}}]})"
                              : "") +
         "]}";
}

std::vector<std::string> Warnings() {
  std::vector<std::string> w;
  for (const LogLine& l : Debug::TakeBuffered())
    if (l.level == LogLevel::Warning && l.text.find("navmesh") != std::string::npos) w.push_back(l.text);
  return w;
}

}  // namespace

TEST(StoredNavMesh, SceneUsesItsStoredMeshOnlyWhileItsGeometryMatches) {
  lstest::TestWorld tw;
  NavigationService& nav = tw->service<NavigationService>();
  const auto scene = tw.write("store_test.json", SceneText(10));
  const auto stored = NavigationService::StoredMeshFile(scene);
  EXPECT_EQ(stored.filename(), "store_test.navmesh");
  Debug::TakeBuffered();

  // No stored mesh: baked, with a warning naming the file.
  tw->LoadSceneFile(scene);
  auto w = Warnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find(stored.string() + " is missing"), std::string::npos) << w[0];
  ASSERT_TRUE(nav.navMesh());
  EXPECT_FALSE(nav.meshFromStore());
  const int bakedLinks = nav.navMesh()->linkCount();
  EXPECT_EQ(bakedLinks, 1);
  std::string err;
  ASSERT_TRUE(nav.SaveNavMesh(stored, &err)) << err;

  // Stored and current: read, no warning, the scene's link works through it.
  tw->LoadSceneFile(scene);
  EXPECT_TRUE(Warnings().empty());
  ASSERT_TRUE(nav.navMesh());
  EXPECT_TRUE(nav.meshFromStore());
  EXPECT_EQ(nav.meshInputHash(), nav.CollectInputs().hash);
  ASSERT_EQ(nav.navMesh()->linkCount(), bakedLinks);
  auto* link = tw->FindObjectOfType<OffMeshLink>();
  ASSERT_TRUE(link);
  EXPECT_NE(nav.navMesh()->linkById(link->linkId()), nullptr);
  link->activated = false;
  tw.frames(1);
  EXPECT_FALSE(nav.navMesh()->IsLinkActive(link->linkId()));

  // The floor grows: the stored mesh is stale, so the scene bakes its new geometry.
  std::ofstream(scene) << SceneText(14);
  tw->LoadSceneFile(scene);
  w = Warnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("was baked from other static geometry"), std::string::npos) << w[0];
  ASSERT_TRUE(nav.navMesh());
  EXPECT_FALSE(nav.meshFromStore());
  EXPECT_GT(nav.navMesh()->boundsMax().x, 13.9f);
  EXPECT_EQ(nav.meshInputHash(), nav.CollectInputs().hash);

  // A damaged file is reported and baked over, never used.
  ASSERT_TRUE(nav.SaveNavMesh(stored, &err)) << err;
  std::filesystem::resize_file(stored, std::filesystem::file_size(stored) - 100);
  tw->LoadSceneFile(scene);
  w = Warnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("cannot be read"), std::string::npos) << w[0];
  EXPECT_FALSE(nav.meshFromStore());
  ASSERT_TRUE(nav.navMesh());
  std::filesystem::remove(stored);
}

// Nothing in the scene asks for navigation at load: the stored mesh is read when the first agent
// needs one.
TEST(StoredNavMesh, FirstAgentOfASceneReadsTheStoredMesh) {
  lstest::TestWorld tw;
  const auto scene = tw.write("late_nav.json", SceneText(10, false));
  tw->LoadSceneFile(scene);
  ASSERT_EQ(tw->findService<NavigationService>(), nullptr);
  {
    NavigationService& nav = tw->service<NavigationService>();
    ASSERT_TRUE(nav.Rebake());
    std::string err;
    ASSERT_TRUE(nav.SaveNavMesh(NavigationService::StoredMeshFile(scene), &err)) << err;
  }
  tw->LoadSceneFile(scene);  // the service stays; a new world would not have one
  lstest::TestWorld late;
  late->LoadSceneFile(scene);
  ASSERT_EQ(late->findService<NavigationService>(), nullptr);
  Debug::TakeBuffered();
  GameObject* go = late->CreateGameObject("Walker");
  go->transform().setPosition({-6, 0, 6});
  go->AddComponent<NavMeshAgent>();
  late.frames(1);
  auto* nav = late->findService<NavigationService>();
  ASSERT_TRUE(nav && nav->navMesh());
  EXPECT_TRUE(nav->meshFromStore());
  EXPECT_TRUE(Warnings().empty());
  std::filesystem::remove(NavigationService::StoredMeshFile(scene));
}

// Every shipped scene with something to walk on has its stored mesh, baked from the geometry and
// links the scene has today; after changing a scene's static geometry run build/<preset>/tools/navbake.
TEST(StoredNavMesh, EveryShippedSceneHasACurrentStoredMesh) {
  lstest::TestWorld tw;
  tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(tw.world());
  NavigationService& nav = tw->service<NavigationService>();
  int withMesh = 0;
  for (const SceneInfo& s : std::vector<SceneInfo>(tw->buildTable())) {
    Debug::TakeBuffered();
    tw->LoadSceneNow(s.buildIndex);
    const auto file = NavigationService::StoredMeshFile(Assets::Resolve(s.path));
    const NavigationService::BakeInputs in = nav.CollectInputs();
    if (in.tris.empty()) {
      EXPECT_FALSE(std::filesystem::exists(file)) << s.name << " has no static geometry but a stored mesh " << file;
      continue;
    }
    ++withMesh;
    std::ifstream f(file, std::ios::binary);
    ASSERT_TRUE(f) << s.name << ": no stored navmesh " << file << "; run navbake";
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    uint64_t hash = 0;
    ASSERT_TRUE(NavMesh::StoredInputHash(bytes, hash)) << file;
    EXPECT_EQ(hash, in.hash) << s.name << ": " << file << " is stale (the static geometry or links changed); run navbake";
    EXPECT_TRUE(nav.meshFromStore()) << s.name;
    EXPECT_TRUE(Warnings().empty()) << s.name;
  }
  EXPECT_GE(withMesh, 5);
}

// A stored mesh answers path queries exactly as the mesh baked at load would (same corners, so
// agents walk the same way and scripted fights play out as before).
TEST(StoredNavMesh, ShippedScenesFindTheSamePathsAsABakeAtLoad) {
  lstest::TestWorld tw;
  tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(tw.world());
  NavigationService& nav = tw->service<NavigationService>();
  Random::InitState(7);
  for (const SceneInfo& s : std::vector<SceneInfo>(tw->buildTable())) {
    tw->LoadSceneNow(s.buildIndex);
    if (!nav.meshFromStore()) continue;
    const std::shared_ptr<NavMesh> stored = nav.sharedNavMesh();
    ASSERT_TRUE(nav.Rebake()) << s.name;
    const NavMesh& baked = *nav.navMesh();
    ASSERT_NE(&baked, stored.get());
    const Vector3 lo = baked.boundsMin(), hi = baked.boundsMax();
    int paths = 0;
    for (int i = 0; i < 5000 && paths < 60; ++i) {
      auto pick = [&] {
        return Vector3(Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y), Random::Range(lo.z, hi.z));
      };
      NavMeshHit a, b;
      if (!baked.SamplePosition(pick(), a, 20) || !baked.SamplePosition(pick(), b, 20)) continue;
      NavMeshPath pb, ps;
      const bool okb = baked.CalculatePath(a.position, b.position, pb);
      const bool oks = stored->CalculatePath(a.position, b.position, ps);
      ASSERT_EQ(okb, oks) << s.name;
      EXPECT_EQ(pb.status, ps.status) << s.name;
      ASSERT_EQ(pb.corners.size(), ps.corners.size()) << s.name << " path " << paths;
      for (size_t c = 0; c < pb.corners.size(); ++c) EXPECT_EQ(pb.corners[c], ps.corners[c]) << s.name;
      ++paths;
    }
    EXPECT_GE(paths, 20) << s.name;
  }
}
