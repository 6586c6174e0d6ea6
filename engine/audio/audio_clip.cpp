/*
 * Turns WAV bytes into float samples and back, and supplies clips to the asset system. A reference
 * that reaches the asset loader is either synthesised by name or read through LoadWav() and
 * FromWav(), which walks the chunks, checks the format and then converts the samples. ToWav() and
 * SaveWav() go the other way. Bad input files raise ContentError, while a bad bit depth or a
 * failed write on the encoding side raises a standard exception. Synthesised clips stay in a
 * static map for the rest of the run.
 */
#include "engine/audio/audio_clip.h"

#include <unordered_map>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.h"
#include "engine/core/component.h"

namespace engine {

namespace {

constexpr std::string_view kSynthPrefix = "synth:";
constexpr std::string_view kAssetPrefix = "asset:";

// Fields are built from bytes by shifting, so little-endian data reads the same on every host and
// the pointer needs no alignment.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& o, const char* t) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(t[i]));
}

// The synth name of a reference, or empty when it is a file reference.
std::string SynthName(std::string_view ref) {
  // The asset prefix is optional: "asset:synth:shot" and "synth:shot" both give "shot". A bare
  // "synth:" gives an empty name, which Load() treats as a file reference.
  if (ref.starts_with(kAssetPrefix)) ref.remove_prefix(kAssetPrefix.size());
  if (!ref.starts_with(kSynthPrefix)) return {};
  ref.remove_prefix(kSynthPrefix.size());
  return std::string(ref);
}

}  // namespace

AudioClip AudioClip::FromWav(const std::vector<uint8_t>& b, const std::string& what) {
  // Returns the exception instead of throwing it, so each call site keeps a visible throw.
  auto fail = [&](const std::string& why) -> ContentError { return ContentError(fmt::format("{}: broken WAV file: {}", what, why)); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw fail("no RIFF/WAVE header");

  bool haveFmt = false;
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0, blockAlign = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t p = 12;
  while (p + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + p;
    uint32_t size = U32(chunk + 4);
    size_t body = p + 8;
    // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, whereas
    // body + size could on a 32-bit size_t.
    if (size > b.size() - body) {
      if (std::memcmp(chunk, "data", 4) == 0) throw fail(fmt::format("data chunk of {} bytes is cut short at {} bytes", size, b.size() - body));
      throw fail(fmt::format("chunk '{}' at byte {} runs past the end of the file", std::string(reinterpret_cast<const char*>(chunk), 4), p));
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) throw fail("fmt chunk shorter than 16 bytes");
      const uint8_t* f = b.data() + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real tag leads the sub-format GUID
        if (size < 40) throw fail("extensible fmt chunk shorter than 40 bytes");
        format = U16(f + 24);
      }
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Points into the caller's buffer, so the samples must be converted before returning. If
      // there are several data chunks, the last one wins.
      data = b.data() + body;
      dataSize = size;
    }
    // The pad byte is not counted in size. A 5-byte chunk at offset 12 has its body at 20, so the
    // next header is at 26.
    p = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFmt) throw fail("no fmt chunk");
  if (!data) throw fail("no data chunk");
  if (channels != 1 && channels != 2) throw fail(fmt::format("{} channels (only mono and stereo are played)", channels));
  if (rate < 1000 || rate > 384000) throw fail(fmt::format("sample rate {} Hz is out of range", rate));
  bool pcm = format == 1, flt = format == 3;
  if (!pcm && !flt) throw fail(fmt::format("sample format {} (only PCM and IEEE float are read)", format));
  if (pcm && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw fail(fmt::format("{}-bit PCM is not supported", bits));
  if (flt && bits != 32) throw fail(fmt::format("{}-bit float is not supported", bits));
  // The bit depth checks above leave 1 to 4 bytes here, so the division by bytesPer below is never
  // by zero.
  uint32_t bytesPer = uint32_t(bits / 8);
  if (blockAlign != bytesPer * uint32_t(channels)) throw fail(fmt::format("block align {} does not match {} channels of {} bits", blockAlign, channels, bits));

  AudioClip c;
  c.channels = channels;
  c.frequency = int(rate);
  size_t n = dataSize / bytesPer;
  // Ten bytes of 16-bit stereo make 5 samples, cut to 4 so that left and right stay paired.
  n -= n % size_t(channels);  // a trailing partial frame is dropped
  c.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = data + i * bytesPer;
    float v = 0;
    if (flt) {
      uint32_t u = U32(s);
      std::memcpy(&v, &u, 4);
      // A NaN or infinity would spread through later arithmetic, so it becomes silence. Finite
      // values outside -1..1 are kept as they are.
      if (!std::isfinite(v)) v = 0;
    } else if (bits == 8) {
      // 8-bit WAV is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
      // 0.992.
      v = (float(s[0]) - 128.f) / 128.f;
    } else if (bits == 16) {
      v = float(int16_t(U16(s))) / 32768.f;
    } else if (bits == 24) {
      // The three bytes go into the top of the word so that the shift back down extends the sign:
      // 00 00 80 becomes 0x80000000, then -8388608, which scales to -1.
      int32_t x = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
      v = float(x) / 8388608.f;
    } else {
      // Double holds each 32-bit integer exactly, so rounding happens once, in the final cast to
      // float.
      v = float(double(int32_t(U32(s))) / 2147483648.0);
    }
    c.samples[i] = v;
  }
  return c;
}

AudioClip AudioClip::LoadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(fmt::format("{}: cannot open the sound file", file.string()));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AudioClip c = FromWav(bytes, file.string());
  c.name = file.stem().string();
  return c;
}

std::vector<uint8_t> AudioClip::ToWav(int bits) const {
  if (bits != 8 && bits != 16 && bits != 32) throw std::invalid_argument(fmt::format("WAV encoding: {} bits is not offered", bits));
  const bool flt = bits == 32;
  const uint32_t bytesPer = uint32_t(bits / 8);
  // Bytes of sample data without the pad byte; the data chunk's size field must hold this unpadded
  // number.
  const uint32_t dataSize = uint32_t(samples.size()) * bytesPer;
  std::vector<uint8_t> o;
  o.reserve(44 + dataSize + 1);
  PutTag(o, "RIFF");
  // The RIFF size leaves out its own 8-byte header but includes the pad. Three mono 8-bit samples
  // give 36 + 3 + 1 = 40 in a 48-byte file.
  Put32(o, 36 + dataSize + (dataSize & 1));
  PutTag(o, "WAVE");
  PutTag(o, "fmt ");
  Put32(o, 16);
  Put16(o, flt ? 3 : 1);
  Put16(o, uint16_t(channels));
  Put32(o, uint32_t(frequency));
  Put32(o, uint32_t(frequency) * uint32_t(channels) * bytesPer);
  Put16(o, uint16_t(uint32_t(channels) * bytesPer));
  Put16(o, uint16_t(bits));
  PutTag(o, "data");
  Put32(o, dataSize);
  for (float s : samples) {
    float v = std::clamp(s, -1.f, 1.f);
    if (flt) {
      uint32_t u;
      std::memcpy(&u, &v, 4);
      Put32(o, u);
    } else if (bits == 8) {
      // Full scale would give 128 + 128 = 256, which wraps to 0 in a byte, so it is held at 255.
      o.push_back(uint8_t(std::clamp(std::lround(v * 128.f) + 128, 0L, 255L)));
    } else {
      // Uses the same 32768 scale as FromWav(), so 16-bit samples survive a round trip unchanged.
      // Only +1 needs the clamp, from 32768 to 32767.
      Put16(o, uint16_t(int16_t(std::clamp(std::lround(v * 32768.f), -32768L, 32767L))));
    }
  }
  if (dataSize & 1) o.push_back(0);
  return o;
}

void AudioClip::SaveWav(const std::filesystem::path& file, int bits) const {
  // Encoding comes before opening the file, so an unsupported bit depth throws without truncating
  // an existing one.
  auto bytes = ToWav(bits);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error(fmt::format("{}: cannot write the sound file", file.string()));
}

std::shared_ptr<AudioClip> AudioClip::Get(const std::string& ref) { return Assets::Get<AudioClip>(ref); }

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::filesystem::path& file, const std::string& ref) {
  std::string synth = SynthName(ref);
  if (!synth.empty()) {
    // Made once per run: the asset cache lets a clip go with the last scene holding it, and the
    // music loops take a good part of a level's load to synthesise again.
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> made;
    auto& c = made[synth];
    // If Synthesize() throws, the map entry stays null and the next request tries again.
    if (!c) c = std::make_shared<AudioClip>(Synthesize(synth));
    return c;
  }
  return std::make_shared<AudioClip>(AudioClip::LoadWav(file));
}

void AudioClip::Describe(TypeInfo<AudioClip>& t) {
  t.field("name", &AudioClip::name)
      .field("channels", &AudioClip::channels)
      .field("frequency", &AudioClip::frequency)
      .property<float>(
          "length", [](AudioClip& c) { return c.length(); },
          [](AudioClip&, const float&) { throw ContentError("AudioClip.length is read-only"); });
}

// Named as the content files and the console name it.
LS_RECORD(AudioClip);

}  // namespace engine
