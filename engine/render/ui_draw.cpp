// Drawing of the engine/ui widgets in the renderer's overlay pass.
#include "engine/render/ui_draw.h"

namespace engine {

void DrawUiWidgets(int w, int h) {
  // The widget components (engine/ui) are drawn here once they exist.
  (void)w;
  (void)h;
}

}  // namespace engine
