// Where the 640x480 screen stands in the window: scaled by the largest
// whole factor that fits and centred; in a window smaller than the screen
// (the window manager is asked for no less, but without one it may be
// made so) drawn at scale 1 from the top-left corner, cut only at the
// right and the bottom.
#pragma once

namespace host::ui::window {

struct Placement {
  int scale = 1;     // at least 1
  int x = 0, y = 0;  // the screen's top-left corner in the window, never negative
};

// The largest whole factor s with 640s x 480s inside w x h, at least 1.
int FittingScale(int w, int h);
// The screen in a window's client area of w x h.
Placement PlaceScreen(int w, int h);
// A point of the window as a point of the screen (may lie outside it).
void WindowToScreen(const Placement& p, int wx, int wy, int* sx, int* sy);

}  // namespace host::ui::window
