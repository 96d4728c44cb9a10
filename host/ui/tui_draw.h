// Drawing on the terminal taken by Terminal: the frame backdrop, dialogs,
// message boxes, the copy gauge and the too-small notice. Thin over the
// layout, which decides where everything goes.
#pragma once

#include <string>
#include <vector>

#include "host/ui/frontend.h"
#include "host/ui/tui_layout.h"

namespace host::ui::tui {

// Clears the screen to the backdrop; with a title, the frame's caption bar.
// The two bottom rows are the status line, with `status` (why the last
// operation failed, or empty), and the key-hint line with `hints`, those
// of the element on top.
void DrawBackdrop(const std::string* frameTitle, const std::string& status, const std::vector<std::string>& hints);

// How far the focused edit field of the dialog on top is scrolled, kept
// from one drawing to the next so the text does not jump.
struct EditScroll {
  std::string resource;
  int id = -1;
  int scroll = 0;
};

// A dialog as the view has it: focus, edit caret and selection, the system
// menu. `top` for the dialog the keys go to (the caret is shown).
void DrawDialog(const DialogView& view, bool top, EditScroll* scroll);

// A message box centred on the screen with its icon, its buttons and the
// focus as the view has them, and its system menu when open.
void DrawMessage(const MessageView& message);

struct GaugeView {
  std::string title;
  CopyProgress progress;
};
void DrawGauge(const GaugeView& gauge);

// The terminal is smaller than the front end needs.
void DrawTooSmall(int cols, int rows);

// Sends what was drawn to the terminal.
void Show();
// The terminal's bell: a key was refused.
void Beep();

}  // namespace host::ui::tui
