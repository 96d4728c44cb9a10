// The install-option dialog (MainMenu, NOVXMainMenu).
#include "setup/install/path_helpers.h"
#include "setup/option_dialogs.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"

namespace {

// Lets the user pick one of four install options, 106 to 109, and turns the choice into a command
// for the main window when OK is pressed. The choice is kept in idInstallOption at each click, so
// OK reads that field rather than the buttons; 106 falls to the default case. Cancel and Close
// post nothing and end with 0.
std::uint16_t CommandForOption(int idOption) {
  switch (idOption) {
    case 107:
      return CMD_CUSTOM_MENU;
    case 108:
      return CMD_NETWORK_MENU;
    case 109:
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
      CheckRadioButton(hDlg, 106, 109, s.idInstallOption);
      if (s.nRunMode != 0) {
        UncheckAndDisable(hDlg, 106);
        UncheckAndDisable(hDlg, 107);
      }
      if (DirectoryExists(s.szDestDir) == 0) UncheckAndDisable(hDlg, 109);
      // The stored option may just have been disabled, so the id returned here replaces it;
      // otherwise OK could post the command of a greyed choice.
      s.idInstallOption = static_cast<std::int16_t>(CheckAvailableRadioButton(hDlg, 106, 109, s.idInstallOption));
      SetFocus(GetDlgItem(hDlg, IDOK));
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case 106:
        case 107:
        case 108:
        case 109:
          CheckRadioButton(hDlg, 106, 109, wParam);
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
