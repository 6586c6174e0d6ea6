// png_probe: pixel checks on a screenshot, for the windowed smoke test (no scripting language needed
// on the CI machine). Usage:
//   png_probe FILE CHECK...
// Each CHECK is KIND@X0,Y0,X1,Y1[:N]; the box is given in fractions of the image (0..1, origin at the
// top-left). Kinds:
//   varied  the box is not one flat colour (luminance spread above N, default 12)
//   sky     the box is bright and blue: mean blue above the means of red and green
//   ground  the box is not sky-blue: its mean blue is not above both red and green
//   white   at least N pixels (default 12) with every channel at 230 or more
//   nowhite fewer than N pixels (default 4) with every channel at 230 or more
//   green   at least N pixels (default 200) that are clearly green (the health bar)
// Prints one line per check with what it measured; exits 0 when all pass, 1 when one fails, 2 on bad use.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Box {
  int x0, y0, x1, y1;
};

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB
  const unsigned char* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

bool ParseCheck(const std::string& arg, std::string& kind, double f[4], double& n, bool& hasN) {
  const auto atPos = arg.find('@');
  if (atPos == std::string::npos) return false;
  kind = arg.substr(0, atPos);
  std::string rest = arg.substr(atPos + 1);
  hasN = false;
  if (auto c = rest.find(':'); c != std::string::npos) {
    char* end = nullptr;
    n = std::strtod(rest.c_str() + c + 1, &end);
    if (!end || *end) return false;
    hasN = true;
    rest = rest.substr(0, c);
  }
  return std::sscanf(rest.c_str(), "%lf,%lf,%lf,%lf", &f[0], &f[1], &f[2], &f[3]) == 4 && f[0] >= 0 &&
         f[1] >= 0 && f[2] <= 1 && f[3] <= 1 && f[0] < f[2] && f[1] < f[3];
}

bool White(const unsigned char* p) { return p[0] >= 230 && p[1] >= 230 && p[2] >= 230; }
bool Green(const unsigned char* p) { return p[1] >= 150 && p[0] + 60 < p[1] && p[2] + 60 < p[1]; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: png_probe FILE KIND@X0,Y0,X1,Y1[:N]...\n");
    return 2;
  }
  Image img;
  int comp = 0;
  unsigned char* data = stbi_load(argv[1], &img.w, &img.h, &comp, 3);
  if (!data) {
    std::fprintf(stderr, "png_probe: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 2;
  }
  img.px.assign(data, data + size_t(img.w) * size_t(img.h) * 3);
  stbi_image_free(data);
  std::printf("png_probe: %s is %dx%d\n", argv[1], img.w, img.h);

  bool allOk = true;
  for (int a = 2; a < argc; ++a) {
    std::string kind;
    double f[4], n = 0;
    bool hasN = false;
    if (!ParseCheck(argv[a], kind, f, n, hasN)) {
      std::fprintf(stderr, "png_probe: bad check \"%s\" (want KIND@X0,Y0,X1,Y1[:N], fractions 0..1)\n", argv[a]);
      return 2;
    }
    Box b{int(f[0] * img.w), int(f[1] * img.h), std::max(int(f[0] * img.w) + 1, int(f[2] * img.w)),
          std::max(int(f[1] * img.h) + 1, int(f[3] * img.h))};
    double sum[3] = {0, 0, 0}, lum = 0, lum2 = 0;
    long white = 0, green = 0, count = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        const unsigned char* p = img.at(x, y);
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
        const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        lum += l;
        lum2 += l * l;
        white += White(p);
        green += Green(p);
        ++count;
      }
    const double r = sum[0] / count, g = sum[1] / count, bl = sum[2] / count;
    const double mean = lum / count, spread = std::sqrt(std::max(0.0, lum2 / count - mean * mean));
    bool ok = false;
    if (kind == "varied") ok = spread > (hasN ? n : 12);
    else if (kind == "sky") ok = bl > r + 15 && bl > g && mean > 90;
    else if (kind == "ground") ok = !(bl > r + 15 && bl > g);
    else if (kind == "white") ok = white >= long(hasN ? n : 12);
    else if (kind == "nowhite") ok = white < long(hasN ? n : 4);
    else if (kind == "green") ok = green >= long(hasN ? n : 200);
    else {
      std::fprintf(stderr, "png_probe: unknown check kind \"%s\"\n", kind.c_str());
      return 2;
    }
    std::printf("%s %s: mean rgb (%.0f, %.0f, %.0f), luminance spread %.1f, white %ld, green %ld\n",
                ok ? "ok  " : "FAIL", argv[a], r, g, bl, spread, white, green);
    allOk = allOk && ok;
  }
  return allOk ? 0 : 1;
}
