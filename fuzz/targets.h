#pragma once
// The fuzz targets of ls_fuzz: each takes any bytes and must neither crash, nor hang, nor throw
// anything but the errors it reports to the player (a content error is expected, anything else is not).
#include <functional>
#include <string>
#include <vector>

namespace lsfuzz {

struct Target {
  std::string name;
  std::vector<std::string> tokens;  // pieces of the input language the mutator inserts
  std::function<void()> setUp;
  std::function<void(const std::string& input)> run;
  std::function<void()> tearDown;
};

const Target* FindTarget(const std::string& name);

}  // namespace lsfuzz
