// Test support: what libX11 itself does for the window tests: a copy of a
// window's pixels as the X server holds them, and the close request a
// window manager sends (WM_DELETE_WINDOW). Each call opens its own
// connection and closes it again, so the test holds none when its display
// is killed.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "tests/support/x/rgb_image.h"
#include "tests/support/x/xdotool.h"

namespace xtest {

// A window's title as the two conventions keep it.
struct WindowTitle {
  std::string netWmName;   // _NET_WM_NAME (UTF-8), what window managers show
  std::string wmName;      // WM_NAME, decoded when its type is one X defines
  std::string wmNameType;  // the WM_NAME property's type (STRING, UTF8_STRING, COMPOUND_TEXT)
};

class XDisplay {
 public:
  explicit XDisplay(std::string display) : display_(std::move(display)) {}

  // The first shown top-level window whose title (_NET_WM_NAME, else
  // WM_NAME) is `title`; nullopt when there is none now.
  std::optional<WindowId> FindShown(const std::string& title) const;
  std::optional<WindowTitle> Title(WindowId window) const;

  // The rectangle (x, y, width, height) of the window's client area as RGB
  // pixels (XGetImage). Empty when the window is gone or not mapped.
  std::optional<RgbImage> Capture(WindowId window, int x, int y, int width, int height) const;
  // The least size the window asks a window manager to keep it at
  // (WM_NORMAL_HINTS), as width and height; nullopt when it asks none.
  std::optional<std::pair<int, int>> MinimumSize(WindowId window) const;
  // The window manager's Close: a WM_PROTOCOLS client message carrying
  // WM_DELETE_WINDOW, sent to the window.
  bool RequestClose(WindowId window) const;

  const std::string& error() const { return error_; }

 private:
  std::string display_;
  mutable std::string error_;
};

}  // namespace xtest
