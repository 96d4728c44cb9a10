// The network-option dialog (NetworkMenu, NOVXNetworkMenu): a full install
// on the server or a workstation install, and in the Zelkon build the DOS
// screen capture fonts.
#include "setup/components.h"
#include "setup/install/path_helpers.h"
#include "setup/option_dialogs.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"
#include "setup/string_loader.h"

namespace {

// Offers a server or workstation install through buttons 101 and 102 and, when nVariant is 8, a
// font pair on 104 and 105. Opening first disables what the run mode or the destination directory
// rules out, then settles the stored network option. Clicks go straight to idNetworkOption or,
// through SelectFontPair, to the component table, and OK turns the option into a command.
enum : std::int16_t { VARIANT_ZELKON = 8 };

void ShowFontPair(HWND hDlg, bool fCodePage850) {
  CheckDlgButton(hDlg, 104, fCodePage850 ? 1 : 0);
  CheckDlgButton(hDlg, 105, fCodePage850 ? 0 : 1);
}

}  // namespace

BOOL NETWORKDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  SetupState& s = gSetupState;
  switch (message) {
    case WM_INITDIALOG:
      BeginOptionDialog(hDlg);
      CheckRadioButton(hDlg, 101, 102, s.idNetworkOption);
      if (s.nRunMode == 0) {
        // Choice 102 needs a readable file in the destination directory, named by string 43;
        // without it the button is disabled.
        if (FileReadable(JoinPath(s.szDestDir, LoadResString(43))) == 0) UncheckAndDisable(hDlg, 102);
        if (s.nVariant == VARIANT_ZELKON) {
          ComponentEntry* pCp850 = FindComponent("codep850");
          // A missing row counts as not selected and so shows 105.
          ShowFontPair(hDlg, pCp850 && pCp850->fSelected == 1);
        }
      } else {
        UncheckAndDisable(hDlg, 101);
        if (s.nVariant == VARIANT_ZELKON) {
          UncheckAndDisable(hDlg, 104);
          UncheckAndDisable(hDlg, 105);
        }
      }
      // Runs after the disabling above because OK acts on the stored id: a 101 kept from before
      // must not survive once the run mode has disabled it.
      s.idNetworkOption = static_cast<std::int16_t>(CheckAvailableRadioButton(hDlg, 101, 102, s.idNetworkOption));
      SetFocus(GetDlgItem(hDlg, IDOK));
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case 101:
        case 102:
          CheckRadioButton(hDlg, 101, 102, wParam);
          s.idNetworkOption = static_cast<std::int16_t>(wParam);
          return TRUE;
        case 104:
        case 105:
          SelectFontPair(wParam == 104);
          ShowFontPair(hDlg, wParam == 104);
          return TRUE;
        case IDOK:
          PostSetupCommand(s.hwndMain, s.idNetworkOption == 101 ? CMD_SERVER_INSTALL : CMD_CONFIGURE);
          EndDialog(hDlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, 1);
          PostSetupCommand(s.hwndMain, CMD_MAIN_MENU);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // Asks the cancel question once and ends as Cancel ends, so Close
      // never reaches the error exit.
      PostSetupCommand(s.hwndMain, CMD_CONFIRM_CANCEL);
      EndDialog(hDlg, 1);
      return TRUE;
  }
  return FALSE;
}
