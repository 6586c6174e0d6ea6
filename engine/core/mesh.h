#pragma once
// Triangle meshes shared by rendering, physics and navigation, and the built-in primitives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Mesh {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  bool placeholder = false;       // stands in for a model file that is missing or broken

  Vector3 boundsMin() const;
  Vector3 boundsMax() const;

  // Unit primitives centred on the origin (cube 1x1x1, sphere diameter 1, capsule height 2 and
  // diameter 1, cylinder height 2 and diameter 1, plane 10x10 facing +Y, quad 1x1 facing -Z).
  static std::shared_ptr<const Mesh> Primitive(const std::string& name);  // null when unknown
};

// Static walkable geometry for navigation baking, gathered from whatever module owns it (colliders).
using StaticGeometryProvider = std::function<void(std::vector<Vector3>& verts, std::vector<int>& tris)>;
void AddStaticGeometryProvider(StaticGeometryProvider p);
void CollectStaticGeometry(std::vector<Vector3>& verts, std::vector<int>& tris);

}  // namespace engine
