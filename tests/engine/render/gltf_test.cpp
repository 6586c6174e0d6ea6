/*
 * Builds small glTF models in memory, writes them to a temporary folder and checks what LoadGltf
 * makes of them. QuadFile supplies one textured quad as raw bytes plus the JSON describing them; a
 * test edits that JSON, writes it through the Gltf fixture and loads the resulting path. The
 * expected values pin down the conversion into engine space: x mirrored, v flipped, triangles
 * wound to agree with their normals, node transforms baked in. Broken input must raise
 * ContentError with a message that names the problem. The last two tests cover LoadMesh and
 * DecodeBase64 without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/render/gltf.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit letters, highest first, so "Man"
// gives "TWFu". The bound i + 2 < d.size() avoids a size_t underflow on empty input, which yields
// an empty string.
std::string Base64(const std::vector<uint8_t>& d) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < d.size(); i += 3) {
    uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i + 2];
    for (int k = 3; k >= 0; --k) out += t[(v >> (6 * k)) & 63];
  }
  // One byte left over: its 8 bits fill two letters, the second padded with zero bits, and "=="
  // completes the group of four. "M" gives "TQ==".
  if (i + 1 == d.size()) {
    uint32_t v = uint32_t(d[i]) << 16;
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == d.size()) {
    uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8);
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Appends the raw memory of the elements in host byte order and with no alignment padding, so T
// must be trivially copyable. The old size is read before the resize because it is where the new
// bytes start.
template <class T>
void Append(std::vector<uint8_t>& buf, const std::vector<T>& v) {
  size_t at = buf.size();
  buf.resize(at + v.size() * sizeof(T));
  std::memcpy(buf.data() + at, v.data(), v.size() * sizeof(T));
}

// One quad in glTF's right-handed space facing +Z (towards a glTF viewer), wound counter-clockwise.
struct QuadFile {
  std::vector<uint8_t> bin;
  json doc;
  QuadFile(bool withNormals = true, bool shortIndices = true) {
    std::vector<float> pos = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<float> nrm = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<float> uv = {0, 1, 1, 1, 1, 0, 0, 0};
    Append(bin, pos);
    // Without normals this equals uvOff, and buffer view 1 overlaps the data after the positions.
    // That view stays in the document so the numbering holds, but no attribute refers to it.
    size_t nrmOff = bin.size();
    if (withNormals) Append(bin, nrm);
    size_t uvOff = bin.size();
    Append(bin, uv);
    size_t idxOff = bin.size();
    if (shortIndices) Append(bin, std::vector<uint16_t>{0, 1, 2, 0, 2, 3});
    else Append(bin, std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    size_t idxLen = bin.size() - idxOff;
    // The numbers are indices into the accessors array below: 0 positions, 1 normals, 2 uvs, 3
    // indices. TEXCOORD_0 is 2 even when NORMAL is left out.
    json attrs = {{"POSITION", 0}, {"TEXCOORD_0", 2}};
    if (withNormals) attrs["NORMAL"] = 1;
    doc = {{"asset", {{"version", "2.0"}}},
           {"buffers", json::array({{{"byteLength", bin.size()}}})},
           {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
                                        {{"buffer", 0}, {"byteOffset", nrmOff}, {"byteLength", 48}},
                                        {{"buffer", 0}, {"byteOffset", uvOff}, {"byteLength", 32}},
                                        {{"buffer", 0}, {"byteOffset", idxOff}, {"byteLength", idxLen}}})},
           {"accessors", json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
                                      {{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
                                      {{"bufferView", 2}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
                                      {{"bufferView", 3}, {"componentType", shortIndices ? 5123 : 5125}, {"count", 6},
                                       {"type", "SCALAR"}}})},
           {"meshes", json::array({{{"name", "quad"}, {"primitives", json::array({{{"attributes", attrs}, {"indices", 3}}})}}})}};
  }
  // Works on a copy, so doc itself keeps a buffer without a uri. The .glb test relies on that,
  // since there the bytes come from the container's BIN chunk.
  json embedded() const {
    json d = doc;
    d["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
    return d;
  }
};

// A test's name as one folder name: parameterised names hold a '/', which would leave the parent
// folder behind.
inline std::string SafeName(std::string name) {
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

class Gltf : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep the folders apart when several tests run at once, so
    // TearDown can delete the whole folder.
    dir = fs::temp_directory_path() / ("ls_gltf_" + std::to_string(::getpid()) + "_" +
                                       SafeName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed to the loader.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  // Every triangle's edge cross product must point along its vertex normals (the engine's winding).
  static void ExpectOutwardWinding(const Mesh& m) {
    // Looks at the normal of each triangle's first vertex only, which is enough for a flat quad
    // whose corners share one normal. An empty index list passes without checking anything, so
    // tests that need triangles must assert the count themselves.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[t]]), 0) << "triangle " << t / 3;
    }
  }
};

TEST_F(Gltf, EmbeddedBufferIsMirroredIntoOurSpace) {
  QuadFile q;
  auto m = LoadGltf(write("quad.gltf", q.embedded().dump()));
  // These counts are asserted, not just expected, because the lines below index into the arrays.
  ASSERT_EQ(m->positions.size(), 4u);
  ASSERT_EQ(m->indices.size(), 6u);
  EXPECT_EQ(m->name, "quad");
  // x is mirrored, y and z kept.
  EXPECT_EQ(m->positions[1], Vector3(-1, 0, 0));
  EXPECT_EQ(m->positions[2], Vector3(-1, 1, 0));
  EXPECT_EQ(m->normals[0], Vector3(0, 0, 1));
  // glTF's v runs down the image; ours runs up.
  EXPECT_EQ(m->uvs[0], Vector2(0, 0));
  EXPECT_EQ(m->uvs[2], Vector2(1, 1));
  // Mirroring x alone would turn the faces over: (0,0,0), (-1,0,0), (-1,1,0) in file order has the
  // cross product (0,0,-1), against the normal (0,0,1). The check passes only if the loader also
  // reverses the order.
  ExpectOutwardWinding(*m);
}

// The embedded 16-bit file with stored normals is the reference; the same quad then arrives by two
// other routes and must match it.
TEST_F(Gltf, BinFileGlbAndComputedNormalsGiveTheSameMesh) {
  QuadFile withNormals;
  auto ref = LoadGltf(write("a.gltf", withNormals.embedded().dump()));

  // Separate .bin beside the model, 32-bit indices, no normals (computed).
  QuadFile q(false, false);
  std::ofstream(dir / "quad.bin", std::ios::binary).write(reinterpret_cast<const char*>(q.bin.data()), std::streamsize(q.bin.size()));
  json d = q.doc;
  d["buffers"][0]["uri"] = "quad.bin";
  auto fromBin = LoadGltf(write("b.gltf", d.dump()));
  ASSERT_EQ(fromBin->positions, ref->positions);
  ASSERT_EQ(fromBin->indices, ref->indices);
  // These normals are computed from the triangles instead of read, so they are compared with a
  // tolerance, while positions and indices must match exactly.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(fromBin->normals[i], ref->normals[i]), 0.f, 1e-5f);
  ExpectOutwardWinding(*fromBin);

  // .glb container: JSON chunk + BIN chunk, each padded to 4 bytes.
  std::string js = withNormals.doc.dump();
  while (js.size() % 4) js += ' ';
  std::vector<uint8_t> bin = withNormals.bin;
  while (bin.size() % 4) bin.push_back(0);
  std::vector<uint8_t> glb;
  auto u32 = [&](uint32_t v) { Append(glb, std::vector<uint32_t>{v}); };
  // The string_view leaves out the literal's terminating zero, so exactly four bytes are written.
  for (char c : std::string_view("glTF")) glb.push_back(uint8_t(c));
  u32(2);
  // The total length counts the 12-byte header, both 8-byte chunk headers and both padded chunks.
  // It must be worked out after the padding above.
  u32(uint32_t(12 + 8 + js.size() + 8 + bin.size()));
  u32(uint32_t(js.size()));
  // In little-endian order these bytes spell "JSON"; the tag of the second chunk spells "BIN" and
  // a zero byte.
  u32(0x4E4F534A);
  glb.insert(glb.end(), js.begin(), js.end());
  u32(uint32_t(bin.size()));
  u32(0x004E4942);
  glb.insert(glb.end(), bin.begin(), bin.end());
  std::ofstream(dir / "c.glb", std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
  auto fromGlb = LoadGltf(dir / "c.glb");
  EXPECT_EQ(fromGlb->positions, ref->positions);
  EXPECT_EQ(fromGlb->uvs, ref->uvs);
  EXPECT_EQ(fromGlb->indices, ref->indices);
}

TEST_F(Gltf, NodeTransformOfTheMeshIsBakedIn) {
  QuadFile q;
  json d = q.embedded();
  // Parent moves by z 2; the child holding the mesh doubles it and turns it 90 degrees about y.
  float s = std::sqrt(0.5f);
  // The rotation is a quaternion in x, y, z, w order, and sqrt(0.5) is both the sine and cosine of
  // 45 degrees, half the 90-degree turn. The parent's translation applies last, so it is neither
  // scaled nor turned.
  d["nodes"] = json::array({{{"children", {1}}, {"translation", {0, 0, 2}}},
                            {{"mesh", 0}, {"scale", {2, 2, 2}}, {"rotation", {0, s, 0, s}}}});
  auto m = LoadGltf(write("node.gltf", d.dump()));
  // glTF (1,0,0) -> scaled (2,0,0) -> turned about +y by 90 (right-handed): (0,0,-2) -> moved (0,0,0).
  EXPECT_NEAR(glm::distance(m->positions[1], Vector3(0, 0, 0)), 0.f, 1e-5f);
  // The +Z normal turns to +X in glTF space, which is -X in ours.
  EXPECT_NEAR(glm::distance(m->normals[0], Vector3(-1, 0, 0)), 0.f, 1e-5f);
  ExpectOutwardWinding(*m);

  // A mirroring scale keeps the faces pointing out.
  d["nodes"][1] = {{"mesh", 0}, {"scale", {-1, 1, 1}}};
  // The scale of -1 and the change into engine space are two mirrorings that cancel out. Vertex 1
  // goes from (1,0,0) to (-1,0,0) and back to x = 1, so here the file's own index order is the
  // right one.
  auto mirrored = LoadGltf(write("mirror.gltf", d.dump()));
  ExpectOutwardWinding(*mirrored);
}

TEST_F(Gltf, ANamedMeshIsPickedWithItsOwnNode) {
  QuadFile q;
  json d = q.embedded();
  // Two meshes on the same data: "frame" as it is, "slide" on a node moved 1 along z.
  d["meshes"][0]["name"] = "frame";
  json slide = d["meshes"][0];
  slide["name"] = "slide";
  d["meshes"].push_back(slide);
  // The third node has a name but no mesh, so the loader has to cope with nodes that only mark a
  // place.
  d["nodes"] = json::array({{{"mesh", 0}}, {{"mesh", 1}, {"translation", {0, 0, 1}}}, {{"name", "muzzle"}}});
  fs::path f = write("parts.gltf", d.dump());
  // Loading without a name must give the same positions as asking for "frame", the first mesh in
  // the file.
  auto frame = LoadGltf(f), named = LoadGltf(f, "frame"), moved = LoadGltf(f, "slide");
  EXPECT_EQ(frame->positions, named->positions);
  ASSERT_EQ(moved->positions.size(), frame->positions.size());
  for (size_t i = 0; i < moved->positions.size(); ++i)
    EXPECT_NEAR(glm::distance(moved->positions[i], frame->positions[i] + Vector3(0, 0, 1)), 0.f, 1e-6f);
  try {
    LoadGltf(f, "bolt");
    ADD_FAILURE() << "a mesh that is not there loaded";
  } catch (const ContentError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("parts.gltf#bolt"), std::string::npos) << what;
    // The message must also list the meshes the file does have, in file order.
    EXPECT_NE(what.find("frame, slide"), std::string::npos) << what;
  }
}

struct BadCase {
  const char* name;
  std::function<void(json&)> spoil;
  const char* expect;  // part of the message
};

TEST_F(Gltf, BrokenFilesNameTheProblem) {
  // Each case damages one thing in a valid document. For "index_range" the index accessor is
  // pointed at the position floats: 1.0f read as a 32-bit integer is 1065353216, far beyond the 4
  // vertices. For "past_buffer", 400 positions of 12 bytes need 4800 bytes where the buffer holds
  // 140.
  std::vector<BadCase> cases = {
      {"version", [](json& d) { d["asset"]["version"] = "1.0"; }, "/asset/version"},
      {"no_mesh", [](json& d) { d["meshes"] = json::array(); }, "/meshes"},
      {"index_range", [](json& d) { d["accessors"][3] = {{"bufferView", 0}, {"componentType", 5125}, {"count", 6}, {"type", "SCALAR"}}; },
       "is past the 4 vertices"},
      {"past_buffer", [](json& d) { d["accessors"][0]["count"] = 400; }, "past the end"},
      {"wrong_type", [](json& d) { d["accessors"][0]["type"] = "VEC2"; }, "POSITION needs 3"},
      {"escape", [](json& d) { d["buffers"][0]["uri"] = "../secret.bin"; }, "beside the model"},
      {"missing_bin", [](json& d) { d["buffers"][0]["uri"] = "nothere.bin"; }, "cannot open"},
      {"bad_base64", [](json& d) { d["buffers"][0]["uri"] = "data:application/octet-stream;base64,@@@@"; }, "base64"},
      {"lines", [](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; }, "triangle"},
  };
  for (const BadCase& c : cases) {
    // A fresh quad per case keeps one case's damage out of the next.
    QuadFile q;
    json d = q.embedded();
    c.spoil(d);
    fs::path f = write(std::string(c.name) + ".gltf", d.dump());
    // The exception is caught by hand because its text is checked too: it must hold both the
    // file's path and the fragment for this case. ADD_FAILURE reports a load that did not throw.
    try {
      LoadGltf(f);
      ADD_FAILURE() << c.name << ": loaded without complaint";
    } catch (const ContentError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(f.string()), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << c.name << ": " << what;
    }
  }
  // Text that does not parse as JSON must also surface as ContentError, not as some other
  // exception type.
  EXPECT_THROW(LoadGltf(write("junk.gltf", "{not json")), ContentError);
}

TEST(MeshByName, PrimitivesAndUnknownNames) {
  // The results are pointers, so this asks for the very same mesh object, not an equal copy.
  EXPECT_EQ(LoadMesh("cube"), Mesh::Primitive("cube"));
  EXPECT_NE(LoadMesh("plane"), nullptr);
  try {
    LoadMesh("asset:models/nothing.txt");
    ADD_FAILURE() << "an unknown mesh name loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("nothing.txt"), std::string::npos) << e.what();
  }
}

// Expected texts are literals, so the decoder is checked independently of the encoder above. "TWE"
// carries 18 bits, enough for two whole bytes, so it decodes to "Ma" with or without the '='. A
// character outside the alphabet, such as '*', must throw.
TEST(Base64, DecodesWithAndWithoutPadding) {
  auto s = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
  EXPECT_EQ(s(DecodeBase64("TWFu")), "Man");
  EXPECT_EQ(s(DecodeBase64("TWE=")), "Ma");
  EXPECT_EQ(s(DecodeBase64("TWE")), "Ma");
  EXPECT_EQ(s(DecodeBase64("TQ==")), "M");
  EXPECT_THROW(DecodeBase64("TW*u"), ContentError);
}

}  // namespace
