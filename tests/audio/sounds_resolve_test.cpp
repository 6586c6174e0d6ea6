// Every sound the game plays resolves to a clip: the references in content files and in the game's
// code, and a pool entry for every AudioType in each scene's sound controller.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "audio/audiotype.h"
#include "audio/soundcontroller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using engine::json;

struct SoundRef {
  std::string ref;    // "synth:shot" or "asset:sounds/x.wav"
  std::string where;  // file and JSON pointer (or line)
};

// `rfind(prefix, 0) == 0` is a starts-with test. Every "synth:" string counts, while an "asset:"
// string counts only with a .wav or .WAV ending, so references to prefabs and other assets are
// left out.
bool IsSoundRef(const std::string& s) {
  return s.rfind("synth:", 0) == 0 || (s.rfind("asset:", 0) == 0 && (s.ends_with(".wav") || s.ends_with(".WAV")));
}

// Walks the JSON depth first and extends `where` by one "/key" or "/index" per level, so a hit
// reads like "prefabs/gun.json:/components/0/fields/clip". Object keys themselves are not tested,
// and numbers, booleans and nulls fall through. Repeated references are kept, so each place that
// uses a bad sound is reported.
void Collect(const json& j, const std::string& where, std::vector<SoundRef>& out) {
  if (j.is_string()) {
    if (IsSoundRef(j.get<std::string>())) out.push_back({j.get<std::string>(), where});
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) Collect(j[i], where + "/" + std::to_string(i), out);
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) Collect(it.value(), where + "/" + it.key(), out);
  }
}

// Sound references in every JSON file under `root`.
std::vector<SoundRef> ContentRefs(const fs::path& root) {
  std::vector<SoundRef> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    // With exceptions turned off, a syntax error gives a discarded value instead of ending the
    // scan.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) continue;  // broken files are the loaders' tests' business
    Collect(j, fs::relative(e.path(), root).string() + ":", out);
  }
  return out;
}

// "synth:NAME" literals in the game's C++ sources under `root`.
std::vector<SoundRef> CodeRefs(const fs::path& root) {
  // The closing quote must follow the name directly, so a name put together at run time from a
  // "synth:" prefix is not matched. Group 1 holds the reference without its quotes.
  static const std::regex lit("\"(synth:[A-Za-z0-9_]+)\"");
  std::vector<SoundRef> out;
  // Only these folders are scanned, so a new source folder must be added here to be covered.
  // Absent ones are skipped, which lets a test supply a tree with just "player".
  for (const char* dir : {"audio", "core", "level", "player", "enemies", "frontend", "services", "packages", "app"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        for (std::sregex_iterator m(line.begin(), line.end(), lit), end; m != end; ++m)
          out.push_back({(*m)[1].str(), fs::relative(e.path(), root).string() + ":" + std::to_string(n)});
    }
  }
  return out;
}

// The references that do not load, one line each ("where: ref: why").
std::vector<std::string> Unresolved(const std::vector<SoundRef>& refs) {
  std::vector<std::string> bad;
  for (const SoundRef& r : refs) {
    // The try sits inside the loop so that one failing reference becomes a line of the report and
    // the rest are still checked.
    try {
      auto c = engine::AudioClip::Get(r.ref);
      if (!c || c->samples.empty()) bad.push_back(r.where + " " + r.ref + ": empty clip");
    } catch (const std::exception& e) {
      bad.push_back(r.where + " " + r.ref + ": " + e.what());
    }
  }
  return bad;
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

TEST(GameSounds, EveryReferenceInContentAndCodeResolves) {
  fs::path content = engine::Assets::ContentRoot();
  std::vector<SoundRef> refs = ContentRefs(content);
  // The source folders are looked up beside the content folder, hence the parent path.
  std::vector<SoundRef> code = CodeRefs(content.parent_path());
  // The content plays weapons, steps, impacts and the pools; a scan that finds none is broken.
  EXPECT_GT(refs.size(), 50u);
  // Code references join only after the size check, so they cannot make up for a content scan that
  // found too little.
  refs.insert(refs.end(), code.begin(), code.end());
  std::vector<std::string> bad = Unresolved(refs);
  EXPECT_TRUE(bad.empty()) << Lines(bad);
}

TEST(GameSounds, TheScanCatchesAnUnknownNameAndAMissingFile) {
  lstest::TestWorld tw;
  fs::path root = tw.dataDir() / "content";
  fs::create_directories(root / "prefabs");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the scan reads it. It holds one good reference, "synth:shot", and two bad ones.
  std::ofstream(root / "prefabs" / "gun.json")
      << R"({"components": [{"type": "AudioSource", "fields": {"clip": "synth:kazoo"}},)"
      << R"( {"type": "X", "fields": {"clips": ["synth:shot", "asset:sounds/absent.wav"]}}]})";
  fs::create_directories(tw.dataDir() / "player");
  // The unknown name stands on the third line of the written source, which is where the expected
  // "gun.cpp:3" comes from.
  std::ofstream(tw.dataDir() / "player" / "gun.cpp") << "void f() {\n  Play(\"synth:shot\");\n  Play(\"synth:trumpet\");\n}\n";
  std::vector<std::string> bad = Unresolved(ContentRefs(root));
  // Must stop the test on a mismatch, because the next checks index `bad`. Their order follows the
  // walk: component 0 with the unknown synth name comes before component 1 with the absent file.
  ASSERT_EQ(bad.size(), 2u) << Lines(bad);
  EXPECT_NE(bad[0].find("prefabs/gun.json:/components/0/fields/clip synth:kazoo"), std::string::npos) << bad[0];
  EXPECT_NE(bad[1].find("asset:sounds/absent.wav"), std::string::npos) << bad[1];
  std::vector<std::string> badCode = Unresolved(CodeRefs(tw.dataDir()));
  ASSERT_EQ(badCode.size(), 1u) << Lines(badCode);
  EXPECT_NE(badCode[0].find("player/gun.cpp:3 synth:trumpet"), std::string::npos) << badCode[0];
}

TEST(GameSounds, EachSceneControllerHasAClipForEveryAudioTypeAndItsMusic) {
  const std::vector<std::pair<std::string, std::string>> scenes = {
      {"sound_menu", "music_menu"},     {"sound_campaign", "music_campaign"}, {"sound_zombie", "music_zombie"},
      {"sound_sniper", "music_sniper"}, {"sound_arena", "music_arena"},       {"sound_range", "music_level"}};
  for (const auto& [file, music] : scenes) {
    SCOPED_TRACE(file);
    // A fresh world for each scene keeps one controller from being present while the next is
    // checked.
    lstest::TestWorld tw;
    const json& j = engine::Assets::Json("asset:prefabs/audio/" + file + ".json");
    engine::GameObject* go = engine::InstantiateJson(tw.world(), j, file, nullptr);
    ASSERT_TRUE(go);
    auto* sc = go->GetComponent<SoundController>();
    ASSERT_TRUE(sc);
    // A failed ASSERT leaves the whole test, so scenes later in the table are then not checked;
    // the trace names the file that failed.
    ASSERT_TRUE(sc->audioMusic);
    ASSERT_TRUE(sc->audioMusic->clip);
    EXPECT_EQ(sc->audioMusic->clip->name, music);
    EXPECT_TRUE(engine::SynthIsLoop(music));
    // Walks the enum by integer value, so it relies on the values from Grenade to SnowManDeath
    // having no gaps. A type added outside that span is not checked until the bounds are moved.
    for (int t = int(AudioType::Grenade); t <= int(AudioType::SnowManDeath); ++t) {
      AudioPool* p = sc->poolOf(AudioType(t));
      ASSERT_TRUE(p) << "no pool for AudioType " << t;
      EXPECT_FALSE(p->clips.empty()) << "AudioType " << t;
      for (const auto& c : p->clips) EXPECT_TRUE(c && !c->samples.empty()) << "AudioType " << t;
    }
  }
}

}  // namespace
