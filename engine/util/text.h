#pragma once
// Number and text formatting as the game's texts expect it. The game was written against .NET-style
// formatting (composite "{0}" texts, "00" and "#.##" number formats, banker's rounding), so these
// helpers reproduce those outputs exactly; plain integers need nothing special (std::to_string).

#include <fmt/format.h>

#include <concepts>

#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Nearest integer value, halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
// Used for the percentage labels ("TouchSens" x 10 shown with "%") and health bar fills.
double RoundHalfEven(double value);

namespace text_detail {
std::string TwoDigits(long long value);
std::string TwoDigits(double value);
std::string Hash(float value, int digits);
std::string Hash(double value, int digits);
std::string General(float value);
std::string General(double value);
}  // namespace text_detail

// The "00" numeric format: at least two digits, the sign in front (7 -> "07", 12 -> "12", 100 -> "100",
// -5 -> "-05"). Used by the match timer ("MM:SS") and the progress percentages. A fractional value is first
// rounded to an integer with halves away from zero (5.5 -> "06", 33.3 -> "33"), as the "00" format does.
template <class T>
  requires std::is_arithmetic_v<T>
std::string ToString00(T value) {
  if constexpr (std::is_integral_v<T>) {
    return text_detail::TwoDigits(static_cast<long long>(value));
  } else {
    return text_detail::TwoDigits(static_cast<double>(value));
  }
}

// The "#.##" custom format with `digits` fractional places: no leading zero before the point, no trailing
// zeros after it, rounded half away from zero on the value's shortest decimal form
// (0.5 -> ".5", 2 -> "2", 2.25 -> "2.25", 2.255 -> "2.26", 0 -> "", -0.5 -> "-.5").
// digits is clamped to [0, 15]. Non-finite values print as ToStringDefault does.
template <class T>
  requires std::is_arithmetic_v<T>
std::string ToStringF(T value, int digits = 2) {
  if constexpr (std::is_same_v<T, float>) {
    return text_detail::Hash(value, digits);
  } else {
    return text_detail::Hash(static_cast<double>(value), digits);
  }
}

// The default text of a value as the game prints it when it appends one to a text: a float with up to
// 7 significant digits, a double with up to 15, no trailing zeros, scientific form with "E" outside
// 1e-5 .. 1e7 (float) / 1e15 (double): 100 -> "100", 0.5 -> "0.5", 1/3 -> "0.3333333", 1e7f -> "1E+07".
// NaN prints "NaN", infinities "Infinity" / "-Infinity"; negative zero prints "0". Integers print in plain
// decimal; bools as "True" / "False".
template <class T>
  requires std::is_arithmetic_v<T>
std::string ToStringDefault(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return text_detail::General(value);
  } else {
    return text_detail::General(static_cast<double>(value));
  }
}

namespace text_detail {
struct Number {
  double value;
  bool isFloat;
};
struct Boolean {
  bool value;
};
template <class T>
decltype(auto) Wrap(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return Boolean{v};
  } else if constexpr (std::is_floating_point_v<T>) {
    return Number{static_cast<double>(v), std::is_same_v<T, float>};
  } else {
    return (v);
  }
}
std::string FormatFailed(std::string_view pattern, const char* what);
}  // namespace text_detail

// Composite formatting of game texts: "{0} / 2", "{0} of {1}". Placeholders are positional; a bare
// placeholder prints floats and bools in their default text (ToStringDefault), so Format("{0}", 0.5f)
// gives "0.5" and Format("{0}", true) gives "True"; a placeholder with a format specifier ("{0:.2f}") uses fmt.
// A broken pattern (it comes from content files) logs an error naming it and returns it unchanged.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  try {
    return fmt::format(fmt::runtime(pattern), text_detail::Wrap(args)...);
  } catch (const fmt::format_error& e) {
    return text_detail::FormatFailed(pattern, e.what());
  }
}

}  // namespace engine

template <>
struct fmt::formatter<engine::text_detail::Number> : fmt::formatter<double> {
  bool plain = false;
  constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin()) {
    auto it = ctx.begin();
    if (it == ctx.end() || *it == '}') {
      plain = true;
      return it;
    }
    return fmt::formatter<double>::parse(ctx);
  }
  template <class Ctx>
  auto format(const engine::text_detail::Number& n, Ctx& ctx) const -> decltype(ctx.out()) {
    if (plain) {
      const std::string s = n.isFloat ? engine::ToStringDefault(static_cast<float>(n.value))
                                      : engine::ToStringDefault(n.value);
      return std::copy(s.begin(), s.end(), ctx.out());
    }
    return fmt::formatter<double>::format(n.value, ctx);
  }
};

template <>
struct fmt::formatter<engine::text_detail::Boolean> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const engine::text_detail::Boolean& b, Ctx& ctx) const -> decltype(ctx.out()) {
    return fmt::formatter<std::string_view>::format(b.value ? "True" : "False", ctx);
  }
};
