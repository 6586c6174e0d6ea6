// Console command for screenshots (needs a window).
#include "engine/console/console.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace engine {
namespace {

void AddRenderCommands(Console& con) {
  con.AddCommand("screenshot", "screenshot FILE.png", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    // Tested before the capture so a headless run gets this reason and not a failed write.
    if (!Window::current()) throw ConsoleError("a screenshot needs a window (run without --headless)");
    if (!Renderer::Screenshot(a[0])) throw ConsoleError("could not write the screenshot " + a[0]);
  });
  con.AddCommand("shadows", "shadows off|low|medium|high|auto", [](Console& c, const Console::Args& a) {
    // The size test comes first because a[0] on an empty list would throw from at, and the user
    // would not see this message.
    if (a.size() != 1 || !RenderQuality::SetShadowOverride(a[0]))
      throw ConsoleError("expected shadows off, low, medium, high or auto (the quality level's)");
  });
}

// Runs during static initialisation, so the commands are registered before code in main can build
// a console.
const bool registered = (AddConsoleExtension(AddRenderCommands), true);

}  // namespace
}  // namespace engine
