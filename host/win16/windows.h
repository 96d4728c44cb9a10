// The Windows 3.x subset the setup program is written against: USER (window
// classes, windows, the message queue, dialogs and their controls, message
// boxes, strings, icons, cursors), KERNEL (version, Windows directory,
// WIN.INI, temporary files, procedure instances) and the one GDI call it
// makes. Plain C-style types and free functions with the Windows names, in
// the global namespace, 16-bit handles and parameters as in Windows 3.x.
//
// The functions act on the running Windows stand-in (host/win16/session.h):
// programs get one from RunWindowsProgram (host/win16/program.h), tests make
// their own WindowsSession.
//
// Differences a caller may notice:
// - Windows have no non-client area: a window's rectangle is its client
//   area, so GetWindowRect and GetClientRect agree on the size.
// - Pointers do not fit in the 32-bit LPARAM on this host, so messages that
//   carry one (WM_SETTEXT, WM_GETTEXT) are not offered through SendMessage;
//   WM_CREATE's lParam is 0, and SetWindowText stores the text first and
//   then sends WM_SETTEXT with lParam 0.
// - The window-procedure and dialog-procedure pointer types are called
//   WindowProcFn and DialogProcFn (the program's own window procedure has
//   the name WNDPROC).
#pragma once

#include <cstdint>

#include "host/win16/win16_defs.h"

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int16_t BOOL;
typedef std::uint16_t UINT;
typedef std::uint16_t ATOM;
typedef std::uint16_t WPARAM;
typedef std::int32_t LPARAM;
typedef std::int32_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;

// Handles: 16-bit, 0 is "none".
typedef std::uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HBRUSH;
typedef HANDLE HMENU;
typedef HANDLE HDC;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef LRESULT (*WindowProcFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DialogProcFn)(HWND, UINT, WPARAM, LPARAM);
typedef DialogProcFn DLGPROC;
// A procedure instance of any kind (MakeProcInstance): cast back to the
// procedure's own type to call it.
typedef void (*FARPROC)();

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>((w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>(((w) >> 8) & 0xFF))
#define MAKELONG(low, high) \
  (static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(low))) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
// A resource named by number instead of by text.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) (reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF)

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400

// Button and edit control messages (Windows 3.x numbers)
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define EM_LIMITTEXT (WM_USER + 21)

// Notification codes (HIWORD of a WM_COMMAND's lParam)
#define BN_CLICKED 0
#define EN_CHANGE 0x0300

// Check states
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

// ShowWindow commands
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define CW_USEDEFAULT (static_cast<int>(static_cast<std::int16_t>(0x8000)))

// Stock cursors and icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

struct POINT {
  std::int16_t x;
  std::int16_t y;
};

struct RECT {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASS {
  UINT style;
  WindowProcFn lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};

// USER: classes and windows
ATOM RegisterClass(const WNDCLASS* wndClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
BOOL EnableWindow(HWND hwnd, BOOL enable);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// USER: the message queue
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// USER: painting (GDI's one call: SetBkMode)
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
int SetBkMode(HDC hdc, int mode);

// USER: resources
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// USER: message boxes and dialogs
int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProcFn dialogProc);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc);
void EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// KERNEL
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
DialogProcFn MakeProcInstance(DialogProcFn proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
void FreeProcInstance(DialogProcFn proc);
// Low byte: major version; next byte: minor version (3.1 gives 3 and 10);
// high word: the DOS version (major in its high byte).
DWORD GetVersion();
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
// WIN.INI in the Windows directory: a null key removes the section, a null
// value removes the key.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// Creates an empty ~PPPNNNN.TMP in the TEMP directory (else C:\) and writes
// its DOS path to `out` (at least 144 bytes). Returns the number used, 0 on
// failure.
int GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR out);
