/*
 * Maps asset references to content files and keeps the stores that loaded assets share. Normalise
 * reduces the spellings of a reference to one key, Resolve turns it into a path under the root or
 * throws, and Json parses a file once and hands out the cached result. The stores are
 * function-local statics, so they exist as soon as they are first used.
 */
#include "engine/core/assets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "engine/core/json_limits.h"

namespace engine {

namespace {
std::filesystem::path& Root() {
  static std::filesystem::path root = [] {
    // Read once, on the first call; later changes to the variable have no effect, and an empty
    // value counts as unset.
    if (const char* env = std::getenv("LS_CONTENT_DIR"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(LS_SOURCE_DIR) / "content";
  }();
  return root;
}
std::unordered_map<std::string, json>& JsonCache() {
  static std::unordered_map<std::string, json> c;
  return c;
}
}  // namespace

std::filesystem::path Assets::ContentRoot() { return Root(); }
void Assets::SetContentRoot(std::filesystem::path p) { Root() = std::move(p); }

namespace {
// A relative path with plain segments only ("prefabs/x.json"): already in normal form, so the
// path library (slow, and run for every asset field of every object built) is not needed.
bool PlainRelative(std::string_view r) {
  if (r.empty() || r.front() == '/' || r.back() == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = r.find('/', start);
    const std::string_view seg = r.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return r.find('\\') == std::string_view::npos;
}
}  // namespace

// Works on text alone: asset:/a/../b.json becomes asset:b.json, and a result passed in again comes
// out unchanged, which lets Json hand its key to Resolve. A leading .. survives here and is
// refused by Resolve.
std::string Assets::Normalise(const std::string& ref) {
  const std::string_view rv = std::string_view(ref).substr(ref.rfind("asset:", 0) == 0 ? 6 : 0);
  if (PlainRelative(rv)) return "asset:" + std::string(rv);
  std::string r = ref.rfind("asset:", 0) == 0 ? ref.substr(6) : ref;
  while (!r.empty() && r[0] == '/') r.erase(0, 1);
  return "asset:" + std::filesystem::path(r).lexically_normal().generic_string();
}

namespace {
// A reference for an error message: control characters as \xNN.
std::string QuoteControl(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}
}  // namespace

std::filesystem::path Assets::Resolve(const std::string& ref) {
  std::string rel = Normalise(ref).substr(6);
  // A NUL would cut the name short where the system reads it (and "asset:\0x" would name the folder).
  if (rel.find('\0') != std::string::npos)
    throw ContentError("asset reference \"" + QuoteControl(ref) + "\" holds a NUL character");
  std::filesystem::path p = std::filesystem::path(rel).lexically_normal();
  // After normalising, .. can only remain at the front: a/../../b is ../b. The empty test has to
  // come before begin is read.
  if (p.empty() || p.is_absolute() || *p.begin() == "..")
    throw ContentError("asset reference \"" + ref + "\" leaves the content folder");
  return Root() / p;
}

std::string Assets::RefOf(const void* p) {
  auto it = refs().find(p);
  return it == refs().end() ? std::string() : it->second;
}

const json& Assets::Json(const std::string& ref) {
  std::string key = Normalise(ref);
  auto& cache = JsonCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::filesystem::path file = Resolve(key);
  std::error_code ec;
  // Some systems open a folder as a stream and fail only on reading; a missing file passes this
  // test and is reported below.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    throw ContentError(file.string() + ": not a content file (a folder or another kind of file)");
  std::ifstream in(file);
  if (!in) throw ContentError(file.string() + ": cannot read the content file");
  // The right side is evaluated first, so a parse error leaves no empty entry in the cache.
  return cache[key] = ParseJson(in, file.string());
}

// References handed out by Json dangle after this. An asset still held elsewhere lives on, but
// RefOf no longer knows it and the next Get loads a second copy.
void Assets::ClearCache() {
  cache().clear();
  keep().clear();
  refs().clear();
  JsonCache().clear();
}

std::unordered_map<Assets::Key, std::weak_ptr<void>, Assets::KeyHash>& Assets::cache() {
  static std::unordered_map<Key, std::weak_ptr<void>, KeyHash> c;
  return c;
}
// The owning side: cache holds weak pointers, so without this list an asset would be freed with
// its last user.
std::vector<std::shared_ptr<void>>& Assets::keep() {
  static std::vector<std::shared_ptr<void>> k;
  return k;
}
std::unordered_map<const void*, std::string>& Assets::refs() {
  static std::unordered_map<const void*, std::string> r;
  return r;
}

std::string AssetRefOf(const void* p) { return Assets::RefOf(p); }

}  // namespace engine
