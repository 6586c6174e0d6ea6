/*
 * Turns a glTF model into one Mesh in the engine's left-handed space. LoadMesh is the cached way
 * in: it tries the primitive names, then resolves the reference and calls LoadGltf, which splits a
 * .glb into its JSON and binary chunks or parses a plain .gltf. ParseGltf then picks a mesh, finds
 * its node matrix and merges its primitives, pulling numbers through a Reader that decodes each
 * buffer when it is first needed. Content these steps reject ends in a ContentError rather than a
 * partial mesh.
 */
#include "engine/render/gltf.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/assets.h"

namespace engine {

namespace {

// Opened in binary mode and read through stream buffer iterators, so every byte arrives unchanged,
// whitespace included. `where` only serves the error message.
std::vector<uint8_t> readFile(const std::filesystem::path& p, const std::string& where) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw ContentError(where + ": cannot open " + p.string());
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns 0 for an unknown type; Reader::read turns that into an error before it divides up any
// data.
size_t componentSize(int type) {
  switch (type) {
    case 5120: case 5121: return 1;  // byte, unsigned byte
    case 5122: case 5123: return 2;  // short, unsigned short
    case 5125: case 5126: return 4;  // unsigned int, float
    default: return 0;
  }
}

// Matrix types also give 0, which never equals the 1, 2 or 3 components the callers ask for, so
// read() rejects them.
int componentCount(const std::string& t) {
  if (t == "SCALAR") return 1;
  if (t == "VEC2") return 2;
  if (t == "VEC3") return 3;
  if (t == "VEC4") return 4;
  return 0;
}

// Access to one document's accessors and buffers. It holds references and pointers to the JSON and
// the BIN chunk, so both must outlive it; `bin` is null when the model is not a .glb.
struct Reader {
  const json& doc;
  std::filesystem::path baseDir;
  std::string where;
  const std::vector<uint8_t>* bin;
  std::map<int, std::vector<uint8_t>> buffers;

  [[noreturn]] void fail(const std::string& what) const { throw ContentError(where + ": " + what); }

  // The checks come first because operator[] on a const json must not be given a key or index that
  // does not exist.
  const json& at(const char* array, int i) const {
    if (!doc.contains(array) || !doc[array].is_array() || i < 0 || size_t(i) >= doc[array].size())
      fail(std::string("/") + array + "/" + std::to_string(i) + " does not exist");
    return doc[array][size_t(i)];
  }

  // Loads buffer `i` once and keeps it. The returned reference stays valid while other buffers are
  // added, since std::map does not move its elements.
  const std::vector<uint8_t>& buffer(int i) {
    auto it = buffers.find(i);
    if (it != buffers.end()) return it->second;
    const json& b = at("buffers", i);
    std::vector<uint8_t> data;
    if (!b.contains("uri")) {
      // A buffer without a uri means the .glb's BIN chunk, so it has no bytes to offer in a plain
      // .gltf.
      if (!bin) fail("/buffers/" + std::to_string(i) + " has no uri and the file is not a .glb");
      data = *bin;
    } else {
      std::string uri = b["uri"].get<std::string>();
      if (uri.rfind("data:", 0) == 0) {
        // The header ends at the first comma: in "data:application/octet-stream;base64,AAAA" the
        // payload starts just after it.
        size_t comma = uri.find(',');
        if (comma == std::string::npos || uri.substr(0, comma).find(";base64") == std::string::npos)
          fail("/buffers/" + std::to_string(i) + "/uri: only base64 data URIs are supported");
        try {
          data = DecodeBase64(std::string_view(uri).substr(comma + 1));
        } catch (const ContentError& e) {
          fail("/buffers/" + std::to_string(i) + "/uri: " + e.what());
        }
      } else {
        // Buffers live beside the model; a URI must not climb out of its folder.
        std::filesystem::path rel(uri);
        if (rel.is_absolute() || uri.find("..") != std::string::npos)
          fail("/buffers/" + std::to_string(i) + "/uri: \"" + uri + "\" must be a file beside the model");
        data = readFile(baseDir / rel, where);
      }
    }
    // Only too few bytes is an error. Extra ones are fine, as a BIN chunk may carry padding after
    // the declared length.
    size_t declared = b.value("byteLength", size_t(0));
    if (data.size() < declared)
      fail("/buffers/" + std::to_string(i) + " holds " + std::to_string(data.size()) + " bytes, byteLength says " +
           std::to_string(declared));
    return buffers[i] = std::move(data);
  }

  // Reads accessor `i` as floats (n components each) or as integers.
  template <class Out>
  std::vector<Out> read(int i, int wantComponents, const char* what) {
    const json& a = at("accessors", i);
    std::string p = "/accessors/" + std::to_string(i);
    int ctype = a.value("componentType", 0);
    // Accessor values pass through double on their way to Out. It holds every 32-bit integer
    // exactly, so large indices survive, which a float would not guarantee.
    size_t csize = componentSize(ctype);
    int comps = componentCount(a.value("type", std::string()));
    size_t count = a.value("count", size_t(0));
    if (!csize) fail(p + "/componentType " + std::to_string(ctype) + " is not a glTF component type");
    if (comps != wantComponents)
      fail(p + ": " + what + " needs " + std::to_string(wantComponents) + " components, the accessor has " +
           std::to_string(comps));
    std::vector<Out> out(count * size_t(comps));
    // The vector was value-initialised above, so returning it here gives `count` elements of
    // zeros.
    if (!a.contains("bufferView")) return out;  // all zeros, as the format says
    const json& v = at("bufferViews", a["bufferView"].get<int>());
    const std::vector<uint8_t>& buf = buffer(v.value("buffer", 0));
    size_t elem = csize * size_t(comps);
    size_t stride = v.value("byteStride", size_t(0));
    // A stride of 0 means tightly packed. With interleaved float positions and normals the stride
    // is 24 while elem is 12, so element 2 begins 48 bytes after start.
    if (!stride) stride = elem;
    // The accessor's offset is relative to its view and the view's to the buffer, so the two add
    // up.
    size_t start = v.value("byteOffset", size_t(0)) + a.value("byteOffset", size_t(0));
    size_t viewEnd = v.value("byteOffset", size_t(0)) + v.value("byteLength", size_t(0));
    if (count && (start + (count - 1) * stride + elem > viewEnd || viewEnd > buf.size()))
      fail(p + ": reads past the end of its buffer");
    bool normalized = a.value("normalized", false);
    for (size_t k = 0; k < count; ++k) {
      const uint8_t* src = buf.data() + start + k * stride;
      for (int c = 0; c < comps; ++c) {
        // The values are copied out with memcpy because nothing guarantees that the source bytes
        // are aligned for their type.
        const uint8_t* s = src + size_t(c) * csize;
        double val = 0;
        switch (ctype) {
          // Signed types have one more negative value than positive: -128 / 127 is about -1.008,
          // so the result is clamped to -1. The 16-bit case below does the same.
          case 5120: { int8_t x; std::memcpy(&x, s, 1); val = normalized ? std::max(x / 127.0, -1.0) : x; break; }
          case 5121: { uint8_t x = *s; val = normalized ? x / 255.0 : x; break; }
          case 5122: { int16_t x; std::memcpy(&x, s, 2); val = normalized ? std::max(x / 32767.0, -1.0) : x; break; }
          case 5123: { uint16_t x; std::memcpy(&x, s, 2); val = normalized ? x / 65535.0 : x; break; }
          case 5125: { uint32_t x; std::memcpy(&x, s, 4); val = x; break; }
          case 5126: { float x; std::memcpy(&x, s, 4); val = x; break; }
        }
        out[k * size_t(comps) + size_t(c)] = static_cast<Out>(val);
      }
    }
    return out;
  }
};

// Smooth normals for the vertices and triangles added from the given starts to the end of the
// mesh; primitives merged earlier keep theirs. Call it only after this primitive's indices are
// appended, because the faces are read from them.
void computeNormals(Mesh& m, size_t firstVertex, size_t firstIndex) {
  for (size_t i = firstVertex; i < m.positions.size(); ++i) m.normals[i] = Vector3(0);
  for (size_t t = firstIndex; t + 2 < m.indices.size(); t += 3) {
    Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // Our meshes are wound so that the plain cross product of the edges points outwards.
    Vector3 n = glm::cross(b - a, c - a);
    // The cross product is not normalised first, so its length, twice the triangle's area, weights
    // the sum: large faces pull a shared normal harder, and a degenerate triangle adds nothing.
    for (int k = 0; k < 3; ++k) m.normals[m.indices[t + size_t(k)]] += n;
  }
  // A vertex with no usable face has a zero sum; it gets straight up instead of a division by
  // zero.
  for (size_t i = firstVertex; i < m.positions.size(); ++i) {
    float len = glm::length(m.normals[i]);
    m.normals[i] = len > 0 ? m.normals[i] / len : Vector3(0, 1, 0);
  }
}

// The world matrix (in glTF space) of the first node that shows mesh `meshIndex`, parents included;
// identity when no node does. Exporters often put the model's rotation or scale on its node.
glm::mat4 meshNodeMatrix(const json& doc, int meshIndex) {
  if (!doc.contains("nodes") || !doc["nodes"].is_array()) return glm::mat4(1);
  const json& nodes = doc["nodes"];
  auto local = [&](const json& n) {
    // A full matrix takes precedence over translation, rotation and scale. Its 16 numbers are
    // column by column, as in glm, so elements 12 to 14 land in m[3], the translation.
    if (n.contains("matrix") && n["matrix"].is_array() && n["matrix"].size() == 16) {
      glm::mat4 m;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = n["matrix"][size_t(c * 4 + r)].get<float>();
      return m;
    }
    // Parts the node leaves out keep these identity values: no move, no turn, scale 1.
    glm::vec3 t(0), sc(1);
    glm::quat q(1, 0, 0, 0);
    if (n.contains("translation")) t = {n["translation"][0].get<float>(), n["translation"][1].get<float>(), n["translation"][2].get<float>()};
    if (n.contains("rotation"))  // x, y, z, w
      q = glm::quat(n["rotation"][3].get<float>(), n["rotation"][0].get<float>(), n["rotation"][1].get<float>(), n["rotation"][2].get<float>());
    if (n.contains("scale")) sc = {n["scale"][0].get<float>(), n["scale"][1].get<float>(), n["scale"][2].get<float>()};
    // Read from the right: a point is scaled, then rotated, then moved. Another order would scale
    // or turn the translation too.
    return glm::translate(glm::mat4(1), t) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), sc);
  };
  int found = -1;
  // A mesh shown by several nodes takes the pose of the lowest-numbered one; the other instances
  // are not added.
  for (size_t i = 0; i < nodes.size() && found < 0; ++i)
    if (nodes[i].value("mesh", -1) == meshIndex) found = int(i);
  if (found < 0) return glm::mat4(1);
  glm::mat4 m = local(nodes[size_t(found)]);
  // Walk up through the parents (at most as many steps as there are nodes: a cycle stops there).
  int cur = found;
  for (size_t guard = 0; guard < nodes.size(); ++guard) {
    int parent = -1;
    // glTF nodes list their children but not their parent, so each step up searches all nodes for
    // one that names `cur`.
    for (size_t i = 0; i < nodes.size() && parent < 0; ++i)
      if (nodes[i].contains("children"))
        for (const json& c : nodes[i]["children"])
          if (c.is_number_integer() && c.get<int>() == cur) parent = int(i);
    if (parent < 0) break;
    // The parent goes on the left, so its transform applies after everything gathered below it.
    m = local(nodes[size_t(parent)]) * m;
    cur = parent;
  }
  return m;
}

}  // namespace

// Each character adds 6 bits to `acc`, and a byte is taken from the top as soon as 8 are waiting.
// For "TWFu", T = 19 and W = 22 give 19 * 64 + 22 = 1238 with 12 bits; 1238 >> 4 = 77 is the first
// byte, 'M', and 4 bits stay for the next.
std::vector<uint8_t> DecodeBase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // Both the standard alphabet and the URL one ('-' and '_') are accepted.
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Padding ends the data. Bits left over that do not fill a byte are dropped: "TQ==" gives one
    // byte and 4 unused bits.
    if (c == '=') break;
    if (c == '\n' || c == '\r' || c == ' ') continue;
    int v = value(c);
    if (v < 0) throw ContentError("bad base64 character at offset " + std::to_string(i));
    // Old bits run off the top of `acc` without harm: it is unsigned, and no more than the lowest
    // 12 bits are ever still needed.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::shared_ptr<Mesh> ParseGltf(const json& doc, const std::filesystem::path& baseDir, const std::string& where,
                                const std::vector<uint8_t>* binChunk, const std::string& meshName) {
  if (!doc.is_object()) throw ContentError(where + ": not a glTF document");
  std::string version = doc.contains("asset") ? doc["asset"].value("version", std::string()) : std::string();
  // rfind at position 0 tests for a prefix. A missing asset or version leaves an empty string,
  // which fails here too.
  if (version.rfind("2", 0) != 0)
    throw ContentError(where + ": /asset/version is \"" + version + "\", only glTF 2.0 is read");
  Reader r{doc, baseDir, where, binChunk, {}};
  if (!doc.contains("meshes") || !doc["meshes"].is_array() || doc["meshes"].empty())
    r.fail("/meshes: the file holds no mesh");
  int meshIndex = 0;
  // With a name given, the first mesh bearing it wins. All names are collected along the way so
  // that the error can list what the file offers.
  if (!meshName.empty()) {
    meshIndex = -1;
    std::string names;
    for (size_t i = 0; i < doc["meshes"].size(); ++i) {
      const json& m = doc["meshes"][i];
      std::string n = m.is_object() ? m.value("name", std::string()) : std::string();
      if (n == meshName && meshIndex < 0) meshIndex = int(i);
      names += (names.empty() ? "" : ", ") + n;
    }
    if (meshIndex < 0) r.fail("no mesh named \"" + meshName + "\" (the file has: " + names + ")");
  }
  const std::string mp = "/meshes/" + std::to_string(meshIndex);
  const json& mesh = doc["meshes"][size_t(meshIndex)];
  auto out = std::make_shared<Mesh>();
  out->name = mesh.value("name", std::string("mesh"));
  if (!mesh.contains("primitives") || !mesh["primitives"].is_array()) r.fail(mp + "/primitives is missing");
  size_t pi = 0;
  try {
    const glm::mat4 node = meshNodeMatrix(doc, meshIndex);
    // Normals need the inverse transpose to stay perpendicular under uneven scale: where the node
    // doubles x, a normal's x is halved before it is normalised again.
    const glm::mat3 nodeN = glm::transpose(glm::inverse(glm::mat3(node)));
    // A negative determinant means the node itself mirrors the mesh, for example a scale of (-1,
    // 1, 1); this decides the winding below.
    const bool flips = glm::determinant(glm::mat3(node)) < 0;
    for (const json& prim : mesh["primitives"]) {
      std::string p = mp + "/primitives/" + std::to_string(pi++);
      int mode = prim.value("mode", 4);
      if (mode != 4) r.fail(p + "/mode " + std::to_string(mode) + ": only triangle lists are read");
      if (!prim.contains("attributes") || !prim["attributes"].contains("POSITION"))
        r.fail(p + "/attributes/POSITION is missing");
      const json& attrs = prim["attributes"];
      std::vector<float> pos = r.read<float>(attrs["POSITION"].get<int>(), 3, "POSITION");
      size_t n = pos.size() / 3;
      std::vector<float> nrm, uv;
      if (attrs.contains("NORMAL")) nrm = r.read<float>(attrs["NORMAL"].get<int>(), 3, "NORMAL");
      if (attrs.contains("TEXCOORD_0")) uv = r.read<float>(attrs["TEXCOORD_0"].get<int>(), 2, "TEXCOORD_0");
      if (!nrm.empty() && nrm.size() != pos.size()) r.fail(p + ": NORMAL and POSITION counts differ");
      if (!uv.empty() && uv.size() / 2 != n) r.fail(p + ": TEXCOORD_0 and POSITION counts differ");
      // Where this primitive starts in the merged mesh. Its own indices count from 0, so `base` is
      // added to each, and computeNormals begins at these two places.
      size_t base = out->positions.size(), firstIndex = out->indices.size();
      for (size_t i = 0; i < n; ++i) {
        // The node matrix is applied while still in glTF space; x is negated only afterwards, for
        // positions and normals alike.
        glm::vec3 pp = glm::vec3(node * glm::vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
        out->positions.emplace_back(-pp.x, pp.y, pp.z);
        glm::vec3 nn = nrm.empty() ? glm::vec3(0, 1, 0) : glm::normalize(nodeN * glm::vec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]));
        out->normals.push_back(nrm.empty() ? Vector3(0, 1, 0) : Vector3(-nn.x, nn.y, nn.z));
        // glTF puts v = 0 at the top of the image; our textures (and GL) count from the bottom.
        out->uvs.push_back(uv.empty() ? Vector2(0) : Vector2(uv[i * 2], 1.f - uv[i * 2 + 1]));
      }
      std::vector<uint32_t> idx;
      if (prim.contains("indices")) {
        idx = r.read<uint32_t>(prim["indices"].get<int>(), 1, "indices");
      } else {
        // With no index accessor the vertices are used in order, three to a triangle.
        idx.resize(n);
        for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
      }
      // Both checks must precede the loop below, which reads idx three at a time, and
      // computeNormals, which uses the stored indices unchecked.
      if (idx.size() % 3) r.fail(p + ": index count " + std::to_string(idx.size()) + " is not a multiple of 3");
      for (uint32_t i : idx)
        if (i >= n) r.fail(p + ": index " + std::to_string(i) + " is past the " + std::to_string(n) + " vertices");
      // Mirroring x turns the winding round: swap two corners of every triangle back.
      // A mirroring node matrix turns it once more.
      for (size_t t = 0; t < idx.size(); t += 3) {
        // With base 4, the triangle 0, 1, 2 becomes 4, 6, 5; under a mirroring node it stays 4, 5,
        // 6, since the two reversals cancel.
        out->indices.push_back(uint32_t(base) + idx[t]);
        out->indices.push_back(uint32_t(base) + idx[flips ? t + 1 : t + 2]);
        out->indices.push_back(uint32_t(base) + idx[flips ? t + 2 : t + 1]);
      }
      if (nrm.empty()) computeNormals(*out, base, firstIndex);
    }
  } catch (const json::exception& e) {
    // Missing keys and wrong value types met in the loop surface as json exceptions; rethrown
    // here, they name the file like the other errors.
    r.fail(std::string("malformed glTF: ") + e.what());
  }
  return out;
}

std::shared_ptr<Mesh> LoadGltf(const std::filesystem::path& file, const std::string& meshName) {
  std::string where = file.string() + (meshName.empty() ? "" : "#" + meshName);
  std::vector<uint8_t> bytes = readFile(file, where);
  // memcpy reads the number at any alignment, in the machine's byte order; glb files are
  // little-endian.
  auto u32 = [&](size_t off) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + off, 4);
    return v;
  };
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    // .glb: header, then a JSON chunk and an optional BIN chunk.
    if (u32(4) != 2) throw ContentError(where + ": only glb version 2 is read");
    size_t off = 12;
    json doc;
    std::vector<uint8_t> bin;
    bool haveJson = false;
    // Each chunk has an 8-byte header of length and type. Fewer than 8 bytes at the end cannot
    // hold one and are ignored.
    while (off + 8 <= bytes.size()) {
      uint32_t len = u32(off), type = u32(off + 4);
      if (off + 8 + len > bytes.size()) throw ContentError(where + ": glb chunk at byte " + std::to_string(off) + " is cut short");
      const uint8_t* data = bytes.data() + off + 8;
      // Chunk types are four ASCII letters read as a little-endian number: here "JSON", below
      // "BIN" with a zero byte. Other types are stepped over.
      if (type == 0x4E4F534A) {
        // The last argument turns exceptions off, so a syntax error gives a discarded value to
        // test for.
        doc = json::parse(data, data + len, nullptr, false);
        if (doc.is_discarded()) throw ContentError(where + ": the glb JSON chunk does not parse");
        haveJson = true;
      } else if (type == 0x004E4942) {
        bin.assign(data, data + len);
      }
      off += 8 + len;
    }
    if (!haveJson) throw ContentError(where + ": the glb file has no JSON chunk");
    // `bin` is passed even when there was no BIN chunk; a buffer that relies on it then comes out
    // empty and fails its byteLength check.
    return ParseGltf(doc, file.parent_path(), where, &bin, meshName);
  }
  json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded()) throw ContentError(where + ": not valid JSON");
  return ParseGltf(doc, file.parent_path(), where, nullptr, meshName);
}

// The cache holds each mesh for the life of the program, so callers asking for the same model
// share one object.
std::shared_ptr<const Mesh> LoadMesh(const std::string& nameOrRef) {
  if (auto p = Mesh::Primitive(nameOrRef)) return p;
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  std::string ref = nameOrRef, part;
  // "asset:models/weapons/pistol.gltf#slide" splits into the file reference and the part "slide".
  // The part must come off first, or it would end up in the file's extension.
  if (size_t hash = ref.find('#'); hash != std::string::npos) {
    part = ref.substr(hash + 1);
    ref.resize(hash);
  }
  // The part belongs to the key, so two parts of one file are separate entries, each read from the
  // file on its own first use.
  std::string key = Assets::Normalise(ref) + (part.empty() ? "" : "#" + part);
  // Held through the load as well, so two threads wanting the same new model do not both read it;
  // loads of different models wait for each other too.
  std::lock_guard<std::mutex> g(lock);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::filesystem::path file = Assets::Resolve(Assets::Normalise(ref));
  std::string ext = file.extension().string();
  if (ext != ".gltf" && ext != ".glb")
    throw ContentError("mesh \"" + nameOrRef +
                       "\": neither a primitive (cube, sphere, capsule, cylinder, plane, quad) nor a .gltf/.glb model");
  std::shared_ptr<const Mesh> m = LoadGltf(file, part);
  // Reached only when loading succeeded. After an exception nothing is cached, and the next call
  // tries again.
  cache[key] = m;
  return m;
}

}  // namespace engine
