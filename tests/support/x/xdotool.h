// Test support: xdotool on the test's display, as a person's mouse and
// keyboard. Every call has a deadline: a command that outlives it is
// killed and the call fails, so no test hangs on a window that never comes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xtest {

// An X window id as xdotool prints it.
using WindowId = unsigned long;

struct WindowGeometry {
  int x = 0, y = 0;  // on the screen
  int width = 0, height = 0;
};

class XdoTool {
 public:
  explicit XdoTool(std::string display,
                   std::chrono::milliseconds limit = std::chrono::seconds(60))
      : display_(std::move(display)), limit_(limit) {}

  // The first shown window whose name matches the regular expression,
  // waiting (search --sync) until there is one or `limit` passes (the
  // tool's own limit when zero).
  std::optional<WindowId> SearchName(const std::string& pattern,
                                     std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;
  std::optional<WindowGeometry> Geometry(WindowId window) const;
  // The window that has the keyboard focus now.
  std::optional<WindowId> Focused() const;
  // Gives the window the focus and waits until it has it.
  bool Focus(WindowId window) const;

  // Key presses through the XTEST extension, to whichever window has the
  // focus, as a keyboard types them: keysym names such as "Return",
  // "shift+End", "n".
  bool Key(const std::vector<std::string>& keys) const;
  // Text typed character by character.
  bool Type(const std::string& text) const;
  // The pointer to (x, y) of the window (its client area's pixels), then
  // a click of the left button there.
  bool Click(WindowId window, int x, int y) const;
  // The pointer to (x, y) of the window, nothing pressed or let go.
  bool MoveTo(WindowId window, int x, int y) const;
  // The left button pressed down, or let go, where the pointer is.
  bool ButtonDown() const;
  bool ButtonUp() const;
  // The window's size set as a program without a window manager sets it.
  bool Resize(WindowId window, int width, int height) const;

  // What the last failed call said (its output, or that it timed out).
  const std::string& error() const { return error_; }

 private:
  std::optional<std::string> Run(const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;

  std::string display_;
  std::chrono::milliseconds limit_;
  mutable std::string error_;
};

}  // namespace xtest
