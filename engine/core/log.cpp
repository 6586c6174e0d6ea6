#include "engine/core/log.h"

#include <spdlog/spdlog.h>

namespace engine {
void CoreLogError(const std::string& msg) { spdlog::error("{}", msg); }
void CoreLogWarning(const std::string& msg) { spdlog::warn("{}", msg); }
}  // namespace engine
