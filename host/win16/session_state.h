// The stand-in's state behind the free functions of windows.h: windows,
// classes, the message queue, icons and device contexts. Internal to
// host/win16.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/ui/frontend.h"
#include "host/win16/resources.h"
#include "host/win16/session.h"
#include "host/win16/windows.h"

namespace host::win16 {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPixelsPerDialogUnit = 2;

struct Window {
  enum class Kind { kPlain, kDialog, kControl };
  HWND handle = 0;
  Kind kind = Kind::kPlain;
  WindowProcFn wndProc = nullptr;   // kPlain
  DialogProcFn dialogProc = nullptr;  // kDialog
  std::string className;
  HWND parent = 0;  // a control's dialog
  HWND owner = 0;   // a popup's owner
  DWORD style = 0;
  DWORD exStyle = 0;
  // Screen pixels for top-level windows, the parent's client pixels for
  // controls.
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
  bool alive = false;       // IsWindow
  bool destroying = false;
  bool enabled = true;
  bool visible = false;
  bool needsPaint = false;

  // Controls
  int id = -1;
  host::ui::ControlKind controlKind = host::ui::ControlKind::kStaticText;
  int check = 0;
  int textLimit = 0;
  // Edit controls: the selection runs between anchor and caret (character
  // indexes in `text`); equal when nothing is selected.
  int caret = 0;
  int anchor = 0;

  // Dialogs
  std::string resource;
  std::vector<HWND> controls;  // in template order
  HWND focus = 0;
  bool ended = false;
  int result = 0;
  bool waited = false;  // has waited for the user at least once
  HWND editTyped = 0;   // the edit whose keyed-in text is not yet transcribed
  bool refused = false;  // the last key was refused (the front end beeps)
  host::ui::SystemMenuView systemMenu;  // Alt+Space
};

struct ClassEntry {
  std::string name;
  WNDCLASS wc;
  ATOM atom;
};

struct WindowsSession::State {
  const ResourceSet* resources = nullptr;
  WindowsConfig config;
  HINSTANCE instance = 0x0A00;
  std::map<HWND, Window> windows;  // destroyed windows stay, not alive
  HWND nextHandle = 0x0100;
  std::vector<ClassEntry> classes;
  ATOM nextAtom = 0xC000;
  std::deque<MSG> queue;
  HWND focus = 0;
  std::set<HICON> icons;
  HICON nextIcon = 0x2000;
  std::map<HDC, int> paintDcs;  // open BeginPaint contexts and their modes
  HDC nextDc = 0x3000;
  DWORD tick = 0;
};

// The current session; ends the process with a message when there is none
// (a Windows function called outside any session is a program error).
WindowsSession::State& Current();

Window* FindWindow(HWND hwnd);  // alive windows only
Window* FindControl(Window& dialog, int id);
// Calls the window's procedure (or the dialog and control handling).
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The owner's name as the front ends and the transcript give it.
std::string OwnerName(HWND owner);
// Takes the next posted message for a live window; false when none.
bool TakeMessage(MSG* msg);
// Dispatches what is posted (and pending paints) until the queue is empty
// or holds WM_QUIT at its front; true when WM_QUIT stopped it.
bool DispatchPosted();
// Delivers WM_PAINT to one window that waits for it; false when none does.
bool DispatchPendingPaint();
// Throws host::ui::RunAborted after telling why on standard error.
[[noreturn]] void AbortRun(const std::string& why, int status);
// A terminating signal asked the run to end (host/dos/stop_signals.h): the
// program goes no further, neither to its next message nor to a dialog or
// message box, and ends with status 3 as when the terminal hangs up.
void EndIfStopped();

bool SameText(const std::string& a, const std::string& b);  // a-z folded

}  // namespace host::win16
