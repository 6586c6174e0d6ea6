/*
 * Registers the text names of the GameTypes values during static initialisation.
 */
#include "core/gametypes.h"

#include "engine/core/registry.h"

namespace {
// The comma expression runs the registration, then yields true to initialise the constant.
const bool kGameTypesRegistered = (engine::RegisterEnum<GameTypes>({{"Campaign", GameTypes::Campaign},
                                                                    {"Multiplayer", GameTypes::Multiplayer},
                                                                    {"Sniper", GameTypes::Sniper},
                                                                    {"Zombie", GameTypes::Zombie}}),
                                   true);
}  // namespace
