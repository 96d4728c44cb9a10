#include "setup/install/setup_frame.h"

#include "host/ui/session.h"
#include "setup/exit_status.h"
#include "setup/install/toolkit_binding.h"

// Ends the run as the platform does for a program that stops itself: the
// program driver unwinds to its end and exits with the status. A frame that
// cannot open is a run that failed.
static void EndProcess(int nStatus) { throw host::ui::RunAborted{nStatus}; }

std::int16_t OpenSetupFrame(const char* pszCommandLine) {
  (void)pszCommandLine;  // never handed to the toolkit
  const int nFrame = FrameOpen("");
  if (nFrame == 0 || nFrame == -1) {
    CloseSetupFrame();
    EndProcess(EXIT_ERROR);
  }
  const int nToken = FrameToken();
  const HWND hwndFrame = FrameWindow();
  if (InstallerAttach(nToken, hwndFrame) == 0) {
    CloseSetupFrame();
    EndProcess(EXIT_ERROR);
  }
  return 0;
}

void SetFrameTitle(const char* pszTitle) { SetWindowText(FrameWindow(), pszTitle); }

void CloseSetupFrame(void) {
  FrameClose();
  InstallerDetach();
}
