// What the option dialogs share: centring, the caption, and the handling
// of radio buttons that the set-up has taken away.
#include <cstdint>

#include "setup/option_dialogs.h"
#include "setup/setup_state.h"

// Works in screen coordinates: half the dialog's size is taken from the centre of the main
// window's client area. With that centre at (320, 240), a 300 by 200 dialog goes to (170, 140),
// and an nOffset of 20 makes it (170, 160).
void CenterDialog(HWND hDlg, int nOffset) {
  RECT rcDialog;
  GetWindowRect(hDlg, &rcDialog);
  std::int16_t cxDialog = static_cast<std::int16_t>(rcDialog.right - rcDialog.left);
  std::int16_t cyDialog = static_cast<std::int16_t>(rcDialog.bottom - rcDialog.top);
  RECT rcMain;
  GetClientRect(gSetupState.hwndMain, &rcMain);
  POINT ptCentre;
  ptCentre.x = static_cast<std::int16_t>(static_cast<std::int16_t>(rcMain.right) / 2);
  ptCentre.y = static_cast<std::int16_t>(static_cast<std::int16_t>(rcMain.bottom) / 2);
  ClientToScreen(gSetupState.hwndMain, &ptCentre);
  int x = ptCentre.x - cxDialog / 2;
  int y = ptCentre.y - cyDialog / 2;
  if (nOffset != 0) y += nOffset;
  MoveWindow(hDlg, x, y, cxDialog, cyDialog, FALSE);
}

void BeginOptionDialog(HWND hDlg) {
  CenterDialog(hDlg, 0);
  SetWindowText(hDlg, gSetupState.pszCaption);
}

// The state 2 is replaced at once by BM_SETCHECK with 0, so the button ends clear. Disabling it
// makes CheckAvailableRadioButton pass it over.
void UncheckAndDisable(HWND hDlg, int id) {
  CheckDlgButton(hDlg, id, 2);
  SendDlgItemMessage(hDlg, id, BM_SETCHECK, 0, 0);
  EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

// An enabled idChosen is returned with the marks untouched; CheckRadioButton runs only for a
// substitute, clearing the group's other buttons.
int CheckAvailableRadioButton(HWND hDlg, int idFirst, int idLast, int idChosen) {
  HWND hwndChosen = GetDlgItem(hDlg, idChosen);
  if (hwndChosen != 0 && IsWindowEnabled(hwndChosen)) return idChosen;
  for (int id = idFirst; id <= idLast; id++) {
    HWND hwnd = GetDlgItem(hDlg, id);
    if (hwnd != 0 && IsWindowEnabled(hwnd)) {
      CheckRadioButton(hDlg, idFirst, idLast, id);
      return id;
    }
  }
  return idChosen;
}
