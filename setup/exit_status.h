// The exit status a setup run ends with: what happened, so that a script
// can tell a good install from a failed or cancelled one. The command-state
// machine records it as the run goes; the main window's destruction hands
// it to the quit message and WinMain returns it.
#pragma once

#include <cstdint>

enum : std::int16_t {
  EXIT_DONE = 0,              // every step did what it says
  EXIT_START_FAILED = 1,      // a directory name too long, the window class refused
  EXIT_NO_WINDOW = 2,         // the main window could not be made
  EXIT_ERROR = 4,             // the error exit, or Cancel after a copy was tried
  EXIT_COPY_CANCELLED = 5,    // the user stopped the copy
  EXIT_DONE_WITH_WARNINGS = 6,  // the closing message came after a step that failed
  EXIT_CANCELLED = 7,         // cancelled before any copy was tried
};
