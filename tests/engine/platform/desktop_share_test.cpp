// A player at the window: links reach the desktop's opener and a share lands on the clipboard.
// Needs a display (run under xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/device/device.h"
#include "engine/platform/desktop_share.h"
#include "engine/window/window.h"

using engine::Device;

namespace {

// SDL returns a string that the caller must release with SDL_free. The null check matters because
// building a std::string from a null pointer is undefined.
std::string Clipboard() {
  char* c = SDL_GetClipboardText();
  std::string s = c ? c : "";
  SDL_free(c);
  return s;
}

TEST(DesktopOpeners, ShareGoesToTheClipboardAndLinksToTheOpener) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
  engine::WindowOptions o;
  o.width = 160;
  o.height = 120;
  o.resizable = false;
  o.vsync = false;
  auto window = engine::Window::Create(o);
  Device::Reset();

  // Before: a share is only recorded and a link only noted.
  SDL_SetClipboardText("before");
  Device::Share("Last Squad", "https://example.com/one");
  // The marker text is still there, so the match after UseDesktopOpeners can only come from the
  // second share.
  EXPECT_EQ(Clipboard(), "before");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ls_desktop_openers";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path opener = dir / "opener";
  {
    std::ofstream script(opener);
    // The script records its argument count and first argument under a temporary name, then
    // renames the file, so the polling loop never reads a half-written result.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"\n"
           << "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  engine::UseDesktopOpeners();
  Device::SetURLOpener(opener.string());
  Device::Share("Last Squad", "https://example.com/two?x=\"q\"");
  EXPECT_EQ(Clipboard(), "https://example.com/two?x=\"q\"");
  EXPECT_EQ(Device::LastSharedText(), "https://example.com/two?x=\"q\"");

  // A shell would act on the ; & and $(id) in this link. Getting them back unchanged, with a count
  // of 1, shows the link was passed as a single plain argument.
  const std::string url = "https://example.com/store?id=a;b&c=$(id)";
  ASSERT_TRUE(Device::OpenURL(url));
  std::string args;
  // The opener may still be running when OpenURL returns, so this waits up to 500 * 10 ms, about 5
  // s.
  for (int i = 0; i < 500 && args.empty(); ++i) {
    std::ifstream in(dir / "args");
    std::getline(in, args);
    if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(args, "1|" + url);  // one argument, word for word
  EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));

  Device::Reset();
  window.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
