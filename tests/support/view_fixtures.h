// The views the Windows stand-in hands to every front end, made by hand
// for the front ends' and the painter's tests.
#pragma once

#include <string>
#include <utility>

#include "host/ui/frontend.h"

namespace viewtest {

// A control at its template place, in dialog units.
inline host::ui::ControlView Control(int id, host::ui::ControlKind kind, std::string text, int x, int y, int cx,
                                     int cy, bool tabStop = false, bool group = false) {
  host::ui::ControlView c;
  c.id = id;
  c.kind = kind;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.tabStop = tabStop;
  c.group = group;
  return c;
}

}  // namespace viewtest
