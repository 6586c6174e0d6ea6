// Sound data: WAV decoding and encoding, broken files, and the synthesised set.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::ContentError;

namespace {

// A temporary content folder with a sounds/ directory, set as the asset root for the test.
// A test's name as one folder name: parameterised names hold a '/', which would leave the parent
// folder behind.
inline std::string SafeName(std::string name) {
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// Each test gets its own folder as the content root, while the root and the asset cache are shared
// by the whole process. SetUp therefore remembers the old root, and TearDown puts it back.
class ContentDir : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Assets::ContentRoot();
    // The process id and the test name keep folders apart when several test processes run at the
    // same time.
    dir_ = fs::temp_directory_path() / ("ls_audio_" + std::to_string(::getpid()) + "_" +
                                        SafeName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_ / "sounds");
    engine::Assets::SetContentRoot(dir_);
    // Tests reuse relative names such as sounds/bad.wav, so a clip cached under an earlier root
    // could otherwise answer for a new file.
    engine::Assets::ClearCache();
  }
  void TearDown() override {
    engine::Assets::ClearCache();
    engine::Assets::SetContentRoot(saved_);
    fs::remove_all(dir_);
  }
  // Writes the bytes unchanged; binary mode prevents newline translation on platforms that do it.
  // The parent folder must already exist, as sounds/ does after SetUp.
  void WriteBytes(const std::string& rel, const std::vector<uint8_t>& b) {
    std::ofstream out(dir_ / rel, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  fs::path dir_, saved_;
};

// Samples are interleaved by frame. The phase offset of 1.3 radians per channel makes left and
// right differ, so swapped or merged channels show up, and the 0.8 amplitude stays below full
// scale.
AudioClip Tone(int channels, int rate, int frames) {
  AudioClip c;
  c.channels = channels;
  c.frequency = rate;
  for (int i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch) c.samples.push_back(0.8f * std::sin(0.05f * float(i) + 1.3f * float(ch)));
  return c;
}

// Sums in double to limit rounding over long clips, and returns 0 for an empty clip instead of
// dividing by zero.
double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

}  // namespace

struct WavCase {
  int bits, channels, rate;
  // Largest allowed error per sample, a little above one quantisation step: 8 bits step by 1/128
  // against 1/100, 16 bits by 1/32768 against 1/30000. The 32-bit cases allow none.
  float tolerance;
};

class WavRoundTrip : public ContentDir, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavRoundTrip, WrittenFileLoadsBackThroughTheAssetStore) {
  const WavCase& k = GetParam();
  AudioClip orig = Tone(k.channels, k.rate, 1001);  // odd size exercises the pad byte in 8-bit mono
  orig.SaveWav(dir_ / "sounds" / "tone.wav", k.bits);

  auto clip = AudioClip::Get("asset:sounds/tone.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "tone");
  EXPECT_EQ(clip->channels, k.channels);
  EXPECT_EQ(clip->frequency, k.rate);
  // An assertion and not an expectation, since the loop below indexes the loaded samples by the
  // original's size. frames() counts per channel, so stereo still gives 1001 from 2002 samples.
  ASSERT_EQ(clip->frames(), 1001);
  EXPECT_NEAR(clip->length(), 1001.f / float(k.rate), 1e-6);
  for (size_t i = 0; i < orig.samples.size(); ++i) ASSERT_NEAR(clip->samples[i], orig.samples[i], k.tolerance) << "sample " << i;
  // Shared like every asset.
  EXPECT_EQ(clip.get(), AudioClip::Get("sounds/tone.wav").get());
}

INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         ::testing::Values(WavCase{8, 1, 22050, 1.f / 100}, WavCase{8, 2, 44100, 1.f / 100},
                                           WavCase{16, 1, 48000, 1.f / 30000}, WavCase{16, 2, 11025, 1.f / 30000},
                                           WavCase{32, 1, 48000, 0.f}, WavCase{32, 2, 96000, 0.f}));

TEST(Wav, UnknownChunksArePassedOver) {
  AudioClip c = Tone(2, 48000, 10);
  std::vector<uint8_t> b = c.ToWav(16);
  // Insert a LIST chunk (odd length, padded) between fmt and data, as editors write.
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 is where the data chunk begins: 12 bytes of RIFF header, 8 of fmt chunk header and 16
  // of fmt body. The insert is 12 bytes, made of an 8-byte header, 3 bytes of content and 1 pad
  // byte that the size field doesn't count.
  b.insert(b.begin() + 36, list.begin(), list.end());
  AudioClip back = AudioClip::FromWav(b, "x.wav");
  ASSERT_EQ(back.frames(), 10);
  // Sample 3 is the second channel of frame 1, so a reader that skipped the wrong number of bytes
  // would show a shifted value here.
  EXPECT_NEAR(back.samples[3], c.samples[3], 1e-4);
}

struct BrokenCase {
  const char* label;
  // Edits a valid file image in place and may also shrink or empty it.
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* reason;  // part of the message
};

class BrokenWav : public ContentDir, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenWav, LoadingNamesTheFileAndTheFault) {
  // 100 mono frames of 16 bits give 200 data bytes after a 44-byte header. Starting from a valid
  // file means the damage is the one thing wrong with it.
  std::vector<uint8_t> b = Tone(1, 48000, 100).ToWav(16);
  GetParam().damage(b);
  WriteBytes("sounds/bad.wav", b);
  try {
    AudioClip::Get("asset:sounds/bad.wav");
    FAIL() << "a broken file loaded";
  } catch (const ContentError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("bad.wav"), std::string::npos) << msg;
    EXPECT_NE(msg.find(GetParam().reason), std::string::npos) << msg;
  }
}

// Stores the low byte first, as WAV fields require: 12 becomes 0C 00. The caller must make sure
// that at + 1 lies inside the buffer.
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// The offsets fit the plain 44-byte header: 0 is the RIFF tag, 12 the fmt tag, 20 the sample
// format, 22 the channel count, 24 to 27 the rate, 34 the bits per sample and 36 the data tag.
// TruncatedData removes 50 of the 200 data bytes but leaves the declared size, so the two
// disagree. The last lambda makes the label the test's suffix, which must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenWav,
    ::testing::Values(
        BrokenCase{"NotRiff", [](auto& b) { b[0] = 'X'; }, "no RIFF/WAVE header"},
        BrokenCase{"Empty", [](auto& b) { b.clear(); }, "no RIFF/WAVE header"},
        BrokenCase{"TruncatedData", [](auto& b) { b.resize(b.size() - 50); }, "cut short"},
        BrokenCase{"NoFmt", [](auto& b) { b[12] = 'x'; }, "no fmt chunk"},
        BrokenCase{"NoData", [](auto& b) { b[36] = 'x'; }, "no data chunk"},
        BrokenCase{"ThreeChannels", [](auto& b) { Set16(b, 22, 3); }, "3 channels"},
        BrokenCase{"Compressed", [](auto& b) { Set16(b, 20, 2); }, "sample format 2"},
        BrokenCase{"TwelveBit", [](auto& b) { Set16(b, 34, 12); }, "12-bit PCM"},
        BrokenCase{"ZeroRate", [](auto& b) { b[24] = b[25] = b[26] = b[27] = 0; }, "sample rate 0"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ContentDir, MissingSoundFileIsAContentError) {
  EXPECT_THROW(AudioClip::Get("asset:sounds/none.wav"), ContentError);
}

// ---- synthesised clips ----

TEST(Synth, EveryNamedSoundIsShortAudibleAndClean) {
  // The names content files have always used stay; every name in the catalogue is checked below.
  const std::vector<std::string> required = {"shot",   "shot_heavy", "shotgun", "rocket",        "reload",    "empty_click",
                                             "click",  "footstep",   "jump",    "land",          "hurt",      "death",
                                             "groan",  "zombie_attack", "explosion", "pickup",   "typing",    "punch",
                                             "flame",  "reward",     "star",    "music_menu",    "music_level"};
  // The iterators come from separate SynthNames() calls, so the function has to return a reference
  // to one lasting list for the comparison to be valid.
  for (const std::string& n : required)
    EXPECT_NE(std::find(engine::SynthNames().begin(), engine::SynthNames().end(), n), engine::SynthNames().end()) << n;
  for (const std::string& n : engine::SynthNames()) {
    SCOPED_TRACE(n);
    auto c = AudioClip::Get("synth:" + n);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, n);
    EXPECT_EQ(c->channels, 1);
    EXPECT_EQ(c->frequency, engine::kSynthRate);
    // The name prefix picks the length limits: 4 to 16 seconds for music, 0.03 to 2.5 for the
    // rest. Music must also be marked as a loop, though other sounds may loop too.
    bool music = n.starts_with("music_");
    if (music) {
      EXPECT_GE(c->length(), 4.f);
      EXPECT_LE(c->length(), 16.f);
      EXPECT_TRUE(engine::SynthIsLoop(n));
    } else {
      EXPECT_GE(c->length(), 0.03f);
      EXPECT_LE(c->length(), 2.5f);
    }
    float peak = 0;
    for (float v : c->samples) {
      // Needed before the peak is taken: std::max(peak, NaN) keeps peak, so a NaN sample would
      // slip past the limit below.
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_LE(peak, 1.f);
    // The average level catches a clip that has one loud spike and is otherwise silent, which the
    // peak alone would not.
    EXPECT_GT(Rms(c->samples), 0.02) << "too quiet to hear";
    if (!engine::SynthIsLoop(n)) {
      // One-shots die away instead of stopping on a click.
      EXPECT_LT(std::abs(c->samples.back()), 0.01f);
    }
  }
}

TEST(Synth, LoopingClipsWrapWithoutAJump) {
  for (const std::string& n : engine::SynthNames()) {
    if (!engine::SynthIsLoop(n)) continue;
    SCOPED_TRACE(n);
    // Synthesize returns the clip by value, so the samples are examined without going through the
    // asset cache.
    AudioClip c = engine::Synthesize(n);
    // The step across the seam is no bigger than the clip's ordinary steps.
    float maxStep = 0;
    for (size_t i = 1; i < c.samples.size(); ++i) maxStep = std::max(maxStep, std::abs(c.samples[i] - c.samples[i - 1]));
    // When playback wraps, the last sample is followed by the first, so their difference is the
    // seam's step. The 1% margin leaves room for rounding.
    EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), maxStep * 1.01f);
  }
}

// Calls Synthesize directly because AudioClip::Get shares assets and could hand back one object
// twice. Two separate runs with equal samples show that any noise in the sound is repeatable.
TEST(Synth, SameNameGivesSameSamplesAndNamesDiffer) {
  AudioClip a = engine::Synthesize("shot"), b = engine::Synthesize("shot"), c = engine::Synthesize("shot_heavy");
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples.size(), c.samples.size());
}

TEST(Synth, UnknownNameIsAContentErrorNamingIt) {
  try {
    // The message must keep the synth: prefix, so that a content author can search for the
    // reference as it was written.
    AudioClip::Get("synth:kazoo");
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("synth:kazoo"), std::string::npos) << e.what();
  }
}

TEST(Synth, ClipFieldInContentFilesTakesSynthReferences) {
  // Scene files name clips the same way code does; the reference prints back and reloads.
  std::shared_ptr<AudioClip> p;
  engine::codecOf<std::shared_ptr<AudioClip>>().fromJson(&p, engine::json("synth:click"), nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "click");
  engine::json back = engine::codecOf<std::shared_ptr<AudioClip>>().toJson(&p);
  std::shared_ptr<AudioClip> q;
  engine::codecOf<std::shared_ptr<AudioClip>>().fromJson(&q, back, nullptr);
  // Equal pointers show that the printed reference leads back to the shared clip, not to a second
  // copy.
  EXPECT_EQ(p.get(), q.get());
}
