// The window front end: a person at an X display answers for the user. It
// shows the 640x480 screen (the frame, dialogs, message boxes and the copy
// gauge as Windows 3.1 draws them) in an SDL window, scaled by whole
// factors, and hands keys and clicks to the dialog manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/frontend.h"

namespace host::ui::window {

struct WindowOptions {
  std::string programName;                // the window's title until the frame gives one
  std::vector<unsigned char> icon;        // the program's .ico, empty for none
  std::string firstFrameLog;              // a file the time of the first dialog shown is written to ("" none)
};

// Null when SDL's video cannot start or the picture cannot be drawn
// (`error` says why). The window opens when the first element is shown.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd(const WindowOptions& options, std::string* error);

}  // namespace host::ui::window
