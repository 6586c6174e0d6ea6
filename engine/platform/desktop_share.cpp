/*
 * Sends a share to the system clipboard through SDL, and sets Device up to launch URLs and use
 * that clipboard handler.
 */
#include "engine/platform/desktop_share.h"

#include <SDL2/SDL.h>

#include "engine/device/device.h"
#include "engine/util/debug.h"

namespace engine {

bool ShareToClipboard(const std::string& subject, const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    Debug::LogWarning(std::string("Share: could not copy to the clipboard: ") + SDL_GetError());
    return false;
  }
  Debug::Log("Share: \"" + subject + "\" copied to the clipboard");
  return true;
}

void UseDesktopOpeners() {
  Device::SetLaunchesURLs(true);
  // The handler returns nothing, so a failed copy shows only as the warning ShareToClipboard logs.
  Device::SetShareHandler([](const std::string& subject, const std::string& text) { ShareToClipboard(subject, text); });
}

}  // namespace engine
