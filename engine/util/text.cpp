/*
 * Turns numbers into .NET-style text by two main routes. The "#.##" route takes the shortest
 * decimal digits of the value and rounds them as a string, so a half in the printed form is a true
 * half; the general route lets fmt round to 7 or 15 significant digits and then adjusts the
 * spelling. Both share one wording for NaN and infinities.
 */
#include "engine/util/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/util/debug.h"

namespace engine {

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff > 0.5) return lower + 1.0;
  if (diff < 0.5) return lower;
  // Only an exact half gets here. fmod keeps the sign of its input, so an odd negative floor gives
  // -1 and the test is against 0: -2.5 has floor -3 and goes up to -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

namespace text_detail {

std::string TwoDigits(long long v) {
  // The smallest long long has no positive counterpart to negate, and it already has far more than
  // two digits.
  if (v == LLONG_MIN) return std::to_string(v);
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

std::string TwoDigits(double value) {
  if (!std::isfinite(value)) return General(value);
  const double rounded = std::round(value);  // halves away from zero
  // long long ends near 9.2e18, so larger values are printed by fmt without the cast.
  if (std::fabs(rounded) >= 1e18) return fmt::format("{:.0f}", rounded);
  // The cast also drops the sign of a negative zero, so -0.4 gives "00".
  return TwoDigits(static_cast<long long>(rounded));
}

}  // namespace text_detail

namespace {

// Shortest decimal form of the value, split into its digits and the position of the decimal point
// relative to them (value = 0.D1D2D3... x 10^point).
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

template <class T>
Decimal ToDecimal(T value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Decimal d;
  if (!s.empty() && s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  const std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  // Scientific form has one digit before the point, hence the + 1: 0.05 is "5e-02", so digits "5"
  // with point -1.
  d.point = exponent + 1;
  return d;
}

// Rounds half up on the digit string. For 2.255 with two places, whole is "2" and frac "255"; the
// third digit is 5, so "225" becomes "226" and splits back into "2" and "26".
std::string HashFormat(Decimal d, int digits) {
  digits = std::clamp(digits, 0, 15);
  std::string whole, frac;
  const int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    frac = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= n) {
    whole = d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
  } else {
    whole = d.digits.substr(0, static_cast<std::size_t>(d.point));
    frac = d.digits.substr(static_cast<std::size_t>(d.point));
  }
  if (static_cast<int>(frac.size()) > digits) {
    const bool up = frac[static_cast<std::size_t>(digits)] >= '5';
    frac.resize(static_cast<std::size_t>(digits));
    if (up) {
      std::string all = whole + frac;
      int i = static_cast<int>(all.size()) - 1;
      for (; i >= 0; --i) {
        if (all[static_cast<std::size_t>(i)] == '9') {
          all[static_cast<std::size_t>(i)] = '0';
        } else {
          ++all[static_cast<std::size_t>(i)];
          break;
        }
      }
      // The carry ran through every digit: 9.999 goes from "999" to "000" and then "1000". The
      // fraction keeps its length, so the split below is counted from the right and gives "10" and
      // "00".
      if (i < 0) all.insert(all.begin(), '1');
      const std::size_t wholeLen = all.size() - frac.size();
      whole = all.substr(0, wholeLen);
      frac = all.substr(wholeLen);
    }
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // A value that rounds away entirely gives no text and no sign: -0.001 with two places is "".
  if (whole.empty() && frac.empty()) return "";
  std::string out = d.negative ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// General format with `precision` significant digits, .NET style: "E+XX" exponent, no trailing zeros.
std::string GeneralDigits(double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  // This also catches negative zero, which fmt would print as "-0".
  if (value == 0.0) return "0";
  std::string s = fmt::format("{:.{}g}", value, precision);
  const std::size_t e = s.find('e');
  if (e != std::string::npos) s[e] = 'E';
  return s;
}

}  // namespace

namespace text_detail {

// The digits come from the float itself; widening to double first would turn 0.1f into
// 0.10000000149011612.
std::string Hash(float value, int digits) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (value == 0.f) return "";
  return HashFormat(ToDecimal(value), digits);
}

std::string Hash(double value, int digits) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (value == 0.0) return "";
  return HashFormat(ToDecimal(value), digits);
}

std::string General(float value) {
  // Seven significant digits of the exact value: 0.1f (0.100000001...) prints "0.1".
  return GeneralDigits(static_cast<double>(value), 7);
}

std::string General(double value) { return GeneralDigits(value, 15); }

std::string FormatFailed(std::string_view pattern, const char* what) {
  Debug::LogError(fmt::format("text format \"{}\" is broken: {}", pattern, what));
  return std::string(pattern);
}
}  // namespace text_detail

}  // namespace engine
