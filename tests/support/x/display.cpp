/*
 * Looks at and acts on the windows of an X display from outside the program that owns them: finds
 * one by title, reads its title, pixels and least size, and asks it to close. Each public call
 * opens its own connection, so nothing but the display name and the error text carries over
 * between calls. Failures of requests arrive through the process-wide error handler in gLastError,
 * which is why most calls end with XSync before they look at it.
 */
#include "tests/support/x/display.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <memory>

namespace xtest {

namespace {

// Xlib reports protocol errors (a window gone, a window not mapped) through
// one handler for the whole process, whose default ends the process. Ours
// notes the error code for the call at hand; the calls run on the test's
// thread only.
std::atomic<int> gLastError{0};

int NoteError(Display*, XErrorEvent* event) {
  gLastError = event->error_code;
  return 0;
}

// One connection for the length of a call. A display that cannot be opened leaves `display` null,
// which callers check first. The error handler stays installed after the connection closes.
struct Connection {
  explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    XSetErrorHandler(NoteError);
    gLastError = 0;
  }
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* display;
};

// The position of a mask's lowest bit and its width, for pixel values.
int Shift(unsigned long mask) {
  // A mask of 0xFF00 gives 8. A zero mask gives 0 instead of looping for ever.
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel of any width to 0-255. With mask 0xF800 and pixel 0x8000 the value is 16 of at
// most 31, so 16 * 255 / 31 = 131. A zero mask would divide by zero, hence the early return.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const unsigned long value = (pixel & mask) >> Shift(mask);
  const unsigned long max = mask >> Shift(mask);
  return static_cast<std::uint8_t>(value * 255 / max);
}

// The value of a text property when its type is `type` (format 8).
std::optional<std::string> TextProperty(Display* d, Window w, const char* name, Atom type, Atom* typeFound = nullptr) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes are read and a longer text is cut there.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &actual, &format,
                         &count, &after, &data) != Success)
    return std::nullopt;
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  // Set before the checks below, so the caller learns the property's type even when its text is
  // turned down.
  if (typeFound) *typeFound = actual;
  if (actual == None || format != 8 || !data || (type != AnyPropertyType && actual != type)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data), count);
}

std::optional<WindowTitle> ReadTitle(Display* d, Window w) {
  WindowTitle title;
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  title.netWmName = TextProperty(d, w, "_NET_WM_NAME", utf8).value_or("");
  Atom type = None;
  std::optional<std::string> raw = TextProperty(d, w, "WM_NAME", AnyPropertyType, &type);
  // The property reads wait for the server's reply, so an error from a vanished window is already
  // noted here.
  if (gLastError) return std::nullopt;
  if (type != None) {
    char* typeName = XGetAtomName(d, type);
    title.wmNameType = typeName ? typeName : "";
    if (typeName) XFree(typeName);
  }
  // Text of another type is left out, but wmNameType still names that type.
  if (raw && (type == XA_STRING || type == utf8)) title.wmName = *raw;  // Latin-1 titles here are ASCII
  return title;
}

}  // namespace

// Only direct children of the root are searched, in the server's stacking order from the bottom
// up, so the lowest of several matches wins.
std::optional<WindowId> XDisplay::FindShown(const std::string& title) const {
  Connection c(display_);
  if (!c.display) {
    error_ = "cannot open display " + display_;
    return std::nullopt;
  }
  Window root = DefaultRootWindow(c.display), parent = None, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(c.display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window can vanish during the walk. Without this reset its error would make ReadTitle fail
    // for every window after it.
    gLastError = 0;
    if (!XGetWindowAttributes(c.display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    std::optional<WindowTitle> t = ReadTitle(c.display, children[i]);
    // WM_NAME counts only when _NET_WM_NAME is empty or absent.
    if (t && (t->netWmName == title || (t->netWmName.empty() && t->wmName == title))) return children[i];
  }
  error_ = "no shown window is titled \"" + title + "\"";
  return std::nullopt;
}

std::optional<WindowTitle> XDisplay::Title(WindowId window) const {
  Connection c(display_);
  if (!c.display) {
    error_ = "cannot open display " + display_;
    return std::nullopt;
  }
  std::optional<WindowTitle> title = ReadTitle(c.display, window);
  XSync(c.display, False);
  if (!title || gLastError) {
    error_ = "the title of window " + std::to_string(window) + " cannot be read (X error " +
             std::to_string(gLastError) + ")";
    return std::nullopt;
  }
  return title;
}

// The position is relative to the window. A rectangle the server refuses, such as one reaching
// outside the screen, ends as nullopt through the noted error.
std::optional<RgbImage> XDisplay::Capture(WindowId window, int x, int y, int width, int height) const {
  Connection c(display_);
  if (!c.display) {
    error_ = "cannot open display " + display_;
    return std::nullopt;
  }
  XImage* image = XGetImage(c.display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  XSync(c.display, False);
  if (!image || gLastError) {
    if (image) XDestroyImage(image);
    error_ = "XGetImage of window " + std::to_string(window) + " failed (X error " + std::to_string(gLastError) + ")";
    return std::nullopt;
  }
  // XDestroyImage is a macro, so a lambda has to stand in as the deleter.
  std::unique_ptr<XImage, int (*)(XImage*)> owned(image, [](XImage* i) { return XDestroyImage(i); });
  RgbImage rgb(width, height);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      rgb.Set(col, row, {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                         Channel(pixel, image->blue_mask)});
    }
  }
  return rgb;
}

std::optional<std::pair<int, int>> XDisplay::MinimumSize(WindowId window) const {
  Connection c(display_);
  if (!c.display) {
    error_ = "cannot open display " + display_;
    return std::nullopt;
  }
  XSizeHints hints{};
  long supplied = 0;
  Status got = XGetWMNormalHints(c.display, window, &hints, &supplied);
  XSync(c.display, False);
  // Hints may be present without a least size, so the flag is checked before the two numbers are
  // used.
  if (!got || gLastError || !(hints.flags & PMinSize)) {
    error_ = "window " + std::to_string(window) + " asks no least size";
    return std::nullopt;
  }
  return std::make_pair(hints.min_width, hints.min_height);
}

// True means the request was sent without an error, not that the window has closed: the program
// decides what to do with it.
bool XDisplay::RequestClose(WindowId window) const {
  Connection c(display_);
  if (!c.display) {
    error_ = "cannot open display " + display_;
    return false;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(c.display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(c.display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(c.display, window, False, NoEventMask, &event);
  XSync(c.display, False);
  if (gLastError) {
    error_ = "the close request to window " + std::to_string(window) + " failed (X error " +
             std::to_string(gLastError) + ")";
    return false;
  }
  return true;
}

}  // namespace xtest
