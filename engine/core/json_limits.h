#pragma once
// Reading JSON from files and console lines with a cap on nesting. Every consumer of a JSON value
// (copying, printing, the codecs) walks it recursively, so a value nested a hundred thousand levels
// deep would overflow the stack long after parsing; it is refused while it is parsed instead.
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/core/registry.h"

namespace engine {

// Far beyond any content we ship (the deepest file nests 26 levels).
inline constexpr int kMaxJsonDepth = 256;

// Parses JSON text. A syntax error or a value nested deeper than maxDepth throws ContentError
// "<where>: <JSON pointer>: ...".
json ParseJson(std::istream& in, const std::string& where, int maxDepth = kMaxJsonDepth);
json ParseJson(std::string_view text, const std::string& where, int maxDepth = kMaxJsonDepth);

// A JSON value for an error message: at most `limit` characters.
std::string BriefJson(const json& j, std::size_t limit = 80);

}  // namespace engine
