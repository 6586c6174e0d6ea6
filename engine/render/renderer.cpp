#include "engine/render/renderer.h"
#include "engine/render/quality.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/gl.h"
#include "engine/render/particles.h"
#include "engine/render/ui_draw.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"

namespace engine {

// Drawing of the engine/ui widgets (ui_draw.cpp); runs inside the overlay pass.
void DrawUiWidgets(int w, int h);

namespace {

std::function<void(int, int)> g_overlay;
bool g_drawUi = true;
bool g_keepFrames = true;

// ---------------------------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------------------------
// Meshes are drawn instanced: each instance brings its world matrix, normal matrix, colour and
// texture scale/offset, so every run of one mesh with one texture and lighting mode is one draw.
const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvST;
uniform mat4 uViewProj;
invariant gl_Position;  // the depth pass computes the same positions
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = iNormal * aNormal;
  vUv = aUv * iUvST.xy + iUvST.zw;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

// Shared fog code: mode 0 off, 1 linear, 2 exp, 3 exp2. FOG_MODE is the uniform for sprites and a
// literal in each mesh program, where the compiler then keeps only that mode's code.
const char* kFogFS = R"(
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density, start, end
uniform vec3 uCamPos;
vec3 applyFog(vec3 c, vec3 world) {
  if (FOG_MODE == 0) return c;
  float d = length(world - uCamPos);
  float f = 1.0;
  if (FOG_MODE == 1) f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
  else if (FOG_MODE == 2) f = exp(-uFogParams.x * d);
  else { float e = uFogParams.x * d; f = exp(-e * e); }
  return mix(uFogColor, c, f);
}
)";

// The features a draw uses are compile-time switches, one program per combination (see
// MeshVariant): LIT, WORLD_UV, BUMP, AO, SHADOW_TAPS (0, 1 or 4), FOG_MODE and POINT_LIGHTS (whether
// the frame has point lights at all; their count stays a uniform). The software rasteriser pays for
// every branch it meets even when no pixel takes it, so each program holds only the code its draws
// run; the results are those of the one shader with run-time switches.
const char* kMeshFSMain = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;    // the direction the light travels
uniform vec3 uLightColor;  // colour x intensity (0 without a light)
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world -> shadow map texture space and depth (0..1)
uniform float uShadowTexel;
out vec4 fragColor;
// How much of the sun reaches this point: 1 lit, 0 in shadow.
float sunVisible(vec3 n) {
  if (SHADOW_TAPS == 0) return 1.0;
  vec4 p = uShadowMatrix * vec4(vWorld + n * (uShadowTexel * 60.0), 1.0);
  vec3 q = p.xyz;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  q.z -= 0.0015;
  if (SHADOW_TAPS == 1) return texture(uShadowMap, q);
  float d = uShadowTexel * 0.75;
  return 0.25 * (texture(uShadowMap, q + vec3(-d, -d, 0.0)) + texture(uShadowMap, q + vec3(d, -d, 0.0)) +
                 texture(uShadowMap, q + vec3(-d, d, 0.0)) + texture(uShadowMap, q + vec3(d, d, 0.0)));
}
uniform float uWorldUV;      // WORLD_UV: metres per texture repeat, projected in world space
uniform sampler2D uBumpTex;  // BUMP: the material's normal map (tangent space, +Y green up)
uniform float uBumpScale;
uniform sampler2D uAoMap;    // AO: the static geometry's height seen from above, blurred (metres)
uniform vec4 uAoRect;        // x, z of the map's corner; 1 / its size along x and z
uniform float uAoStrength;
void main() {
  vec2 uv = vUv;
  vec3 ng = normalize(vNormal);
  vec3 an = abs(ng);
  // The axis the world-space projection runs along (0 x, 1 y, 2 z).
  int axis = an.x >= an.y && an.x >= an.z ? 0 : (an.y >= an.z ? 1 : 2);
  if (WORLD_UV == 1) {
    // Scaled boxes and long walls tile evenly: project along the face's main axis.
    vec2 p = axis == 0 ? vWorld.zy : (axis == 1 ? vWorld.xz : vWorld.xy);
    uv = p / uWorldUV;
  }
  vec4 base = texture(uTex, uv) * vColor;
  vec3 c = base.rgb;
  if (LIT == 1) {
    vec3 n = ng;
    if (BUMP == 1) {
      vec3 t = texture(uBumpTex, uv).xyz * 2.0 - 1.0;
      t.xy *= uBumpScale;
      vec3 tu, tv;  // the directions u and v grow along on the surface
      if (WORLD_UV == 1) {
        tu = axis == 0 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
        tv = axis == 1 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
      } else {
        // From the screen-space change of position and uv: no tangents needed in the meshes.
        vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
        vec2 du1 = dFdx(uv), du2 = dFdy(uv);
        vec3 p2 = cross(dp2, ng), p1 = cross(ng, dp1);
        tu = p2 * du1.x + p1 * du2.x;
        tv = p2 * du1.y + p1 * du2.y;
        float m = max(dot(tu, tu), dot(tv, tv));
        float k = m > 1e-20 ? inversesqrt(m) : 0.0;
        tu *= k;
        tv *= k;
      }
      n = normalize(tu * t.x + tv * t.y + ng * max(t.z, 0.05));
    }
    float ao = 1.0;
    if (AO == 1) {
      // How far the geometry around (a little out along the face) rises above this point.
      vec2 q = (vWorld.xz + ng.xz * 0.35 - uAoRect.xy) * uAoRect.zw;
      float above = texture(uAoMap, q).r - vWorld.y;
      ao = 1.0 - uAoStrength * clamp(above * 0.6, 0.0, 1.0);
    }
    float ndl = max(dot(n, -uLightDir), 0.0);
    if (ndl > 0.0 && dot(ng, -uLightDir) > 0.0) ndl *= sunVisible(ng);
    else ndl = 0.0;
    // A little less ambient on faces turned down or sideways, so shapes read in the shade.
    vec3 light = uAmbient * ((0.9 + 0.1 * n.y) * ao) + uLightColor * (ndl * (0.7 + 0.3 * ao));
    for (int i = 0; i < (POINT_LIGHTS == 1 ? uPointCount : 0); ++i) {
      vec3 d = uPointPosRange[i].xyz - vWorld;
      float dist = length(d);
      float att = clamp(1.0 - dist / max(uPointPosRange[i].w, 1e-3), 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    c *= light;
  }
  fragColor = vec4(applyFog(c, vWorld), base.a);
}
)";

// The sun's depth from its side, for the shadow map: positions only.
const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
invariant gl_Position;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  gl_Position = uLightViewProj * w;
}
)";
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// Vertices arrive already in world space, so there is no model matrix. The attribute locations
// match the nine-float layout set up in the GpuResources constructor and filled by pushQuad.
const char* kSpriteVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The colour is a product of three: texture, vertex colour (per particle or along a line) and the
// material's tint in uColor. Like the mesh shader it needs the version line and fog code put in
// front.
const char* kSpriteFSMain = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor * uColor;
  fragColor = vec4(applyFog(c.rgb, vWorld), c.a);
}
)";

// Builds its corners (-1, -1), (3, -1) and (-1, 3) from gl_VertexID, so no vertex buffer is
// needed. z equal to w puts the sky at depth 1, the value the depth buffer is cleared to, which is
// why drawSky tests with GL_LEQUAL.
const char* kSkyVS = R"(#version 330 core
out vec2 vNdc;
void main() {
  // One triangle covering the screen, on the far plane.
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// HAS_TEX: the material's panorama instead of the drawn gradient, clouds and sun (one program each).
const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;  // of the camera's rotation only, with the sky's own turn about the vertical
uniform vec3 uTint;
uniform float uExposure;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform sampler2D uTex;
uniform float uClouds;
uniform float uSun;
out vec4 fragColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w);
  vec3 c;
  if (HAS_TEX == 1) {
    float u = atan(dir.x, dir.z) / 6.2831853 + 0.5;
    float v = asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5;
    c = texture(uTex, vec2(u, v)).rgb;
  } else {
    float y = dir.y;
    if (y >= 0.0) {
      c = mix(uHorizonColor, uSkyColor, pow(y, 0.45));
      // Soft cloud bands projected on a dome, so turning the sky is visible.
      vec2 q = dir.xz / (y + 0.25) * 2.0;
      float n = noise(q) * 0.6 + noise(q * 2.3) * 0.4;
      float cloud = smoothstep(0.55, 0.85, n) * smoothstep(0.0, 0.25, y);
      c = mix(c, vec3(0.95), cloud * uClouds);
      vec3 sunDir = normalize(vec3(0.0, 0.45, 1.0));
      float s = max(dot(dir, sunDir), 0.0);
      c += vec3(1.0, 0.9, 0.7) * (pow(s, 600.0) * 2.0 + pow(s, 12.0) * 0.15) * uSun;
    } else {
      c = mix(uHorizonColor, uGroundColor, pow(min(-y * 4.0, 1.0), 0.5));
    }
  }
  fragColor = vec4(c * uTint * uExposure, 1.0);
}
)";

// A failed compile is logged and the shader is returned all the same; the link in Program::build
// then fails and logs too. Nothing is thrown, so the rest of the renderer still gets built.
GLuint compile(GLenum type, const std::string& src, const char* what) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Debug::LogError(std::string("renderer: shader ") + what + " does not compile: " + log);
  }
  return s;
}

// A linked shader program with its uniform locations remembered by name. The set overloads write
// to whichever program is current, so glUseProgram(id) has to come before them.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locs;
  void build(const std::string& vs, const std::string& fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(id, sizeof log, nullptr, log);
      Debug::LogError(std::string("renderer: program ") + what + " does not link: " + log);
    }
    // The linked program keeps the shaders it has attached; GL frees them when the program itself
    // is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
  }
  // Looked up once per name; the per-frame paths keep the result (see the *Uniforms structs).
  GLint loc(const char* name) {
    auto it = locs.find(name);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locs.emplace(name, l);
    return l;
  }
  // The argument's type picks the GL call, and it must match the uniform: samplers and ints need
  // an int here, while a float uniform given a plain 1 would raise a GL error and keep its old
  // value.
  void set(const char* n, int v) { glUniform1i(loc(n), v); }
  void set(const char* n, float v) { glUniform1f(loc(n), v); }
  void set(const char* n, const glm::vec2& v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const glm::vec3& v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const glm::vec4& v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const glm::mat3& v) { glUniformMatrix3fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
  void set(const char* n, const glm::mat4& v) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
};

glm::vec4 vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Buffers made from one Mesh. The weak pointer lets the mesh be freed while cached, and it exposes
// a new mesh that happens to get the address of a dead one.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// Per-instance attributes of the mesh program (see kMeshVS): model (4 columns), normal matrix
// (3 columns), colour, texture scale/offset.
constexpr int kInstanceFloats = 16 + 9 + 4 + 4;
constexpr GLuint kInstanceFirstAttrib = 3;
constexpr GLuint kInstanceAttribs = 9;

struct FogUniforms {
  GLint mode = -1, color = -1, params = -1, camPos = -1;
};
struct MeshUniforms {
  GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, pointCount = -1, pointPosRange = -1,
        pointColor = -1, shadowMatrix = -1, shadowTexel = -1, worldUV = -1, bumpScale = -1, aoRect = -1,
        aoStrength = -1;
  FogUniforms fog;
};

// The switches of one mesh program (see kMeshFSMain): the draw's own in the low bits, the frame's
// shadow taps, fog mode and point lights above them.
constexpr uint32_t kVariantLit = 1, kVariantWorldUV = 2, kVariantBump = 4, kVariantAo = 8;
constexpr uint32_t kVariantShadowShift = 4, kVariantFogShift = 6, kVariantPoints = 256;
struct SpriteUniforms {
  GLint viewProj = -1, tex = -1, color = -1;
  FogUniforms fog;
};
struct SkyUniforms {
  GLint invViewProj = -1, tint = -1, exposure = -1, skyColor = -1, horizonColor = -1, groundColor = -1, tex = -1,
        clouds = -1, sun = -1;
};

// As GpuMesh, with the version of the pixels that were uploaded, so a changed texture is sent
// again.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  GLuint id = 0;
  uint64_t version = 0;
};

// A mesh renderer that can be drawn this frame (active and enabled, with a mesh): gathered once per
// frame, so the shadow map, the occlusion map and every camera walk this compact list instead of
// asking each renderer again (which touches its object, transform and pose chain every time).
struct FrameItem {
  glm::vec3 center;
  float radius;
  uint32_t layerBit;  // 0 for a layer outside 0..31: no camera draws it
  uint32_t flags;
  MeshRenderer* r;
  const MeshRenderer::DrawCache* dc;
};
constexpr uint32_t kCastsShadows = 1, kStatic = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------
// GPU objects of one window's context: kept across worlds (scene loads, test cases).
// ---------------------------------------------------------------------------------------------
class GpuResources : public WindowResources {
 public:
  // One mesh program per combination of switches, built the first time a draw needs it.
  struct MeshVariant {
    Program prog;
    MeshUniforms u;
    uint64_t pass = 0;  // the camera pass whose frame uniforms the program holds
  };
  std::unordered_map<uint32_t, std::unique_ptr<MeshVariant>> meshVariants;
  uint64_t meshPass = 0;
  Program sprite, sky, skyTex, depth;
  GLint depthLightViewProj = -1;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // Ambient occlusion of the static geometry: its height seen from above, blurred (see buildOcclusion).
  GLuint aoTex = 0;
  glm::vec4 aoRect{0};
  double aoSignature[4] = {-1, 0, 0, 0};  // what the map was built from: count, centre and radius sums
  SpriteUniforms spriteU;
  SkyUniforms skyU, skyTexU;
  GLuint instanceVbo = 0;
  std::vector<float> instanceData;
  std::vector<FrameItem> frameItems;  // this frame's drawable mesh renderers (see gatherItems)
  GLuint skyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  GLuint white = 0, softDot = 0;
  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  int fboW = 0, fboH = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;  // the 3D pass below full resolution
  int sceneW = 0, sceneH = 0;
  bool frameReady = false;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  bool imgui = false;
  ImFont* fontRegular = nullptr;
  ImFont* fontBold = nullptr;
  uint64_t lastTicks = 0;

  GpuResources() {
    std::string fog = kFogFS;
    depth.build(kDepthVS, kDepthFS, "shadow depth");
    depthLightViewProj = depth.loc("uLightViewProj");
    sprite.build(kSpriteVS, std::string("#version 330 core\n#define FOG_MODE uFogMode\n") + fog + kSpriteFSMain, "sprite");
    sky.build(kSkyVS, std::string("#version 330 core\n#define HAS_TEX 0\n") + kSkyFS, "sky");
    skyTex.build(kSkyVS, std::string("#version 330 core\n#define HAS_TEX 1\n") + kSkyFS, "textured sky");
    cacheUniforms();
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &skyVao);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 9 * sizeof(float), (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 9 * sizeof(float), (void*)(5 * sizeof(float)));
    glBindVertexArray(0);

    uint8_t w[4] = {255, 255, 255, 255};
    white = makeTexture(1, 1, w, false, true);
    // The default particle: a soft round dot.
    const int n = 32;
    std::vector<uint8_t> dot(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        uint8_t* p = &dot[size_t(y * n + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = uint8_t(a * a * 255);
      }
    softDot = makeTexture(n, n, dot.data(), true, false);
    initImGui();
  }

  ~GpuResources() override {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext();
    }
    for (auto& [k, m] : meshes) freeMesh(m);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &softDot);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteVertexArrays(1, &skyVao);
    for (auto& [key, v] : meshVariants) glDeleteProgram(v->prog.id);
    glDeleteProgram(depth.id);
    freeShadow();
    if (aoTex) glDeleteTextures(1, &aoTex);
    glDeleteProgram(sprite.id);
    glDeleteProgram(sky.id);
    glDeleteProgram(skyTex.id);
    freeTarget();
  }

  static SkyUniforms skyUniformsOf(Program& p) {
    SkyUniforms u;
    u.invViewProj = p.loc("uInvViewProj");
    u.tint = p.loc("uTint");
    u.exposure = p.loc("uExposure");
    u.skyColor = p.loc("uSkyColor");
    u.horizonColor = p.loc("uHorizonColor");
    u.groundColor = p.loc("uGroundColor");
    u.tex = p.loc("uTex");
    u.clouds = p.loc("uClouds");
    u.sun = p.loc("uSun");
    return u;
  }

  static FogUniforms fogOf(Program& p) {
    return {p.loc("uFogMode"), p.loc("uFogColor"), p.loc("uFogParams"), p.loc("uCamPos")};
  }

  // The mesh program for these switches (kVariant* bits), built on first use.
  MeshVariant& meshVariant(uint32_t key) {
    std::unique_ptr<MeshVariant>& slot = meshVariants[key];
    if (slot) return *slot;
    slot = std::make_unique<MeshVariant>();
    const uint32_t taps = (key >> kVariantShadowShift) & 3u;
    const std::string defines = "#version 330 core\n#define LIT " + std::to_string(key & kVariantLit ? 1 : 0) +
                                "\n#define WORLD_UV " + std::to_string(key & kVariantWorldUV ? 1 : 0) +
                                "\n#define BUMP " + std::to_string(key & kVariantBump ? 1 : 0) +
                                "\n#define AO " + std::to_string(key & kVariantAo ? 1 : 0) +
                                "\n#define SHADOW_TAPS " + std::to_string(taps == 2 ? 4 : int(taps)) +
                                "\n#define FOG_MODE " + std::to_string((key >> kVariantFogShift) & 3u) +
                                "\n#define POINT_LIGHTS " + std::to_string(key & kVariantPoints ? 1 : 0) + "\n";
    Program& p = slot->prog;
    p.build(kMeshVS, defines + kFogFS + kMeshFSMain, "mesh");
    // The texture units never change: the material's texture, the shadow map, the normal map and the
    // occlusion map.
    glUseProgram(p.id);
    glUniform1i(p.loc("uTex"), 0);
    glUniform1i(p.loc("uShadowMap"), 1);
    glUniform1i(p.loc("uBumpTex"), 2);
    glUniform1i(p.loc("uAoMap"), 3);
    MeshUniforms& u = slot->u;
    u.viewProj = p.loc("uViewProj");
    u.lightDir = p.loc("uLightDir");
    u.lightColor = p.loc("uLightColor");
    u.ambient = p.loc("uAmbient");
    u.pointCount = p.loc("uPointCount");
    u.pointPosRange = p.loc("uPointPosRange");
    u.pointColor = p.loc("uPointColor");
    u.shadowMatrix = p.loc("uShadowMatrix");
    u.shadowTexel = p.loc("uShadowTexel");
    u.worldUV = p.loc("uWorldUV");
    u.bumpScale = p.loc("uBumpScale");
    u.aoRect = p.loc("uAoRect");
    u.aoStrength = p.loc("uAoStrength");
    u.fog = fogOf(p);
    return *slot;
  }

  void cacheUniforms() {
    spriteU.viewProj = sprite.loc("uViewProj");
    spriteU.tex = sprite.loc("uTex");
    spriteU.color = sprite.loc("uColor");
    spriteU.fog = fogOf(sprite);
    skyU = skyUniformsOf(sky);
    skyTexU = skyUniformsOf(skyTex);
  }

  void initImGui() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own state is saved
    io.LogFilename = nullptr;
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Latin, Latin-1 and general punctuation (the game's texts, including the rupee-like symbols).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};
    // The file is tested first because ImGui treats a font it cannot open as a programming error.
    // The ranges array is static because ImGui keeps only the pointer and reads it later, when the
    // font atlas is built.
    if (std::filesystem::exists(regular)) fontRegular = io.Fonts->AddFontFromFileTTF(regular, ui_draw::kFontBaseSize, nullptr, ranges);
    if (std::filesystem::exists(bold)) fontBold = io.Fonts->AddFontFromFileTTF(bold, ui_draw::kFontBaseSize, nullptr, ranges);
    if (!fontRegular) {
      Debug::LogWarning(std::string("renderer: ") + regular + " is missing (install fonts-dejavu-core); using ImGui's font");
      fontRegular = io.Fonts->AddFontDefault();
    }
    // With this fallback both font pointers are set, whichever files are present, so Font()
    // returns a usable font throughout the overlay pass.
    if (!fontBold) fontBold = fontRegular;
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imgui = true;
  }

  static GLuint makeTexture(int w, int h, const uint8_t* px, bool filter, bool repeat) {
    GLuint id;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    if (filter) glGenerateMipmap(GL_TEXTURE_2D);
    // Bilinear within the nearer mipmap level: half the texel reads of blending two levels, which
    // the software rasteriser feels on every textured pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return id;
  }

  // Texture pixels are stored top row first; GL samples v = 0 at the first row uploaded, so rows are
  // flipped on upload to keep v = 0 at the bottom of the image.
  GLuint texture(const std::shared_ptr<Texture>& t) {
    // A texture with no size or too few bytes is drawn as white instead of being read past its
    // end: a 2 by 2 image needs 16 bytes. The casts to size_t come before the multiplication so
    // that large sizes do not overflow an int.
    if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() < size_t(t->width) * size_t(t->height) * 4)
      return white;
    GpuTexture& g = textures[t.get()];
    // Reused only if the entry belongs to this very object and its pixels are at the same version;
    // otherwise the old GL texture is deleted and a new one made.
    if (g.id && g.source.lock() == t && g.version == t->version()) return g.id;
    if (g.id) glDeleteTextures(1, &g.id);
    std::vector<uint8_t> flipped(t->pixels.size());
    size_t row = size_t(t->width) * 4;
    for (int y = 0; y < t->height; ++y)
      std::copy_n(&t->pixels[size_t(y) * row], row, &flipped[size_t(t->height - 1 - y) * row]);
    g.id = makeTexture(t->width, t->height, flipped.data(), t->filter, t->repeat);
    g.source = t;
    g.version = t->version();
    return g.id;
  }

  // Resetting to an empty GpuMesh leaves the ids at 0, which meshFor reads as not uploaded.
  static void freeMesh(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    m = GpuMesh{};
  }

  GpuMesh* meshFor(const std::shared_ptr<const Mesh>& m) {
    if (!m || m->positions.empty()) return nullptr;
    GpuMesh& g = meshes[m.get()];
    if (g.vao && g.source.lock() == m) return &g;
    if (g.vao) freeMesh(g);
    std::vector<float> v;
    v.reserve(m->positions.size() * 8);
    for (size_t i = 0; i < m->positions.size(); ++i) {
      Vector3 p = m->positions[i];
      Vector3 n = i < m->normals.size() ? m->normals[i] : Vector3(0, 1, 0);
      Vector2 uv = i < m->uvs.size() ? m->uvs[i] : Vector2(0);
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<uint32_t> idx = m->indices;
    if (idx.empty())
      for (uint32_t i = 0; i + 2 < m->positions.size(); ++i) idx.push_back(i);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(6 * sizeof(float)));
    for (GLuint a = 0; a < kInstanceAttribs; ++a) {
      glEnableVertexAttribArray(kInstanceFirstAttrib + a);
      glVertexAttribDivisor(kInstanceFirstAttrib + a, 1);
    }
    glBindVertexArray(0);
    g.count = GLsizei(idx.size());
    g.source = m;
    return &g;
  }

  // Drops GPU copies whose meshes and textures are gone (after scene loads).
  void collect() {
    // The GL objects are freed before the entry is erased, since the entry holds the only record
    // of their ids. erase returns the next entry, so the loop advances by itself in the other
    // branch only.
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        freeMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The 3D pass's own smaller target when the quality level draws it below the window's size.
  void ensureSceneTarget(int w, int h) {
    if (sceneFbo && sceneW == w && sceneH == h) return;
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Debug::LogError("renderer: the scaled 3D target is incomplete");
    sceneW = w;
    sceneH = h;
  }

  void freeTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (fboColor) glDeleteTextures(1, &fboColor);
    if (fboDepth) glDeleteRenderbuffers(1, &fboDepth);
    fbo = fboColor = fboDepth = 0;
    fboW = fboH = 0;
  }

  // The sun's shadow map: a depth texture compared in the mesh shader (hardware-filtered).
  void ensureShadow(int size) {
    if (shadowFbo && shadowSize == size) return;
    freeShadow();
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Debug::LogError("renderer: the shadow map target is incomplete");
    shadowSize = size;
  }
  void freeShadow() {
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
  }

  // The frame is drawn into an offscreen target, then copied to the window: the last frame stays
  // readable for screenshots after it has been shown.
  void ensureTarget(int w, int h) {
    // Same size, same target: the GL objects are rebuilt only when the window's size has changed
    // or on the first frame.
    if (fbo && fboW == w && fboH == h) return;
    freeTarget();
    glGenTextures(1, &fboColor);
    glBindTexture(GL_TEXTURE_2D, fboColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &fboDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Debug::LogError("renderer: the offscreen frame target is incomplete");
    fboW = w;
    fboH = h;
    // The new storage holds no picture yet, so reading it back has to wait for the next finished
    // frame.
    frameReady = false;
  }
};

namespace ui_draw {
namespace {
GpuResources* activeGpu = nullptr;  // set during the overlay pass
}
}  // namespace ui_draw

// ---------------------------------------------------------------------------------------------
// One frame
// ---------------------------------------------------------------------------------------------
namespace {

struct FrameLights {
  glm::vec3 dir{0, -1, 0};
  glm::vec3 color{0};
  glm::vec3 ambient{0};
  int points = 0;
  glm::vec4 pointPosRange[4];
  glm::vec3 pointColor[4];
  int shadowTaps = 0;            // 0: no shadow map this frame
  glm::mat4 shadowMatrix{1};     // world -> shadow texture coordinates and depth
  float shadowTexel = 0;         // one texel in shadow texture coordinates
  bool normalMaps = false;       // materials' normal maps drawn this frame
  float aoStrength = 0;          // 0: no ambient occlusion map this frame
  glm::vec4 aoRect{0};           // corner x, z and 1 / size of the occlusion map
};

// A point x is on the inner side when dot(n, x) + d >= 0. n has unit length, so that sum is a
// distance in world units and can be compared with a radius.
struct Plane {
  glm::vec3 n;
  float d;
};

// Takes the six clip planes straight from the view-projection matrix. A point is inside when -w <=
// x <= w, and likewise for y and z; rewritten, w + x >= 0 is row 3 plus row 0, and w - x >= 0 is
// row 3 minus row 0. glm stores columns, so row() collects one element from each.
std::array<Plane, 6> frustum(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  glm::vec4 ps[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> out;
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(glm::vec3(ps[i]));
    out[size_t(i)] = {glm::vec3(ps[i]) / len, ps[i].w / len};
  }
  return out;
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -3 a radius of 2 is out,
// at -1 it stays. Some spheres near a corner of the view pass without being visible, which costs a
// draw but loses nothing.
bool sphereVisible(const std::array<Plane, 6>& f, const glm::vec3& c, float r) {
  for (const Plane& p : f)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

// The capsule a sphere of radius r sweeps from a to b: false only when it lies wholly behind one of
// the planes (so it may keep a capsule that passes outside a corner, never drop one inside).
bool capsuleVisible(const std::array<Plane, 6>& f, const glm::vec3& a, const glm::vec3& b, float r) {
  for (const Plane& p : f)
    if (std::max(glm::dot(p.n, a), glm::dot(p.n, b)) + p.d < -r) return false;
  return true;
}

bool onLayer(const Camera& cam, const Component& c) {
  int layer = c.gameObject().layer;
  // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined. A mask of 5 has bits 0 and 2 set and so shows layers 0 and 2.
  return layer >= 0 && layer < 32 && (uint32_t(cam.cullingMask) & (1u << uint32_t(layer)));
}

// Where a camera draws in a W x H target, and its view.
struct CameraView {
  int vx = 0, vy = 0, vw = 1, vh = 1;
  float aspect = 1;
  glm::mat4 view{1}, viewProj{1};
};
CameraView viewOf(const Camera& cam, int W, int H) {
  CameraView v;
  v.vx = int(cam.rect.x * float(W));
  v.vy = int(cam.rect.y * float(H));
  v.vw = std::max(1, int(cam.rect.z * float(W)));
  v.vh = std::max(1, int(cam.rect.w * float(H)));
  v.aspect = float(v.vw) / float(v.vh);
  v.view = cam.worldToCameraMatrix();
  v.viewProj = cam.projectionMatrix(v.aspect) * v.view;
  return v;
}

// This frame's drawable mesh renderers, in the renderer's order, with their bounds (recomputed only
// for those whose pose or mesh changed).
void gatherItems(GpuResources& g, Renderer& rs) {
  std::vector<FrameItem>& items = g.frameItems;
  items.clear();
  const std::vector<MeshRenderer*>& all = rs.meshRenderers();
  const size_t n = all.size();
  // Renderers, their objects and transforms are separate allocations all over the heap: ask for them
  // a few renderers ahead, so the checks below rarely wait on memory.
  // (Renderer 8 ahead, its object 4 ahead, the object's transform 2 ahead: each step reads a pointer
  // the step before brought in.)
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 < n) __builtin_prefetch(all[i + 8]);
    if (i + 4 < n) __builtin_prefetch(&all[i + 4]->gameObject());
    if (i + 2 < n) __builtin_prefetch(&all[i + 2]->transform());
    MeshRenderer* r = all[i];
    const GameObject& go = r->gameObject();
    if (!r->enabled() || r->destroyed() || !go.activeInHierarchy()) continue;  // isActiveAndEnabled, inline
    const MeshRenderer::DrawCache& dc = r->drawCache();
    if (!dc.mesh) continue;
    const uint32_t bit = go.layer >= 0 && go.layer < 32 ? 1u << uint32_t(go.layer) : 0u;
    const uint32_t flags = (r->castShadows ? kCastsShadows : 0u) | (go.isStatic ? kStatic : 0u);
    items.push_back(FrameItem{dc.center, dc.radius, bit, flags, r, &dc});
  }
}

// What the frame drew (for --frame-stats and tests).
RenderCounts g_counts, g_lastCounts;

void setFog(const FogUniforms& u, const glm::vec3& camPos) {
  glUniform1i(u.mode, RenderSettings::fog ? int(RenderSettings::fogMode) : 0);
  glUniform3fv(u.color, 1, glm::value_ptr(rgb(RenderSettings::fogColor)));
  const float reach = RenderQuality::Current().fogDistance;  // lower quality: the fog closes in
  glm::vec3 params(RenderSettings::fogDensity / reach, RenderSettings::fogStartDistance * reach,
                   RenderSettings::fogEndDistance * reach);
  glUniform3fv(u.params, 1, glm::value_ptr(params));
  glUniform3fv(u.camPos, 1, glm::value_ptr(camPos));
}

// The sky goes after the opaque geometry, on the far plane with the depth test, so only the pixels
// nothing covers pay for its shading.
void drawSky(GpuResources& g, const Camera& cam, float aspect) {
  Material* m = RenderSettings::skybox.get();
  if (!m) return;
  glm::mat4 view = cam.worldToCameraMatrix();
  view[3] = glm::vec4(0, 0, 0, 1);
  glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(cam.fieldOfView, 0.01f, 179.f)), aspect, 0.1f, 10.f);
  const bool hasTex = m->mainTexture != nullptr;
  const SkyUniforms& u = hasTex ? g.skyTexU : g.skyU;
  glUseProgram(hasTex ? g.skyTex.id : g.sky.id);
  // Turning the sky by +r shows what was r degrees to the left: the view direction is turned about
  // the vertical before the sky is looked up.
  const float r = glm::radians(m->GetFloat("_Rotation", 0));
  const float cs = std::cos(r), sn = std::sin(r);
  glm::mat4 turn(1);
  turn[0][0] = cs, turn[2][0] = sn;
  turn[0][2] = -sn, turn[2][2] = cs;
  glUniformMatrix4fv(u.invViewProj, 1, GL_FALSE, glm::value_ptr(turn * glm::inverse(proj * view)));
  glUniform3fv(u.tint, 1, glm::value_ptr(rgb(m->GetColor("_Tint", Color{1, 1, 1, 1}))));
  glUniform1f(u.exposure, m->GetFloat("_Exposure", 1));
  glUniform3fv(u.skyColor, 1, glm::value_ptr(rgb(m->GetColor("_SkyColor", Color{0.28f, 0.50f, 0.85f, 1}))));
  glUniform3fv(u.horizonColor, 1, glm::value_ptr(rgb(m->GetColor("_HorizonColor", Color{0.72f, 0.80f, 0.90f, 1}))));
  glUniform3fv(u.groundColor, 1, glm::value_ptr(rgb(m->GetColor("_GroundColor", Color{0.36f, 0.34f, 0.32f, 1}))));
  glUniform1f(u.clouds, m->GetFloat("_CloudAmount", 0.6f));
  glUniform1f(u.sun, m->GetFloat("_SunIntensity", 1));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.texture(m->mainTexture));
  glUniform1i(u.tex, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++g_counts.drawCalls;
  ++g_counts.triangles;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

struct DrawItem {
  MeshRenderer* r;
  const MeshRenderer::DrawCache* dc;
  Material* m;
  GpuMesh* mesh;
  GLuint tex;
  int lit;
  float dist;
  float worldUV = 0;  // the material's "_WorldUV"
  GLuint bump = 0;    // the material's "_BumpMap" (0: none, or normal maps off)
  float bumpScale = 0;
  float ao = 0;       // occlusion strength: static map geometry only
  uint32_t variant = 0;  // the mesh program's switches (kVariant* bits)
};

bool SameState(const DrawItem& a, const DrawItem& b) {
  return a.mesh == b.mesh && a.tex == b.tex && a.variant == b.variant && a.worldUV == b.worldUV &&
         a.bump == b.bump && a.bumpScale == b.bumpScale && a.ao == b.ao;
}

// Binds the mesh program with these switches, its frame uniforms set, and gives its uniforms.
using BindMeshProgram = std::function<const MeshUniforms&(uint32_t variant)>;

// Writes the items' instance data in order and draws each run of equal state as one instanced call.
// Without `bind`: positions only, with the depth program bound (the depth pass before the shaded
// one). upload false reuses the instance data the previous call wrote for the same items.
void drawItems(GpuResources& g, const std::vector<DrawItem>& items, const BindMeshProgram* bind = nullptr,
               bool upload = true) {
  const bool depthOnly = !bind;
  if (items.empty()) return;
  std::vector<float>& data = g.instanceData;
  if (upload) {
    data.resize(items.size() * kInstanceFloats);
    float* out = data.data();
    for (const DrawItem& it : items) {
      const Material* m = it.m;
      static const Material fallback;
      if (!m) m = &fallback;
      std::copy_n(glm::value_ptr(it.dc->model), 16, out);
      std::copy_n(glm::value_ptr(it.dc->normal), 9, out + 16);
      out[25] = m->color.r, out[26] = m->color.g, out[27] = m->color.b, out[28] = m->color.a;
      out[29] = m->mainTextureScale.x, out[30] = m->mainTextureScale.y;
      out[31] = m->mainTextureOffset.x, out[32] = m->mainTextureOffset.y;
      out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  GLuint boundTex = 0;
  uint32_t boundVariant = ~0u;
  const MeshUniforms* u = nullptr;
  float boundWorldUV = -1;
  GLuint boundBump = 0;
  float boundBumpScale = -1, boundAo = -1;
  glActiveTexture(GL_TEXTURE0);
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    if (depthOnly) {
      while (j < items.size() && items[j].mesh == items[i].mesh) ++j;
      glBindVertexArray(items[i].mesh->vao);
      const size_t base = i * size_t(stride);
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + c * 4 * sizeof(float)));
      glDrawElementsInstanced(GL_TRIANGLES, items[i].mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
      ++g_counts.drawCalls;
      g_counts.triangles += (long long)(items[i].mesh->count / 3) * (long long)(j - i);
      i = j;
      continue;
    }
    while (j < items.size() && SameState(items[i], items[j])) ++j;
    const DrawItem& it = items[i];
    if (it.variant != boundVariant) {
      u = &(*bind)(boundVariant = it.variant);
      boundWorldUV = boundBumpScale = boundAo = -1;  // uniforms belong to the program
    }
    if (it.worldUV != boundWorldUV) glUniform1f(u->worldUV, boundWorldUV = it.worldUV);
    if (it.tex != boundTex) glBindTexture(GL_TEXTURE_2D, boundTex = it.tex);
    if (it.bumpScale != boundBumpScale) glUniform1f(u->bumpScale, boundBumpScale = it.bumpScale);
    if (it.ao != boundAo) glUniform1f(u->aoStrength, boundAo = it.ao);
    if (it.bump && it.bump != boundBump) {
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, boundBump = it.bump);
      glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(it.mesh->vao);
    const size_t base = i * size_t(stride);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(kInstanceFirstAttrib + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            (void*)(base + (16 + c * 3) * sizeof(float)));
    glVertexAttribPointer(kInstanceFirstAttrib + 7, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + 25 * sizeof(float)));
    glVertexAttribPointer(kInstanceFirstAttrib + 8, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + 29 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
    ++g_counts.drawCalls;
    g_counts.triangles += (long long)(it.mesh->count / 3) * (long long)(j - i);
    g_counts.drawn += (long long)(j - i);
    i = j;
  }
  glBindVertexArray(0);
}

// Appends two triangles, 0-1-2 and 0-2-3, which is 6 vertices or 54 floats. The corners must go
// round the quad in order, or the triangles would overlap instead of filling it.
void pushQuad(std::vector<float>& v, const glm::vec3 c[4], const glm::vec2 uv[4], const glm::vec4 col[4]) {
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) v.insert(v.end(), {c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, col[i].r, col[i].g, col[i].b, col[i].a});
}

void drawSprites(GpuResources& g, const std::vector<float>& verts, GLuint tex, const Color& tint, bool additive) {
  if (verts.empty()) return;
  glBindVertexArray(g.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.spriteVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform4fv(g.spriteU.color, 1, glm::value_ptr(vec(tint)));
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size() / 9));
  ++g_counts.drawCalls;
  g_counts.triangles += (long long)(verts.size() / 27);
}

bool IsLit(const Material* m) { return !m || !(m->shader == "Unlit" || m->shader.rfind("Unlit/", 0) == 0); }

void drawCamera(GpuResources& g, Renderer& rs, Camera& cam, int W, int H, const FrameLights& lights) {
  const CameraView cv = viewOf(cam, W, H);
  glViewport(cv.vx, cv.vy, cv.vw, cv.vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(cv.vx, cv.vy, cv.vw, cv.vh);
  const float aspect = cv.aspect;

  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }

  const glm::mat4& view = cv.view;
  const glm::mat4& viewProj = cv.viewProj;
  glm::vec3 camPos = cam.transform().position();
  auto planes = frustum(viewProj);

  // The frame's switches of the mesh programs: shadow taps (0, 1 or 4), fog mode, point lights.
  const uint32_t shadowBits = lights.shadowTaps == 0 ? 0u : lights.shadowTaps == 1 ? 1u : 2u;
  const uint32_t fogBits = RenderSettings::fog ? uint32_t(std::clamp(int(RenderSettings::fogMode), 0, 3)) : 0u;
  const uint32_t frameVariant = (shadowBits << kVariantShadowShift) | (fogBits << kVariantFogShift) |
                                (lights.points > 0 ? kVariantPoints : 0u);

  // Culling reads the frame's list of drawable renderers with their cached bounds.
  std::vector<DrawItem> opaque, blended;
  const uint32_t mask = uint32_t(cam.cullingMask);
  for (const FrameItem& fi : g.frameItems) {
    if (!(fi.layerBit & mask)) continue;
    if (!sphereVisible(planes, fi.center, fi.radius)) {
      ++g_counts.culled;
      continue;
    }
    MeshRenderer* r = fi.r;
    const MeshRenderer::DrawCache& dc = *fi.dc;
    GpuMesh* gm = g.meshFor(r->sharedMesh());
    if (!gm) continue;
    Material* m = r->drawMaterial();
    GLuint tex = g.texture(m ? m->mainTexture : nullptr);
    DrawItem it{r, &dc, m, gm, tex, IsLit(m) ? 1 : 0, glm::length(dc.center - camPos),
                m ? std::max(m->GetFloat("_WorldUV", 0), 0.f) : 0.f};
    if (it.lit && r->gameObject().isStatic) it.ao = lights.aoStrength;
    if (lights.normalMaps && m && it.lit && !m->textures.empty()) {
      auto bt = m->textures.find("_BumpMap");
      if (bt != m->textures.end() && bt->second && !bt->second->placeholder) {
        it.bumpScale = std::max(m->GetFloat("_BumpScale", 1), 0.f);
        if (it.bumpScale > 0) it.bump = g.texture(bt->second);
        else it.bumpScale = 0;
      }
    }
    it.variant = frameVariant | (it.lit ? kVariantLit : 0u) | (it.worldUV > 0 ? kVariantWorldUV : 0u) |
                 (it.bumpScale > 0 ? kVariantBump : 0u) | (it.ao > 0 ? kVariantAo : 0u);
    (m && m->transparent() ? blended : opaque).push_back(it);
  }
  // Opaque geometry grouped by lighting mode, texture and mesh (front to back inside a group is not
  // worth a sort on this renderer); blended back to front.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.lit != b.lit) return a.lit < b.lit;
    if (a.tex != b.tex) return a.tex < b.tex;
    if (a.worldUV != b.worldUV) return a.worldUV < b.worldUV;
    if (a.bump != b.bump) return a.bump < b.bump;
    if (a.ao != b.ao) return a.ao < b.ao;
    return a.mesh < b.mesh;
  });
  std::stable_sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) { return a.dist > b.dist; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind so that cross(b - a, c - a) points out; through our left-handed projection that
  // shows on screen as clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  const uint64_t pass = ++g.meshPass;
  const BindMeshProgram bindMesh = [&](uint32_t variant) -> const MeshUniforms& {
    GpuResources::MeshVariant& v = g.meshVariant(variant);
    glUseProgram(v.prog.id);
    const MeshUniforms& u = v.u;
    if (v.pass == pass) return u;
    v.pass = pass;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u.lightDir, 1, glm::value_ptr(lights.dir));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lights.color));
    glUniform3fv(u.ambient, 1, glm::value_ptr(lights.ambient));
    glUniform1i(u.pointCount, lights.points);
    if (lights.points) {
      glUniform4fv(u.pointPosRange, lights.points, glm::value_ptr(lights.pointPosRange[0]));
      glUniform3fv(u.pointColor, lights.points, glm::value_ptr(lights.pointColor[0]));
    }
    setFog(u.fog, camPos);
    if (lights.aoStrength > 0) glUniform4fv(u.aoRect, 1, glm::value_ptr(lights.aoRect));
    if (lights.shadowTaps) {
      glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(lights.shadowMatrix));
      glUniform1f(u.shadowTexel, lights.shadowTexel);
    }
    return u;
  };
  // The frame's shadow and occlusion maps, on the units every mesh program reads them from.
  if (lights.aoStrength > 0) {
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, g.aoTex);
  }
  if (lights.shadowTaps) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  }
  glActiveTexture(GL_TEXTURE0);
  // Depth first, then shading only where each pixel's nearest surface is: the rasteriser tests depth
  // before it shades, so covered surfaces (the ground behind walls and containers) cost no shading.
  if (!opaque.empty()) {
    glUseProgram(g.depth.id);
    glUniformMatrix4fv(g.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawItems(g, opaque);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
  }
  drawItems(g, opaque, &bindMesh, false);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);

  if (cam.clearFlags == CameraClearFlags::Skybox) drawSky(g, cam, aspect);

  // Blended meshes back to front, reading but not writing depth.
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!blended.empty()) {
    drawItems(g, blended, &bindMesh);
  }

  // Particles and lines: camera-facing strips, unlit.
  glDisable(GL_CULL_FACE);
  glUseProgram(g.sprite.id);
  glUniformMatrix4fv(g.spriteU.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1i(g.spriteU.tex, 0);
  setFog(g.spriteU.fog, camPos);
  glm::mat4 camToWorld = glm::inverse(view);
  glm::vec3 right = glm::vec3(camToWorld[0]), up = glm::vec3(camToWorld[1]);
  std::vector<float> verts;
  for (ParticleSystem* ps : rs.particleSystems()) {
    if (!ps->isActiveAndEnabled() || !onLayer(cam, *ps) || ps->particles().empty()) continue;
    verts.clear();
    static const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Particle& pt : ps->particles()) {
      float h = pt.size * 0.5f;
      glm::vec3 c[4] = {pt.position - right * h - up * h, pt.position + right * h - up * h,
                        pt.position + right * h + up * h, pt.position - right * h + up * h};
      glm::vec4 col = vec(pt.color);
      glm::vec4 cols[4] = {col, col, col, col};
      pushQuad(verts, c, uv, cols);
    }
    Material* m = ps->drawMaterial();
    GLuint tex = m && m->mainTexture ? g.texture(m->mainTexture) : g.softDot;
    bool additive = m && m->shader.find("Additive") != std::string::npos;
    drawSprites(g, verts, tex, m ? m->color : Color{}, additive);
  }
  for (LineRenderer* lr : rs.lineRenderers()) {
    if (!lr->isActiveAndEnabled() || !onLayer(cam, *lr) || lr->positions.size() < 2) continue;
    std::vector<Vector3> pts = lr->worldPositions();
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    if (total <= 0) continue;
    verts.clear();
    float along = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
      glm::vec3 a = pts[i - 1], b = pts[i];
      float seg = glm::length(b - a);
      if (seg <= 0) continue;
      float t0 = along / total, t1 = (along + seg) / total;
      along += seg;
      glm::vec3 dir = (b - a) / seg;
      // The ribbon's side is perpendicular to the line and to the view, so it faces the camera.
      glm::vec3 side = glm::cross(dir, glm::normalize(0.5f * (a + b) - camPos));
      if (glm::length(side) < 1e-5f) side = right;
      side = glm::normalize(side);
      float w0 = (lr->startWidth + (lr->endWidth - lr->startWidth) * t0) * 0.5f;
      float w1 = (lr->startWidth + (lr->endWidth - lr->startWidth) * t1) * 0.5f;
      auto colAt = [&](float t) {
        const Color &s = lr->startColor, &e = lr->endColor;
        return glm::vec4(s.r + (e.r - s.r) * t, s.g + (e.g - s.g) * t, s.b + (e.b - s.b) * t, s.a + (e.a - s.a) * t);
      };
      glm::vec3 c[4] = {a - side * w0, a + side * w0, b + side * w1, b - side * w1};
      glm::vec2 uv[4] = {{t0, 0}, {t0, 1}, {t1, 1}, {t1, 0}};
      glm::vec4 cols[4] = {colAt(t0), colAt(t0), colAt(t1), colAt(t1)};
      pushQuad(verts, c, uv, cols);
    }
    Material* m = lr->drawMaterial();
    bool additive = m && m->shader.find("Additive") != std::string::npos;
    drawSprites(g, verts, m && m->mainTexture ? g.texture(m->mainTexture) : g.white, m ? m->color : Color{}, additive);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

// Half the side of the square the shadow map covers, in metres, centred ahead of the main camera.
constexpr float kShadowReach = 28.f;

// Draws the depth of every shadow caster seen by the main camera's layers from the sun into the
// shadow map, and notes in `f` how the mesh shader finds a point in it. `cameras` are the cameras this
// frame draws into a W x H target: a caster is drawn only if its shadow can fall inside one of their
// views.
void drawShadowMap(GpuResources& g, FrameLights& f, const RenderQuality& q, const std::vector<Camera*>& cameras, int W,
                   int H) {
  f.shadowTaps = 0;
  if (!q.shadows || glm::length(f.color) <= 0) return;
  Camera* cam = Camera::main();
  if (!cam) {
    for (Camera* c : cameras)
      if (c->clearFlags == CameraClearFlags::Skybox || c->clearFlags == CameraClearFlags::SolidColor) cam = c;
  }
  if (!cam) return;
  const int size = std::clamp(q.shadowMapSize, 256, 4096);
  GLint prevFbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
  g.ensureShadow(size);
  const glm::vec3 d = glm::normalize(f.dir);
  glm::vec3 fwd = cam->transform().forward();
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  glm::vec3 centre = cam->transform().position() + fwd * (kShadowReach * 0.6f);
  const glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(-d * (kShadowReach * 3.f), glm::vec3(0), up);
  // Move the centre in whole texels, so the shadows do not crawl as the camera moves.
  const float texelMetres = 2.f * kShadowReach / float(size);
  glm::vec3 lc = glm::vec3(view * glm::vec4(centre, 1));
  lc.x = std::round(lc.x / texelMetres) * texelMetres;
  lc.y = std::round(lc.y / texelMetres) * texelMetres;
  glm::mat4 proj = glm::ortho(lc.x - kShadowReach, lc.x + kShadowReach, lc.y - kShadowReach, lc.y + kShadowReach,
                              -lc.z - kShadowReach * 4.f, -lc.z + kShadowReach * 4.f);
  const glm::mat4 lightViewProj = proj * view;

  // A caster darkens what lies behind it along the sun's direction, as far as the map's far side
  // (points beyond it read as lit). Its shadow can only be seen if that swept sphere reaches into a
  // camera's view. The sphere grows by what a lit pixel reads around itself: the normal offset of
  // the lookup, the filter taps and the hardware's bilinear neighbours.
  std::vector<std::array<Plane, 6>> views;
  views.reserve(cameras.size());
  for (Camera* c : cameras) views.push_back(frustum(viewOf(*c, W, H).viewProj));
  const float farZ = lc.z - kShadowReach * 4.f;  // light-view z of the map's far side
  const float reach = (60.f + 3.f * 2.f * kShadowReach) / float(size);
  const uint32_t mask = uint32_t(cam->cullingMask);
  const glm::mat3 lightView(view);
  std::vector<DrawItem> casters;
  for (const FrameItem& fi : g.frameItems) {
    if (!(fi.flags & kCastsShadows) || !(fi.layerBit & mask)) continue;
    const glm::vec3 p = lightView * fi.center + glm::vec3(view[3]);
    bool seen = std::abs(p.x - lc.x) <= kShadowReach + fi.radius && std::abs(p.y - lc.y) <= kShadowReach + fi.radius;
    if (seen) {
      const glm::vec3 end = fi.center + d * std::max(0.f, p.z + fi.radius - farZ);
      seen = false;
      for (const auto& planes : views)
        if (capsuleVisible(planes, fi.center, end, fi.radius + reach)) {
          seen = true;
          break;
        }
    }
    if (!seen) {
      ++g_counts.shadowCulled;
      continue;
    }
    Material* m = fi.r->drawMaterial();
    if (m && m->transparent()) continue;
    GpuMesh* gm = g.meshFor(fi.r->sharedMesh());
    if (!gm) continue;
    casters.push_back(DrawItem{fi.r, fi.dc, m, gm, 0, 0, 0});
  }
  g_counts.shadowCasters += (long long)casters.size();
  std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });

  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // thin props and open meshes still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.f);
  glUseProgram(g.depth.id);
  glUniformMatrix4fv(g.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  if (!casters.empty()) {
    std::vector<float>& data = g.instanceData;
    data.resize(casters.size() * kInstanceFloats);
    float* out = data.data();
    for (const DrawItem& it : casters) {
      std::copy_n(glm::value_ptr(it.dc->model), 16, out);
      out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (size_t i = 0; i < casters.size();) {
      size_t j = i + 1;
      while (j < casters.size() && casters[j].mesh == casters[i].mesh) ++j;
      glBindVertexArray(casters[i].mesh->vao);
      const size_t base = i * size_t(stride);
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + c * 4 * sizeof(float)));
      glDrawElementsInstanced(GL_TRIANGLES, casters[i].mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
      ++g_counts.drawCalls;
      g_counts.triangles += (long long)(casters[i].mesh->count / 3) * (long long)(j - i);
      i = j;
    }
    glBindVertexArray(0);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));

  // Clip space -1..1 to texture space 0..1, depth included.
  const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
  f.shadowMatrix = bias * lightViewProj;
  f.shadowTexel = 1.f / float(size);
  f.shadowTaps = q.shadowTaps >= 4 ? 4 : 1;
}

// How strongly the static geometry darkens the ambient light in corners and beside walls.
constexpr float kOcclusionStrength = 0.5f;
constexpr float kOcclusionCell = 0.2f;     // metres per texel of the occlusion map, at least
constexpr int kOcclusionMaxSize = 1024;    // texels per side, at most
constexpr float kOcclusionBlur = 1.0f;     // metres: how far a wall's darkening reaches over the floor

// Separable box blur of a w x h float grid, radius r cells, edges clamped.
void BoxBlur(std::vector<float>& v, int w, int h, int r) {
  if (r <= 0) return;
  std::vector<float> tmp(v.size());
  auto pass = [&](const std::vector<float>& src, std::vector<float>& dst, int n, int lines, size_t step, size_t lineStep) {
    const float inv = 1.f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
      const size_t base = size_t(l) * lineStep;
      auto at = [&](int i) { return src[base + size_t(std::clamp(i, 0, n - 1)) * step]; };
      float sum = 0;
      for (int i = -r; i <= r; ++i) sum += at(i);
      for (int i = 0; i < n; ++i) {
        dst[base + size_t(i) * step] = sum * inv;
        sum += at(i + r + 1) - at(i - r);
      }
    }
  };
  pass(v, tmp, w, h, 1, size_t(w));
  pass(tmp, v, h, w, size_t(w), 1);
}

// The maps' ambient occlusion: the static geometry is drawn once from straight above into a depth
// target; the heights read back are blurred, so a point learns how far the geometry around it rises
// above it (the floor beside a wall, the foot of a wall, the inside of a building, under a catwalk).
// Rebuilt only when the set of static renderers changes.
void buildOcclusion(GpuResources& g, FrameLights& f, const RenderQuality& q) {
  f.aoStrength = 0;
  if (!q.ambientOcclusion) return;
  // The static opaque map geometry (drawn into the map), or null.
  auto mapPiece = [](const FrameItem& fi) -> const MeshRenderer::DrawCache* {
    if (!(fi.flags & kStatic)) return nullptr;
    Material* m = fi.r->drawMaterial();
    return m && m->transparent() ? nullptr : fi.dc;
  };
  // Every frame only the signature and bounds; the pieces are collected when the map is rebuilt.
  double sig[4] = {0, 0, 0, 0};
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const FrameItem& fi : g.frameItems) {
    const MeshRenderer::DrawCache* dc = mapPiece(fi);
    if (!dc) continue;
    sig[0] += 1;
    sig[1] += double(dc->center.x) * 1.3 + double(dc->center.z) * 0.7;
    sig[2] += double(dc->center.y);
    sig[3] += double(dc->radius);
    lo = glm::min(lo, dc->center - glm::vec3(dc->radius));
    hi = glm::max(hi, dc->center + glm::vec3(dc->radius));
  }
  if (sig[0] == 0) {
    g.aoSignature[0] = 0;
    return;
  }
  const bool same = std::equal(sig, sig + 4, g.aoSignature);
  if (!same || !g.aoTex) {
    std::copy(sig, sig + 4, g.aoSignature);
    std::vector<DrawItem> statics;
    for (const FrameItem& fi : g.frameItems)
      if (const MeshRenderer::DrawCache* dc = mapPiece(fi)) statics.push_back(DrawItem{fi.r, dc, nullptr, nullptr, 0, 0, 0});
    const float margin = 2.f;
    lo -= glm::vec3(margin);
    hi += glm::vec3(margin);
    const float sx = hi.x - lo.x, sz = hi.z - lo.z;
    const float cell = std::max(kOcclusionCell, std::max(sx, sz) / float(kOcclusionMaxSize));
    const int w = std::clamp(int(std::ceil(sx / cell)), 8, kOcclusionMaxSize);
    const int h = std::clamp(int(std::ceil(sz / cell)), 8, kOcclusionMaxSize);
    const float top = hi.y + 1.f, bottom = lo.y - 1.f;
    // World x, z straight to the target's x, y; height to depth (the top at 0).
    glm::mat4 m(0.f);
    m[0][0] = 2.f / sx;
    m[3][0] = -2.f * lo.x / sx - 1.f;
    m[2][1] = 2.f / sz;
    m[3][1] = -2.f * lo.z / sz - 1.f;
    m[1][2] = -2.f / (top - bottom);
    m[3][2] = 2.f * bottom / (top - bottom) + 1.f;
    m[3][3] = 1.f;

    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    GLuint depthTex = 0, fbo = 0;
    glGenTextures(1, &depthTex);
    glBindTexture(GL_TEXTURE_2D, depthTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(g.depth.id);
    glUniformMatrix4fv(g.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(m));
    std::vector<float>& data = g.instanceData;
    data.assign(kInstanceFloats, 0.f);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (const DrawItem& it : statics) {
      GpuMesh* gm = g.meshFor(it.r->sharedMesh());  // (may bind the mesh's own buffers)
      if (!gm) continue;
      std::copy_n(glm::value_ptr(it.dc->model), 16, data.data());
      glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
      glBindVertexArray(gm->vao);
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride, (void*)(c * 4 * sizeof(float)));
      glDrawElementsInstanced(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr, 1);
    }
    glBindVertexArray(0);
    std::vector<float> height(size_t(w) * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, height.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &depthTex);
    for (float& d : height) d = bottom + (1.f - d) * (top - bottom);
    // Two box passes: a soft, roughly bell-shaped reach.
    const int r = std::max(1, int(std::round(kOcclusionBlur * 0.5f / cell)));
    BoxBlur(height, w, h, r);
    BoxBlur(height, w, h, r);
    if (!g.aoTex) glGenTextures(1, &g.aoTex);
    glBindTexture(GL_TEXTURE_2D, g.aoTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, w, h, 0, GL_RED, GL_FLOAT, height.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.aoRect = glm::vec4(lo.x, lo.z, 1.f / sx, 1.f / sz);
  }
  f.aoStrength = kOcclusionStrength;
  f.aoRect = g.aoRect;
}

// Picks the brightest enabled directional light as the sun, the first registered on a tie. Lights
// of any other type are treated as point lights, and the first four enabled ones in registration
// order are used.
FrameLights gatherLights(Renderer& rs) {
  FrameLights f;
  f.ambient = rgb(RenderSettings::ambientLight) * RenderSettings::ambientIntensity;
  const Light* sun = nullptr;
  for (Light* l : rs.lights()) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->type == LightType::Directional) {
      if (!sun || l->intensity > sun->intensity) sun = l;
    } else if (f.points < 4) {
      f.pointPosRange[f.points] = glm::vec4(l->transform().position(), l->range);
      f.pointColor[f.points] = rgb(l->color) * l->intensity;
      ++f.points;
    }
  }
  if (sun) {
    // The direction in which the light travels; the shader negates it to point towards the light.
    f.dir = glm::normalize(sun->transform().forward());
    f.color = rgb(sun->color) * sun->intensity;
  }
  return f;
}

// Only looks: unlike Renderer::gpu() it never creates the resources, so asking for a screenshot
// before the first frame builds nothing.
GpuResources* currentGpu() {
  Window* w = Window::current();
  return w ? dynamic_cast<GpuResources*>(w->resources()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Renderer
// ---------------------------------------------------------------------------------------------
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::SetOverlay(std::function<void(int, int)> overlay) { g_overlay = std::move(overlay); }
void Renderer::SetDrawUi(bool on) { g_drawUi = on; }
void Renderer::SetKeepFrames(bool on) { g_keepFrames = on; }

// Creates the GPU resources on the first call for a window and hands them to it. The returned
// pointer is borrowed; the window keeps the ownership.
GpuResources* Renderer::gpu() {
  Window* w = Window::current();
  if (!w) return nullptr;
  if (auto* g = dynamic_cast<GpuResources*>(w->resources())) return g;
  auto g = std::make_unique<GpuResources>();
  GpuResources* raw = g.get();
  w->setResources(std::move(g));
  return raw;
}

// Registering twice must leave one entry, since a duplicate would be drawn, or simulated, twice a
// frame.
template <class T>
static void addOnce(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
// Keeps the order of the rest and does nothing if the pointer is absent, so removing twice is
// harmless.
template <class T>
static void removeFrom(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

void Renderer::add(Camera* c) { addOnce(cameras_, c); }
void Renderer::remove(Camera* c) { removeFrom(cameras_, c); }
void Renderer::add(MeshRenderer* r) {
  if (r->rendererSlot_ >= 0 && size_t(r->rendererSlot_) < meshes_.size() && meshes_[size_t(r->rendererSlot_)] == r) return;
  r->rendererSlot_ = int(meshes_.size());
  meshes_.push_back(r);
}
void Renderer::remove(MeshRenderer* r) {
  const int slot = r->rendererSlot_;
  if (slot < 0 || size_t(slot) >= meshes_.size() || meshes_[size_t(slot)] != r) return;
  meshes_[size_t(slot)] = nullptr;
  r->rendererSlot_ = -1;
  meshHoles_ = true;
}
const std::vector<MeshRenderer*>& Renderer::meshRenderers() const {
  if (meshHoles_) {
    std::erase(meshes_, nullptr);
    for (size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->rendererSlot_ = int(i);
    meshHoles_ = false;
  }
  return meshes_;
}
void Renderer::add(Light* l) { addOnce(lights_, l); }
void Renderer::remove(Light* l) { removeFrom(lights_, l); }
void Renderer::add(LineRenderer* l) { addOnce(lines_, l); }
void Renderer::remove(LineRenderer* l) { removeFrom(lines_, l); }
void Renderer::add(ParticleSystem* p) { addOnce(particles_, p); }
void Renderer::remove(ParticleSystem* p) { removeFrom(particles_, p); }

void Renderer::lateFrame(float dt) {
  // Copy: a system may be disabled by what another one triggers.
  std::vector<ParticleSystem*> systems = particles_;
  // The copied pointer is looked up in the live list before use, because a system removed earlier
  // in this loop may no longer exist. One added during the loop waits for the next frame.
  for (ParticleSystem* p : systems)
    if (std::find(particles_.begin(), particles_.end(), p) != particles_.end()) p->Simulate(Time::deltaTime);
}

void Renderer::render() {
  Window* win = Window::current();
  if (!win) return;  // headless: nothing to draw, no GL touched
  GpuResources* g = gpu();
  int W = win->width(), H = win->height();
  // Kept frames are drawn offscreen and copied to the window, so the last one can still be read
  // after it was shown; otherwise the frame goes straight into the window.
  GLuint target = 0;
  if (g_keepFrames) {
    g->ensureTarget(W, H);
    target = g->fbo;
  }
  g->frameReady = false;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, W, H);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  g_counts = RenderCounts{};
  FrameLights lights = gatherLights(*this);
  const RenderQuality quality = RenderQuality::Current();
  const float scale = quality.resolutionScale;
  // Below full quality the 3D pass is drawn smaller and scaled up; the UI is drawn at full size.
  const bool scaled = scale < 0.999f;
  const int sw = scaled ? std::max(1, int(float(W) * scale)) : W, sh = scaled ? std::max(1, int(float(H) * scale)) : H;
  const std::vector<Camera*> cameras = Camera::allCameras();
  gatherItems(*g, *this);
  drawShadowMap(*g, lights, quality, cameras, sw, sh);
  buildOcclusion(*g, lights, quality);
  lights.normalMaps = quality.normalMaps;
  if (scaled) {
    g->ensureSceneTarget(sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, g->sceneFbo);
    glViewport(0, 0, sw, sh);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : cameras) drawCamera(*g, *this, *cam, sw, sh, lights);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, W, H);
    lastSceneSize_[0] = sw;
    lastSceneSize_[1] = sh;
  } else {
    for (Camera* cam : cameras) drawCamera(*g, *this, *cam, W, H, lights);
    lastSceneSize_[0] = W;
    lastSceneSize_[1] = H;
  }

  // UI pass.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(W), float(H));
  io.DeltaTime = std::max(Time::unscaledDeltaTime, 1e-4f);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ui_draw::activeGpu = g;
  try {
    if (g_drawUi) DrawUiWidgets(W, H);
    if (g_overlay) g_overlay(W, H);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("renderer: UI pass failed: ") + e.what());
  }
  ui_draw::activeGpu = nullptr;
  ImGui::Render();
  glViewport(0, 0, W, H);
  ImDrawData* ui = ImGui::GetDrawData();
  ImGui_ImplOpenGL3_RenderDrawData(ui);
  if (ui)
    for (int i = 0; i < ui->CmdListsCount; ++i)
      for (const ImDrawCmd& cmd : ui->CmdLists[i]->CmdBuffer)
        if (!cmd.UserCallback && cmd.ElemCount > 0) {
          ++g_counts.drawCalls;
          g_counts.triangles += cmd.ElemCount / 3;
        }
  g_lastCounts = g_counts;

  // Show it.
  if (g_keepFrames) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g->frameReady = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++framesDrawn_;
  if (framesDrawn_ % 600 == 0) g->collect();
  if (present_) win->Present();
}

RenderCounts Renderer::LastFrameCounts() { return g_lastCounts; }

// Copies the last finished frame out as RGBA with the top row first. Before a frame is ready it
// returns false and leaves the outputs untouched.
bool Renderer::ReadFrame(int& w, int& h, std::vector<uint8_t>& rgba) {
  GpuResources* g = currentGpu();
  if (!g || !g->frameReady) return false;
  w = g->fboW;
  h = g->fboH;
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's first row is the bottom one; images start at the top.
  rgba.resize(raw.size());
  size_t row = size_t(w) * 4;
  // With 3 rows, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
  for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(y) * row], row, &rgba[size_t(h - 1 - y) * row]);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
  return true;
}

bool Renderer::Screenshot(const std::filesystem::path& file) {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  if (!Window::current()) {
    Debug::LogError("screenshot " + file.string() + ": no window (screenshots need a window, not --headless)");
    return false;
  }
  if (!g_keepFrames) {
    Debug::LogError("screenshot " + file.string() + ": frames are not kept in this run");
    return false;
  }
  if (!ReadFrame(w, h, px)) {
    Debug::LogError("screenshot " + file.string() + ": no frame has been drawn yet");
    return false;
  }
  return WritePng(file, w, h, px);
}

// ---------------------------------------------------------------------------------------------
// ui_draw
// ---------------------------------------------------------------------------------------------
namespace ui_draw {

// Null outside the overlay pass, which turns Text and FilledRect into no-ops there. The background
// list is drawn behind ImGui's own windows.
ImDrawList* DrawList() { return activeGpu ? ImGui::GetBackgroundDrawList() : nullptr; }

ImFont* Font(bool bold) {
  if (!activeGpu) return nullptr;
  return bold ? activeGpu->fontBold : activeGpu->fontRegular;
}

// alphaFactor fades a widget without changing its colour; the product is clamped, so 0.8 with a
// factor of 2 becomes 1.
unsigned int ToImColor(const Color& c, float alphaFactor) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alphaFactor, 0.f, 1.f)));
}

namespace {
// Splits text into lines: at '\n', and word-wrapped at wrapW (<= 0: no wrapping).
std::vector<std::pair<const char*, const char*>> layoutLines(ImFont* f, const std::string& text, float size, float wrapW) {
  // The pairs point into the caller's text, which must live unchanged for as long as the lines are
  // used.
  std::vector<std::pair<const char*, const char*>> lines;
  const char* s = text.c_str();
  const char* end = s + text.size();
  while (true) {
    const char* nl = std::find(s, end, '\n');
    if (s == nl) lines.emplace_back(s, s);  // an empty line still takes its height
    while (s < nl) {
      // ImGui takes the wrap scale as a ratio to the size the font was loaded at, not in pixels.
      const char* cut = wrapW > 0 ? f->CalcWordWrapPositionA(size / f->FontSize, s, nl, wrapW) : nl;
      // Takes at least one byte, so the loop also ends when the width is too small for a single
      // character.
      if (cut <= s) cut = s + 1;
      lines.emplace_back(s, cut);
      s = cut;
      while (s < nl && *s == ' ') ++s;
    }
    // Tested after the line is stored, so text that ends in a newline gets one more, empty line:
    // "a\n" counts as two.
    if (nl == end) break;
    s = nl + 1;
  }
  return lines;
}
constexpr float kLineHeight = 1.15f;  // of the font size
}  // namespace

// Gives the widest line and the height of all lines: at size 20 with 3 lines and a spacing of 1,
// the height is 20 * 1.15 * 3 = 69. Outside the overlay pass there is no font and the result is
// zero.
Vector2 MeasureText(const std::string& text, float size, bool bold, float wrapWidth, float lineSpacing) {
  ImFont* f = Font(bold);
  if (!f || text.empty()) return Vector2(0);
  auto lines = layoutLines(f, text, size, wrapWidth);
  float w = 0;
  for (auto& [a, b] : lines) w = std::max(w, f->CalcTextSizeA(size, 1e9f, 0, a, b).x);
  return Vector2(w, size * kLineHeight * lineSpacing * float(lines.size()));
}

void Text(const std::string& text, float x, float y, float w, float h, float size, const Color& color, float alignX,
          float alignY, bool bold, bool wrap, float lineSpacing) {
  ImDrawList* dl = DrawList();
  ImFont* f = Font(bold);
  if (!dl || !f || text.empty() || size <= 0) return;
  // layoutLines reads a width of 0 or less as no wrapping, so a collapsed box is raised to 1 to
  // keep wrapping on.
  auto lines = layoutLines(f, text, size, wrap ? std::max(1.f, w) : 0.f);
  float lineH = size * kLineHeight * lineSpacing;
  float total = lineH * float(lines.size());
  // An alignment of 0 is the top, 0.5 the middle and 1 the bottom: 46 units of text centred in 100
  // start 27 down. Text taller than its box gives a negative offset and sticks out above.
  float cy = y + (h - total) * alignY;
  ImU32 col = ToImColor(color);
  for (auto& [a, b] : lines) {
    ImVec2 ls = f->CalcTextSizeA(size, 1e9f, 0, a, b);
    float cx = x + (w - ls.x) * alignX;
    // Rounded to whole pixels so the glyphs stay sharp. Extra line spacing is split evenly above
    // and below the line.
    dl->AddText(f, size, ImVec2(std::round(cx), std::round(cy + (lineH - size * kLineHeight) * 0.5f)), col, a, b);
    cy += lineH;
  }
}

// Uploads the texture if needed and returns its GL name in the form ImGui takes. Ask for it anew
// each frame, since a changed texture gets a new name and the old one is deleted.
void* TextureId(const std::shared_ptr<Texture>& t) {
  if (!activeGpu) return nullptr;
  return reinterpret_cast<void*>(intptr_t(activeGpu->texture(t)));
}

void FilledRect(float x, float y, float w, float h, const Color& color) {
  if (ImDrawList* dl = DrawList()) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), ToImColor(color));
}

}  // namespace ui_draw

}  // namespace engine
