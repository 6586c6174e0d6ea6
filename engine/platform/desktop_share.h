#pragma once
// Desktop stand-ins for a phone's link opener and share sheet, for a player at the window: links go
// to the desktop's opener (an argument vector, never a shell; http/https only, see Device::OpenURL),
// and a share puts its text on the clipboard and says so in the log. Headless runs, tests and
// scripts never install them, so they only record links and shares.
#include <string>

namespace engine {

// Needs SDL's video subsystem (a created window) for the clipboard.
void UseDesktopOpeners();

// The share handler UseDesktopOpeners installs; true when the text reached the clipboard.
bool ShareToClipboard(const std::string& subject, const std::string& text);

}  // namespace engine
