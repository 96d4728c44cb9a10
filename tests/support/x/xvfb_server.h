// Test support: a virtual X display of the test's own, an Xvfb server
// started for one test and gone with it, so window tests need no desktop
// and never share a display with one another.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/child.h"

namespace xtest {

class XvfbServer {
 public:
  // True when an Xvfb binary is on the PATH (tests skip without one).
  static bool Installed();

  // Starts `Xvfb -displayfd <fd> -screen 0 800x600x24 -nolisten tcp
  // -noreset` and waits until the display accepts a connection. On failure
  // ok() is false and error() says why (with the server's own output).
  XvfbServer();
  // Ends the server (SIGTERM, then SIGKILL if it lingers) and reaps it.
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  bool running() const { return server_ != nullptr; }

  // Kills the server at once (SIGKILL), as a crash or a lost connection
  // would take the display away, reaps it and removes the lock and socket
  // files it could not remove itself.
  void Kill();

 private:
  void Start();
  void Reap(int signal);
  std::string Log() const;

  std::unique_ptr<zktest::Child> server_;
  int number_ = -1;
  std::string display_;
  std::string error_;
  std::filesystem::path log_;
};

}  // namespace xtest
