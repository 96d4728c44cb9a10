// The destination-path dialog (ASKPATH) and the CD-ROM path dialog
// (ASKPATHCD).
#include "setup/install/path_helpers.h"
#include "setup/option_dialogs.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"
#include "setup/string_loader.h"

namespace {

enum : int {
  PATH_CHARS = 77,  // the most a path field takes
};

// The edit field shows the path and takes no more than the field holds, so
// what OK reads is what the user sees.
void BeginPathEdit(HWND hDlg, const char* pszPath) {
  SendDlgItemMessage(hDlg, IDC_PATH, EM_LIMITTEXT, PATH_CHARS, 0);
  SetDlgItemText(hDlg, IDC_PATH, pszPath);
  SetFocus(GetDlgItem(hDlg, IDC_PATH));
}

void StayOnPath(HWND hDlg) { SetFocus(GetDlgItem(hDlg, IDC_PATH)); }

int Ask(HWND hDlg, std::uint16_t idText, UINT nStyle) {
  return MessageBox(hDlg, LoadResString(idText), gSetupState.pszCaption, nStyle);
}

// What both path dialogs do: the field set up from pszPath, OK reading it
// back and handing it to pfnAccept (which keeps the dialog open by giving
// false), Cancel and Close ending with 0.
BOOL RunPathDialog(HWND hDlg, UINT message, WPARAM wParam, char* pszPath, bool (*pfnAccept)(HWND)) {
  switch (message) {
    case WM_INITDIALOG:
      BeginOptionDialog(hDlg);
      BeginPathEdit(hDlg, pszPath);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          GetDlgItemText(hDlg, IDC_PATH, pszPath, PATH_CHARS + 1);
          if (pfnAccept(hDlg)) EndDialog(hDlg, 1);
          else StayOnPath(hDlg);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(hDlg, 0);
      return TRUE;
  }
  return FALSE;
}

// The destination: an existing directory needs a Yes to overwrite.
bool AcceptDestination(HWND hDlg) {
  SetupState& s = gSetupState;
  if (DirectoryExists(s.szDestDir) == 1 && Ask(hDlg, 37, STYLE_YES_NO) != IDYES) return false;
  if (IsWindow(s.hwndMain)) PostSetupCommand(s.hwndMain, CMD_MAIN_MENU);
  return true;
}

// The CD-ROM path: a directory that holds the CD-ROM's marker file.
bool AcceptCdPath(HWND hDlg) {
  SetupState& s = gSetupState;
  if (DirectoryExists(s.szCdPath) == 0) {
    Ask(hDlg, 63, STYLE_PLAIN);
    return false;
  }
  if (FileReadable(JoinPath(s.szCdPath, LoadResString(69))) == 0) {
    Ask(hDlg, 70, STYLE_PLAIN);
    return false;
  }
  return true;
}

}  // namespace

BOOL PATHDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return RunPathDialog(hDlg, message, wParam, gSetupState.szDestDir, AcceptDestination);
}

BOOL CDPATHDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return RunPathDialog(hDlg, message, wParam, gSetupState.szCdPath, AcceptCdPath);
}
