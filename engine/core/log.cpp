/*
 * Hands engine errors and warnings to Debug, leaving the text unchanged.
 */
#include "engine/core/log.h"

#include "engine/util/debug.h"

namespace engine {
void CoreLogError(const std::string& msg) { Debug::LogError(msg); }
void CoreLogWarning(const std::string& msg) { Debug::LogWarning(msg); }
}  // namespace engine
