/*
 * Builds the primitive meshes in code, measures mesh bounds and gathers navigation geometry from
 * registered callbacks. Mesh::Primitive builds a shape on first request through AddQuad,
 * Capsuleish or Cylinder, then hands out the same cached object. The builders keep positions,
 * normals and uvs equal in length, since one index addresses all three. CollectStaticGeometry runs
 * the callbacks in the order they were added.
 */
#include "engine/core/mesh.h"

#include <cmath>
#include <map>
#include <mutex>

namespace engine {

// An empty mesh reports zero for both bounds, the same as a single point at the origin.
Vector3 Mesh::boundsMin() const {
  if (positions.empty()) return vec3::zero;
  Vector3 m = positions[0];
  for (auto& p : positions) m = glm::min(m, p);
  return m;
}
Vector3 Mesh::boundsMax() const {
  if (positions.empty()) return vec3::zero;
  Vector3 m = positions[0];
  for (auto& p : positions) m = glm::max(m, p);
  return m;
}

namespace {

void AddQuad(Mesh& m, Vector3 c, Vector3 u, Vector3 v, Vector3 n) {
  // Corners c +- u +- v, wound counter-clockwise seen from n.
  uint32_t b = uint32_t(m.positions.size());
  Vector3 p[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
  Vector2 t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(p[i]);
    m.normals.push_back(n);
    m.uvs.push_back(t[i]);
  }
  // Picks the index order whose cross product points along n, so callers may pass u and v in
  // either order. For the plane, cross(u, v) is (0, -25, 0) against an up normal, so the second
  // order is used.
  if (glm::dot(glm::cross(u, v), n) > 0) m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  else m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

std::shared_ptr<Mesh> Cube() {
  auto m = std::make_shared<Mesh>();
  m->name = "cube";
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (int s = -1; s <= 1; s += 2) {
      // Faces share no vertices, because each needs its own normal: 6 faces give 24 vertices and
      // 36 indices.
      Vector3 n = axes[a] * float(s);
      Vector3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
      AddQuad(*m, n * 0.5f, u, v, n);
    }
  return m;
}

// A sphere of `radius` with its equator band stretched by `halfCylinder` (capsule when > 0).
std::shared_ptr<Mesh> Capsuleish(const char* name, float radius, float halfCylinder) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  const int rings = 16, segs = 24;
  for (int r = 0; r <= rings; ++r) {
    float phi = float(M_PI) * r / rings;  // 0 top .. pi bottom
    float y = std::cos(phi), rr = std::sin(phi);
    // The equator ring (r = 8) moves up with the top half. With radius and halfCylinder both 0.5
    // the poles end at y = 1 and -1.
    float off = r <= rings / 2 ? halfCylinder : -halfCylinder;
    // s runs to segs inclusive: the seam vertex is repeated so that u can be 0 on one side and 1
    // on the other, making 25 vertices per ring.
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * float(M_PI) * s / segs;
      Vector3 n(rr * std::cos(th), y, rr * std::sin(th));
      m->positions.push_back(n * radius + Vector3(0, off, 0));
      m->normals.push_back(n);
      m->uvs.push_back({float(s) / segs, 1 - float(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = r * (segs + 1) + s, b = a + segs + 1;
      m->indices.insert(m->indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  if (halfCylinder > 0) {
    // The band between the two hemispheres.
    uint32_t mid = (rings / 2) * (segs + 1);
    uint32_t base = uint32_t(m->positions.size());
    for (int s = 0; s <= segs; ++s) {
      // Copied by value because the push_back calls below can reallocate normals.
      Vector3 n = m->normals[mid + s];
      m->positions.push_back(n * radius + Vector3(0, halfCylinder, 0));
      m->positions.push_back(n * radius - Vector3(0, halfCylinder, 0));
      m->normals.push_back(n);
      m->normals.push_back(n);
      m->uvs.push_back({float(s) / segs, 0.75f});
      m->uvs.push_back({float(s) / segs, 0.25f});
    }
    for (int s = 0; s < segs; ++s) {
      uint32_t a = base + 2 * s;
      m->indices.insert(m->indices.end(), {a, a + 2, a + 1, a + 2, a + 3, a + 1});
    }
  }
  return m;
}

std::shared_ptr<Mesh> Cylinder() {
  auto m = std::make_shared<Mesh>();
  m->name = "cylinder";
  const int segs = 24;
  for (int s = 0; s <= segs; ++s) {
    float th = 2 * float(M_PI) * s / segs;
    Vector3 n(std::cos(th), 0, std::sin(th));
    m->positions.push_back(n * 0.5f + Vector3(0, 1, 0));
    m->positions.push_back(n * 0.5f - Vector3(0, 1, 0));
    m->normals.push_back(n);
    m->normals.push_back(n);
    m->uvs.push_back({float(s) / segs, 1});
    m->uvs.push_back({float(s) / segs, 0});
  }
  for (int s = 0; s < segs; ++s) {
    uint32_t a = 2 * s;
    m->indices.insert(m->indices.end(), {a, a + 2, a + 1, a + 2, a + 3, a + 1});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? 1.f : -1.f;
    Vector3 n(0, y, 0);
    // The rim is added again for the cap, since the wall vertices there carry sideways normals.
    // Each cap is a centre at c and 25 rim vertices from c + 1.
    uint32_t c = uint32_t(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back(n);
    m->uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * float(M_PI) * s / segs;
      m->positions.push_back({0.5f * std::cos(th), y, 0.5f * std::sin(th)});
      m->normals.push_back(n);
      m->uvs.push_back({0.5f + 0.5f * std::cos(th), 0.5f + 0.5f * std::sin(th)});
    }
    for (int s = 0; s < segs; ++s) {
      uint32_t a = c + 1 + s;
      if (cap == 0) m->indices.insert(m->indices.end(), {c, a + 1, a});
      else m->indices.insert(m->indices.end(), {c, a, a + 1});
    }
  }
  return m;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Primitive(const std::string& name) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  // Held while building too, so two threads asking for the same name get one mesh.
  std::lock_guard lock(mu);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "cube") m = Cube();
  else if (name == "sphere") m = Capsuleish("sphere", 0.5f, 0);
  else if (name == "capsule") m = Capsuleish("capsule", 0.5f, 0.5f);
  else if (name == "cylinder") m = Cylinder();
  else if (name == "plane") {
    m = std::make_shared<Mesh>();
    m->name = "plane";
    AddQuad(*m, vec3::zero, Vector3(5, 0, 0), Vector3(0, 0, 5), vec3::up);
  } else if (name == "quad") {
    m = std::make_shared<Mesh>();
    m->name = "quad";
    AddQuad(*m, vec3::zero, Vector3(0.5f, 0, 0), Vector3(0, 0.5f, 0), vec3::back);
  }
  if (m) cache[name] = m;
  return m;
}

namespace {
// A local static is created on first use, so providers can be added from static initialisers in
// other files.
std::vector<StaticGeometryProvider>& Providers() {
  static std::vector<StaticGeometryProvider> p;
  return p;
}
}  // namespace

void AddStaticGeometryProvider(StaticGeometryProvider p) { Providers().push_back(std::move(p)); }

void CollectStaticGeometry(std::vector<Vector3>& verts, std::vector<int>& tris) {
  // The buffers are not cleared between providers. A provider must not add another while this loop
  // runs, because push_back could invalidate the iterators.
  for (auto& p : Providers()) p(verts, tris);
}

}  // namespace engine
