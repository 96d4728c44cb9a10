// USER: window classes, windows, geometry, focus and the message queue.
#include <algorithm>
#include <cstring>

#include "host/win16/edit_control.h"
#include "host/win16/session_state.h"

namespace host::win16 {
namespace {

// The result points into the `classes` vector, so it must not be used after a class is registered
// or unregistered.
ClassEntry* FindClass(const char* name) {
  if (!name) return nullptr;
  for (ClassEntry& c : Current().classes)
    if (SameText(c.name, name)) return &c;
  return nullptr;
}

HWND NewHandle() {
  WindowsSession::State& s = Current();
  // Destroyed windows stay in the map, so their handles count as taken and a stale handle never
  // comes to mean a newer window. After a wrap to 0 the search goes on from 0x0100; 0 is returned
  // when no free handle turns up.
  for (int tries = 0; tries < 0x10000; ++tries) {
    HWND h = s.nextHandle++;
    if (s.nextHandle == 0) s.nextHandle = 0x0100;
    if (h != 0 && !s.windows.count(h)) return h;
  }
  return 0;
}

// The screen position of a window's client origin.
void ScreenOrigin(const Window& w, int* x, int* y) {
  *x = w.x;
  *y = w.y;
  // A control's position is relative to its dialog: at 10,20 in a dialog at 100,50 it lies at
  // 110,70 on the screen.
  if (w.kind == Window::Kind::kControl) {
    if (Window* parent = FindWindow(w.parent)) {
      *x += parent->x;
      *y += parent->y;
    }
  }
}

}  // namespace

Window* FindWindow(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto& windows = Current().windows;
  auto it = windows.find(hwnd);
  // Being in the map is not enough, since a destroyed window's entry remains with `alive` false.
  if (it == windows.end() || !it->second.alive) return nullptr;
  return &it->second;
}

bool TakeMessage(MSG* msg) {
  host::win16::EndIfStopped();
  auto& queue = Current().queue;
  while (!queue.empty()) {
    MSG m = queue.front();
    queue.pop_front();
    // Messages with handle 0 belong to no window and pass this test; WM_QUIT is posted that way.
    if (m.hwnd != 0 && !FindWindow(m.hwnd)) continue;  // its window is gone
    *msg = m;
    return true;
  }
  return false;
}

namespace {

// A visible plain window that waits for WM_PAINT.
HWND PendingPaint() {
  for (auto& [h, w] : Current().windows)
    if (w.alive && w.kind == Window::Kind::kPlain && w.visible && w.needsPaint) return h;
  return 0;
}

}  // namespace

bool DispatchPosted() {
  WindowsSession::State& s = Current();
  while (true) {
    // WM_QUIT is looked at but left in the queue, so that the program's own GetMessage loop still
    // receives it and ends.
    if (!s.queue.empty() && s.queue.front().message == WM_QUIT) return true;
    MSG msg;
    if (TakeMessage(&msg)) {
      if (msg.message == WM_QUIT) {  // reached past dropped messages
        // TakeMessage has already removed it, so it goes back to the front, leaving the queue as
        // the check above would have.
        s.queue.push_front(msg);
        return true;
      }
      DispatchMessage(&msg);
      continue;
    }
    // Painting waits until no message is left. BeginPaint or DefWindowProc clears `needsPaint`;
    // while it stays set, the same window is picked again on the next round.
    if (HWND h = PendingPaint()) {
      Deliver(h, WM_PAINT, 0, 0);
      continue;
    }
    return false;
  }
}

bool DispatchPendingPaint() {
  if (HWND h = PendingPaint()) {
    Deliver(h, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

std::string OwnerName(HWND owner) {
  Window* w = FindWindow(owner);
  if (!w) return "none";
  // A control stands for the dialog it is in, so the name given is that of the dialog's resource.
  if (w->kind == Window::Kind::kControl) w = FindWindow(w->parent);
  if (w && w->kind == Window::Kind::kDialog) return w->resource;
  return w ? "main" : "none";
}

}  // namespace host::win16

using host::win16::Current;
using host::win16::FindWindow;
using host::win16::Window;

ATOM RegisterClass(const WNDCLASS* wndClass) {
  if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc || !*wndClass->lpszClassName) return 0;
  // Names are compared without regard to case, so "Main" cannot be registered while "MAIN" is.
  if (host::win16::FindClass(wndClass->lpszClassName)) return 0;
  auto& s = Current();
  host::win16::ClassEntry entry{wndClass->lpszClassName, *wndClass, s.nextAtom++};
  entry.wc.lpszClassName = nullptr;  // the caller's buffer may go; the name is kept in `name`
  entry.wc.lpszMenuName = nullptr;
  s.classes.push_back(entry);
  return entry.atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  auto& s = Current();
  host::win16::ClassEntry* c = host::win16::FindClass(className);
  if (!c) return FALSE;
  // A class stays registered while a live plain window uses it; destroyed windows still in the map
  // do not count.
  for (auto& [h, w] : s.windows)
    if (w.alive && w.kind == Window::Kind::kPlain && host::win16::SameText(w.className, c->name)) return FALSE;
  // `c` points into the vector, so its distance from the first element is the index to erase.
  s.classes.erase(s.classes.begin() + (c - s.classes.data()));
  return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU, HINSTANCE, void*) {
  host::win16::ClassEntry* c = host::win16::FindClass(className);
  if (!c) return 0;
  if (parent != 0 && !FindWindow(parent)) return 0;
  HWND h = host::win16::NewHandle();
  if (h == 0) return 0;
  // A default x makes the given y irrelevant, and below a default width does the same to the
  // height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = host::win16::kScreenWidth;
    height = host::win16::kScreenHeight;
  }
  Window& w = Current().windows[h];
  w.handle = h;
  w.kind = Window::Kind::kPlain;
  // What is needed from the class is copied here, before WM_CREATE runs program code that may
  // register classes and so move the entry `c` points to.
  w.wndProc = c->wc.lpfnWndProc;
  w.className = c->name;
  w.owner = parent;
  w.style = style;
  w.exStyle = exStyle;
  w.x = x;
  w.y = y;
  w.cx = width;
  w.cy = height;
  w.text = windowName ? windowName : "";
  w.enabled = !(style & WS_DISABLED);
  // A window from here on: its first message is WM_CREATE.
  w.alive = true;
  // The procedure refuses the window by answering -1; it is then destroyed in the usual way,
  // WM_DESTROY included, and the caller gets 0.
  if (host::win16::Deliver(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!FindWindow(h)) return 0;  // destroyed during its creation
  // Showing comes last, so a window that fails its creation is not marked for painting by this
  // call.
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  // A window whose procedure calls DestroyWindow again while handling WM_DESTROY gets FALSE here
  // instead of endless recursion.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  auto& s = Current();
  // Owned popups (dialogs) go first; a dialog whose loop runs ends with 0.
  std::vector<HWND> owned;
  for (auto& [h, other] : s.windows)
    if (other.alive && other.owner == hwnd && other.kind != Window::Kind::kControl) owned.push_back(h);
  // The handles were gathered first because each destruction runs program code that may change the
  // map. Each is looked up again, as an earlier one may have taken it along.
  for (HWND h : owned) {
    if (Window* d = FindWindow(h)) {
      if (d->kind == Window::Kind::kDialog && !d->ended) {
        d->ended = true;
        d->result = 0;
      }
      DestroyWindow(h);
    }
  }
  // The window is still alive here, so its procedure can use the handle and its controls while
  // handling WM_DESTROY. That code may do anything, hence the fresh lookup after it.
  host::win16::Deliver(hwnd, WM_DESTROY, 0, 0);
  w = FindWindow(hwnd);
  if (!w) return TRUE;
  // The loop walks a copy, since each destroyed control erases itself from this very list.
  for (HWND child : std::vector<HWND>(w->controls)) DestroyWindow(child);
  w = FindWindow(hwnd);
  if (!w) return TRUE;
  w->alive = false;
  // A control destroyed on its own leaves its dialog: the dialog manager
  // walks the controls that are there.
  if (w->kind == Window::Kind::kControl) {
    auto parent = s.windows.find(w->parent);
    if (parent != s.windows.end()) std::erase(parent->second.controls, hwnd);
  }
  // No focus may point at a dead window: both the session's focus and the one each window
  // remembers are cleared.
  if (s.focus == hwnd) s.focus = 0;
  for (auto& [h, other] : s.windows)
    if (other.focus == hwnd) other.focus = 0;
  // Messages still queued for the window go with it, whether posted before or during WM_DESTROY.
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                s.queue.end());
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  w->visible = command != SW_HIDE;
  // Only the change from hidden to shown asks for a paint; showing a visible window again does
  // not. The result is the earlier visibility, not success.
  if (w->visible && !was) w->needsPaint = true;
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

void GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return;
  Window* w = FindWindow(hwnd);
  *rect = RECT{0, 0, 0, 0};
  if (!w) return;
  // The client area is the full size of the window, as no frame or caption is taken off.
  rect->right = static_cast<std::int16_t>(w->cx);
  rect->bottom = static_cast<std::int16_t>(w->cy);
}

void GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return;
  Window* w = FindWindow(hwnd);
  *rect = RECT{0, 0, 0, 0};
  if (!w) return;
  int x, y;
  host::win16::ScreenOrigin(*w, &x, &y);
  *rect = RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w->cx),
               static_cast<std::int16_t>(y + w->cy)};
}

void ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = FindWindow(hwnd);
  if (!w || !point) return;
  int x, y;
  host::win16::ScreenOrigin(*w, &x, &y);
  point->x = static_cast<std::int16_t>(point->x + x);
  point->y = static_cast<std::int16_t>(point->y + y);
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  Window* w = FindWindow(hwnd);
  if (!w) return;
  // Both comparisons must come before the new values are stored; a call that changes nothing sends
  // no message.
  bool moved = w->x != x || w->y != y;
  bool sized = w->cx != width || w->cy != height;
  w->x = x;
  w->y = y;
  w->cx = width;
  w->cy = height;
  // The low word carries x and the high word y. The new geometry is already stored, so the
  // procedure reads it when it asks.
  if (moved) host::win16::Deliver(hwnd, WM_MOVE, 0, MAKELONG(x, y));
  // The WM_MOVE handler may have destroyed the window, so it is looked up again before WM_SIZE.
  if (sized && FindWindow(hwnd)) host::win16::Deliver(hwnd, WM_SIZE, 0, MAKELONG(width, height));
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  Window* w = FindWindow(hwnd);
  if (!w) return;
  w->text = text ? text : "";
  // As Windows does, the window hears of its new text (WM_SETTEXT); the
  // text is already stored, so its procedure reads it with GetWindowText.
  host::win16::Deliver(hwnd, WM_SETTEXT, 0, 0);
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  // Longer text is cut to leave room for the terminator: size 1 stores an empty string and returns
  // 0.
  int n = static_cast<int>(std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(buffer, w->text.data(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  w->enabled = enable != FALSE;
  // The style bit is kept in step with `enabled`, so the two must be changed together.
  if (w->enabled) w->style &= ~static_cast<DWORD>(WS_DISABLED);
  else w->style |= WS_DISABLED;
  return wasDisabled;
}

HWND SetFocus(HWND hwnd) {
  auto& s = Current();
  HWND previous = s.focus;
  if (hwnd == 0) {
    s.focus = 0;
    return previous;
  }
  Window* w = FindWindow(hwnd);
  // A dead handle leaves the focus where it was, and the 0 returned then does not mean that
  // nothing had it.
  if (!w) return 0;
  // An edit the program gives the focus to has its caret at the start,
  // nothing selected, as Windows puts it.
  if (hwnd != previous && w->controlKind == host::ui::ControlKind::kEdit && w->kind == Window::Kind::kControl)
    host::win16::CaretToStart(*w);
  // For a control, the focus is recorded twice: here for the session and below in its dialog.
  s.focus = hwnd;
  if (w->kind == Window::Kind::kControl)
    if (Window* dialog = FindWindow(w->parent)) dialog->focus = hwnd;
  return previous;
}

HWND GetFocus() { return Current().focus; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      // Without this, a window that leaves WM_PAINT to the default would stay pending and be
      // picked for painting again.
      if (Window* w = FindWindow(hwnd)) w->needsPaint = false;
      return 0;
    default:
      return 0;
  }
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != 0 && !FindWindow(hwnd)) return FALSE;
  auto& s = Current();
  // The time stamp is a counter that goes up by one per message, not a clock; it shows order, not
  // elapsed time.
  s.queue.push_back(MSG{hwnd, message, wParam, lParam, ++s.tick, POINT{0, 0}});
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!FindWindow(hwnd)) return 0;
  // The procedure runs at once, ahead of all that is queued, and its answer is returned.
  return host::win16::Deliver(hwnd, message, wParam, lParam);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  host::win16::EndIfStopped();
  auto& s = Current();
  auto matches = [&](const MSG& m) {
    // WM_QUIT passes every filter, so a loop that waits for one window or range still ends.
    if (m.message == WM_QUIT) return true;
    // A filter window also lets through messages for the controls directly in it.
    if (hwnd != 0 && m.hwnd != hwnd) {
      Window* w = FindWindow(m.hwnd);
      if (!w || w->parent != hwnd) return false;
    }
    // Two zeros mean no range. Otherwise both ends count: 10 and 20 let 20 through and hold back
    // 21.
    if ((filterMin != 0 || filterMax != 0) && (m.message < filterMin || m.message > filterMax)) return false;
    return true;
  };
  while (true) {
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
      if (it->hwnd != 0 && !FindWindow(it->hwnd)) continue;
      // A message that does not match stays queued in its place for a later call.
      if (!matches(*it)) continue;
      *msg = *it;
      s.queue.erase(it);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [](const MSG& m) { return m.hwnd != 0 && !FindWindow(m.hwnd); }),
                  s.queue.end());
    // WM_PAINT is made up here, not taken from the queue, and `needsPaint` stays set; until the
    // program paints, later calls may return it again. The message range is not applied to it.
    if (HWND h = host::win16::PendingPaint()) {
      if (hwnd == 0 || hwnd == h) {
        *msg = MSG{h, WM_PAINT, 0, 0, ++s.tick, POINT{0, 0}};
        return TRUE;
      }
    }
    // Nothing is posted and nothing on screen waits for the user: on this
    // host no message can ever come, so the run would hang.
    host::win16::AbortRun(
        "win16: the program waits for a message that can never come (nothing is posted and no dialog waits)", 3);
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  // Messages without a window, or whose window has gone since they were fetched, are dropped with
  // result 0.
  if (!msg || msg->hwnd == 0 || !FindWindow(msg->hwnd)) return 0;
  return host::win16::Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  auto& s = Current();
  // Quitting waits its turn behind what is already posted, and the exit code travels in wParam.
  s.queue.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, ++s.tick, POINT{0, 0}});
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  auto& s = Current();
  HDC dc = s.nextDc++;
  if (s.nextDc == 0) s.nextDc = 0x3000;
  s.paintDcs[dc] = OPAQUE;
  // The request is cleared when painting begins, so one raised while the program paints is kept
  // for another WM_PAINT.
  w->needsPaint = false;
  if (paint) {
    std::memset(paint, 0, sizeof *paint);
    paint->hdc = dc;
    // The area to paint is given as the whole client area, with no record of which part changed.
    paint->rcPaint = RECT{0, 0, static_cast<std::int16_t>(w->cx), static_cast<std::int16_t>(w->cy)};
  }
  return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* paint) {
  // The context is found by the handle in `paint`; once erased, SetBkMode answers 0 for it.
  if (paint) Current().paintDcs.erase(paint->hdc);
}

int SetBkMode(HDC hdc, int mode) {
  auto& dcs = Current().paintDcs;
  auto it = dcs.find(hdc);
  // An unknown context or mode changes nothing and gives 0. A new context starts as OPAQUE, so
  // that is what the first successful call returns.
  if (it == dcs.end() || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = it->second;
  it->second = mode;
  return previous;
}
