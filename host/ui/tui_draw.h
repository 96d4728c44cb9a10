// Drawing on the terminal taken by Terminal: the frame backdrop, dialogs,
// message boxes, the copy gauge and the too-small notice. Thin over the
// layout, which decides where everything goes.
#pragma once

#include <string>
#include <vector>

#include "host/ui/frontend.h"
#include "host/ui/tui_input.h"
#include "host/ui/tui_layout.h"

namespace host::ui::tui {

// Clears the screen to the backdrop; with a title, the frame's caption bar.
// The two bottom rows are the status line, with `status` (why the last
// operation failed, or empty), and the key-hint line.
void DrawBackdrop(const std::string* frameTitle, const std::string& status);

// A dialog; with `input`, the focus and the edit field as the user has them
// (the dialog on top); without, as the view holds them (one beneath).
void DrawDialog(const DialogView& view, const DialogInput* input);

// A message box centred on the screen with its icon and buttons.
void DrawMessage(const MessageView& message, const MessageInput& input);

struct GaugeView {
  std::string title;
  CopyProgress progress;
};
void DrawGauge(const GaugeView& gauge);

// The terminal is smaller than the front end needs.
void DrawTooSmall(int cols, int rows);

// Sends what was drawn to the terminal.
void Show();

}  // namespace host::ui::tui
