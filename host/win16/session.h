// The Windows stand-in's state for one run: the message queue, classes,
// windows, dialogs and the program's resources. A WindowsSession is what
// the functions of windows.h act on while it lives (sessions nest, the
// newest wins). It reaches the user through the front end and transcript of
// the current host::ui session (host/ui/session.h); with no front end, a
// dialog or message box that waits ends the run (host::ui::RunAborted).
#pragma once

#include <memory>
#include <string>

#include "host/win16/resources.h"
#include "host/win16/windows.h"

namespace host::win16 {

// The Windows side of the virtual PC (ZKMEDIA_WINVER, ZKMEDIA_WINDIR).
struct WindowsConfig {
  int major = 3;
  int minor = 10;  // "3.1" is 3.10, "3.11" is 3.11, "3.0" is 3.0
  std::string windowsDir = "C:\\WINDOWS";
};

// Reads ZKMEDIA_WINVER (3.0, 3.1 for 3.10, or 3.11; nothing else) and ZKMEDIA_WINDIR (a DOS path with a drive,
// e.g. C:\WINDOWS). A malformed value gives false with a message naming
// the variable.
bool ParseWindowsConfig(char** envp, WindowsConfig* config, std::string* error);

class WindowsSession {
 public:
  explicit WindowsSession(const ResourceSet& resources, const WindowsConfig& config = {});
  ~WindowsSession();
  WindowsSession(const WindowsSession&) = delete;
  WindowsSession& operator=(const WindowsSession&) = delete;

  // The program's instance handle (what WinMain receives).
  HINSTANCE instance() const;
  const ResourceSet& resources() const;
  // Messages waiting in the queue (for tests).
  int queuedMessages() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  State* previous_;
};

}  // namespace host::win16
