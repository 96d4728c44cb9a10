// The frame (the backdrop window the front ends draw behind everything)
// and the install library's attach and detach.
#include <cstring>

#include "host/stf/setup_toolkit.h"
#include "host/stf/toolkit.h"
#include "host/ui/session.h"

namespace host::stf {

namespace {

constexpr const char* kFrameClass = "STF_FRAME";
// FrameOpen returns 0 on failure and FrameToken returns 0 without a frame, so the token has to
// differ from it.
constexpr int kFrameToken = 0x5354;  // any value but 0 and -1

// The frame shows its title as the backdrop: the front end draws it and
// the transcript notes it each time the title is set.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default handling runs first because it stores the new text; GetWindowText below then reads
  // the new title and not the old one.
  const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_SETTEXT) {
    char title[256] = {0};
    // The buffer holds 255 characters and the terminator, so a longer title is cut.
    GetWindowText(hwnd, title, sizeof title);
    if (ui::FrontEnd* frontEnd = ui::CurrentFrontEnd()) frontEnd->ShowFrame(title);
    if (ui::Transcript* transcript = ui::CurrentTranscript()) transcript->Frame(title);
  }
  return result;
}

}  // namespace

}  // namespace host::stf

using host::stf::Called;
using host::stf::CurrentToolkit;
using host::stf::Toolkit;

int FrameOpen(const char* command) {
  Called("FrameOpen");
  Toolkit& toolkit = CurrentToolkit();
  // A result set in the hooks replaces the whole call: no window is made and the frame's state
  // stays as it was.
  if (toolkit.hooks.frameOpenResult) return *toolkit.hooks.frameOpenResult;
  if (command != nullptr && command[0] != '\0') {
    host::stf::ReportFailure("FrameOpen", "the frame takes no command text");
    return 0;
  }
  // Opening again hands back the same token and makes no second window.
  if (toolkit.frameOpen) return toolkit.token;
  WNDCLASS wc{};
  wc.lpfnWndProc = host::stf::FrameProc;
  wc.lpszClassName = host::stf::kFrameClass;
  RegisterClass(&wc);  // fails harmlessly when an earlier frame registered it
  const HWND hwnd = CreateWindowEx(0, host::stf::kFrameClass, "", WS_OVERLAPPED | WS_CLIPCHILDREN, 0, 0, 640,
                                   480, 0, 0, 0, nullptr);
  if (hwnd == 0) {
    host::stf::ReportFailure("FrameOpen", "the frame window cannot be created");
    return 0;
  }
  // The three fields change together, and only once the window exists, so a failed open leaves the
  // toolkit without a frame.
  toolkit.frameWindow = hwnd;
  toolkit.frameOpen = true;
  toolkit.token = host::stf::kFrameToken;
  return toolkit.token;
}

int FrameToken(void) {
  Called("FrameToken");
  const Toolkit& toolkit = CurrentToolkit();
  return toolkit.frameOpen ? toolkit.token : 0;
}

HWND FrameWindow(void) {
  Called("FrameWindow");
  const Toolkit& toolkit = CurrentToolkit();
  return toolkit.frameOpen ? toolkit.frameWindow : 0;
}

void FrameClose(void) {
  Called("FrameClose");
  Toolkit& toolkit = CurrentToolkit();
  if (!toolkit.frameOpen) return;
  // The window may already be gone by other means; the front end and the state below are still put
  // back.
  if (IsWindow(toolkit.frameWindow)) DestroyWindow(toolkit.frameWindow);
  if (host::ui::FrontEnd* frontEnd = host::ui::CurrentFrontEnd()) frontEnd->HideFrame();
  toolkit.frameOpen = false;
  toolkit.frameWindow = 0;
  toolkit.token = 0;
}

int InstallerAttach(int token, HWND frame) {
  Called("InstallerAttach");
  Toolkit& toolkit = CurrentToolkit();
  if (toolkit.hooks.installerAttachResult) {
    // The attached flag follows the hook's result, and a value other than 0 counts as attached.
    // The token and window are not looked at in this case.
    toolkit.attached = *toolkit.hooks.installerAttachResult != 0;
    return *toolkit.hooks.installerAttachResult;
  }
  // Both the token and the window must be those of the open frame, so a token kept from before
  // FrameClose fails.
  if (!toolkit.frameOpen || token != toolkit.token || frame != toolkit.frameWindow) {
    host::stf::ReportFailure("InstallerAttach", "no open frame with that token and window");
    return 0;
  }
  toolkit.attached = true;
  return 1;
}

void InstallerDetach(void) {
  Called("InstallerDetach");
  Toolkit& toolkit = CurrentToolkit();
  // Queued work and the loaded source go with the attachment, so a later attach starts without
  // them. The frame stays open; FrameClose is a separate call.
  toolkit.attached = false;
  toolkit.queue.Clear();
  toolkit.source.reset();
}
