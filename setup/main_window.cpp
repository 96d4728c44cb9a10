// The program's entry point and its hidden main window, whose window
// procedure receives every wizard command.
#include <cstring>

#include "setup/exit_status.h"
#include "setup/install/setup_frame.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/start_up.h"
#include "setup/string_loader.h"

namespace {

// Shared by CreateMainWindow, which fills it only when there is no previous instance, and WinMain,
// which releases its icon after the message loop.
WNDCLASS gWndClass;
char szClassName[16];
char szIconName[16];

// A start-up failure: a message without owner, titled pszCaption.
void StartUpMessage(const char* pszText) {
  MessageBox(0, pszText, gSetupState.pszCaption, MB_ICONEXCLAMATION);
}

}  // namespace

int CreateMainWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
  SetupState& s = gSetupState;
  std::strcpy(szIconName, "_TEV_STF");
  // Fourteen characters and the NUL take 15 of the 16 bytes, so a longer name needs a larger
  // array.
  std::strcpy(szClassName, "_TEV_STF_Class");
  // With a previous instance the class is taken as already registered, and the window is created
  // from it by name alone.
  if (hPrevInstance == 0) {
    gWndClass.style = 0;
    gWndClass.lpfnWndProc = WNDPROC;
    gWndClass.cbClsExtra = 0;
    gWndClass.cbWndExtra = 0;
    gWndClass.hInstance = hInstance;
    gWndClass.hIcon = LoadIcon(hInstance, szIconName);
    gWndClass.hCursor = LoadCursor(0, IDC_ARROW);
    // With no background brush, Windows does not erase the window's background by itself.
    gWndClass.hbrBackground = 0;
    gWndClass.lpszMenuName = nullptr;
    gWndClass.lpszClassName = szClassName;
    if (!RegisterClass(&gWndClass)) {
      LoadResStringInto(1, s.szWork, sizeof s.szWork);
      StartUpMessage(s.szWork);
      return EXIT_START_FAILED;
    }
  }
  s.hwndMain = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TRANSPARENT, szClassName, "Zelkon Installation",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, nullptr);
  if (s.hwndMain == 0) {
    LoadResStringInto(2, s.szWork, sizeof s.szWork);
    StartUpMessage(s.szWork);
    return EXIT_NO_WINDOW;
  }
  return 0;
}

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  SetupState& s = gSetupState;
  if (!IsWindow(hwnd)) StartUpMessage("Invalid Handle Passed");
  // CreateWindowEx sends WM_CREATE before it returns, so hwndMain can still be 0 here and there is
  // nothing to compare yet. The checks only show a message; the switch below still handles the
  // message.
  if (s.hwndMain != 0) {
    if (!IsWindow(s.hwndMain)) StartUpMessage("Main Window Handle Corrupted");
    if (hwnd != s.hwndMain) StartUpMessage("Window Handle different from Main Window Handle");
  }
  switch (message) {
    case WM_CREATE:
      // Posted rather than sent, so CreateWindowEx can return and hwndMain be stored before the
      // command is dispatched.
      PostMessage(hwnd, WM_COMMAND, CMD_START, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The BeginPaint and EndPaint pair validates the update region; without it Windows would
      // keep generating WM_PAINT.
      HDC hdc = BeginPaint(hwnd, &ps);
      SetBkMode(hdc, TRANSPARENT);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      // The quit message carries the run's outcome out of the loop.
      PostQuitMessage(gSetupState.nExitStatus);
      return 0;
    case WM_COMMAND:
      // A result of 0 passes the command on to the default handling.
      if (RunSetupCommand(hwnd, wParam)) return 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
  SetupState& s = gSetupState;
  s.hInstance = hInstance;
  InitSetupState();
  int idTooLong = ParseSourceDir(lpszCmdLine);
  // Runs only when the source directory was accepted; either check gives 0 or the id of the
  // message string to show.
  if (idTooLong == 0) idTooLong = CheckDestinationWord(lpszCmdLine);
  if (idTooLong != 0) {
    // The run mode is not known yet, so pszCaption is still the empty text.
    LoadResStringInto(static_cast<std::uint16_t>(idTooLong), s.szWork, sizeof s.szWork);
    StartUpMessage(s.szWork);
    return EXIT_START_FAILED;
  }
  DetectRunMode(lpszCmdLine);
  int nResult = CreateMainWindow(hInstance, hPrevInstance, lpszCmdLine, nCmdShow);
  if (nResult != 0) return nResult;
  // A frame that cannot open does not return here: OpenSetupFrame throws RunAborted, which skips
  // the loop and the clean-up below.
  nResult = OpenSetupFrame(lpszCmdLine);
  if (nResult != 0) return nResult;
  SetFrameTitle(s.pszCaption);
  ShowWindow(s.hwndMain, SW_HIDE);

  MSG msg;
  std::memset(&msg, 0, sizeof msg);
  // GetMessage gives 0 on WM_QUIT, which WM_DESTROY posts.
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DestroyIcon(gWndClass.hIcon);
  gWndClass.hIcon = 0;
  UnregisterClass(szClassName, hInstance);
  // After WM_QUIT, wParam holds the value given to PostQuitMessage, here nExitStatus.
  return msg.wParam;
}
