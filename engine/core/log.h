#pragma once
// Engine-internal error reporting; goes to the game's debug log.
#include <string>

namespace engine {
void CoreLogError(const std::string& msg);
void CoreLogWarning(const std::string& msg);
}  // namespace engine
