// The install-option dialog (MainMenu, NOVXMainMenu).
#include "setup/install/path_helpers.h"
#include "setup/option_dialogs.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"

namespace {

std::uint16_t CommandForOption(int idOption) {
  switch (idOption) {
    case IDC_CUSTOM_INSTALL:
      return CMD_CUSTOM_MENU;
    case IDC_NETWORK_INSTALL:
      return CMD_NETWORK_MENU;
    case IDC_DEINSTALL:
      return CMD_REMOVE;
    default:
      return CMD_FULL_INSTALL;
  }
}

}  // namespace

BOOL MAINMENUDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  SetupState& s = gSetupState;
  switch (message) {
    case WM_INITDIALOG:
      BeginOptionDialog(hDlg);
      CheckRadioButton(hDlg, IDC_FULL_INSTALL, IDC_DEINSTALL, s.idInstallOption);
      if (s.nRunMode != 0) {
        UncheckAndDisable(hDlg, IDC_FULL_INSTALL);
        UncheckAndDisable(hDlg, IDC_CUSTOM_INSTALL);
      }
      if (DirectoryExists(s.szDestDir) == 0) UncheckAndDisable(hDlg, IDC_DEINSTALL);
      s.idInstallOption = static_cast<std::int16_t>(
          CheckAvailableRadioButton(hDlg, IDC_FULL_INSTALL, IDC_DEINSTALL, s.idInstallOption));
      SetFocus(GetDlgItem(hDlg, IDOK));
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_FULL_INSTALL:
        case IDC_CUSTOM_INSTALL:
        case IDC_NETWORK_INSTALL:
        case IDC_DEINSTALL:
          CheckRadioButton(hDlg, IDC_FULL_INSTALL, IDC_DEINSTALL, wParam);
          s.idInstallOption = static_cast<std::int16_t>(wParam);
          return TRUE;
        case IDOK:
          PostSetupCommand(s.hwndMain, CommandForOption(s.idInstallOption));
          EndDialog(hDlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // As Cancel: the command then asks the cancel question once.
      EndDialog(hDlg, 0);
      return TRUE;
  }
  return FALSE;
}
