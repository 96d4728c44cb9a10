// The text front end: a person at a terminal answers for the user. It draws
// the frame, dialogs, message boxes and the copy gauge with curses, scaled
// from the 640x480 screen to the terminal, and reads the keyboard.
#pragma once

#include <memory>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui {

struct TuiOptions {
  // The terminal's input and output (default: the process's stdin/stdout).
  int inputFd = 0;
  int outputFd = 1;
  // The terminal type; empty for $TERM.
  std::string terminalType;
  // Give the terminal's restore to the process's stop handling (SIGINT,
  // SIGTERM, SIGHUP, SIGQUIT: host/dos/stop_signals.h) and restore it on
  // every other signal that ends the process; off only where the caller
  // handles signals itself.
  bool installSignalHandlers = true;
};

// The curses front end. The terminal is taken when the first element is
// shown and given back when the object goes, at exit() and on every signal
// that ends the process; a stop signal ends the wait as a hang-up does.
std::unique_ptr<FrontEnd> CreateTuiFrontEnd(const TuiOptions& options);

}  // namespace host::ui
