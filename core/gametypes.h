#pragma once
// The process-wide game type: which mode the level scenes run. Its names are used in scene files and
// by the console, so the enum is registered with the type registry.
enum class GameTypes : int { Campaign = 0, Multiplayer = 1, Sniper = 2, Zombie = 3 };
