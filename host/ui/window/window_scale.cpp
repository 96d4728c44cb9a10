#include "host/ui/window/window_scale.h"

#include <algorithm>

#include "host/ui/picture/win31_look.h"

namespace host::ui::window {

using host::ui::picture::win31::kScreenHeight;
using host::ui::picture::win31::kScreenWidth;

int FittingScale(int w, int h) { return std::max(1, std::min(w / kScreenWidth, h / kScreenHeight)); }

Placement PlaceScreen(int w, int h) {
  Placement p;
  p.scale = FittingScale(w, h);
  // The menu boxes and the left ends of the labels stay in view.
  p.x = std::max(0, (w - kScreenWidth * p.scale) / 2);
  p.y = std::max(0, (h - kScreenHeight * p.scale) / 2);
  return p;
}

void WindowToScreen(const Placement& p, int wx, int wy, int* sx, int* sy) {
  // Floor division, so that points left of or above the screen stay outside.
  auto down = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  *sx = down(wx - p.x, p.scale);
  *sy = down(wy - p.y, p.scale);
}

}  // namespace host::ui::window
