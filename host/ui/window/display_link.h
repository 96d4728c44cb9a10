// The X connection the window is drawn through, watched so that losing the
// display ends the run as a terminal hang-up ends it in the text interface:
// the copy stopped as Cancel stops it, no temporary left, exit status 3.
#pragma once

#include <functional>
#include <string>

struct _XDisplay;

namespace host::ui::window {

// True when an X connection to $DISPLAY opens (it is closed again).
bool DisplayReachable();

class DisplayLink {
 public:
  // Watches `display` and installs the I/O-error handlers on it; null
  // (not X11) watches nothing: Lost() is then false and waits just sleep.
  explicit DisplayLink(_XDisplay* display);
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // The server closed the connection (seen without reading from it, so
  // that Xlib is never the first to find out where that can be helped).
  bool Lost();
  // Waits up to `ms` for something to read from the server (or its end).
  void Wait(int ms);
  // The display's bell: a key was refused.
  void Bell();
  // The window's WM_NAME as a Latin-1 STRING beside SDL's UTF-8 one, for
  // the tools that read only that kind (xdotool search --name). `title` is
  // code page 1252; what Latin-1 lacks becomes '?'.
  void NameWindow(unsigned long window, const std::string& title);

  // What the I/O-error handler does before it ends the process, once the
  // stop is requested and the marked files are gone: the transcript's last
  // line, say. Set by the program driver; empty for nothing.
  static void SetLastWords(std::function<void()> lastWords);

 private:
  _XDisplay* display_;
  int fd_ = -1;
  bool lost_ = false;
};

}  // namespace host::ui::window
