// The custom-options dialog (CustoMenu): extra components and the DOS
// screen capture fonts, stored in the component table at each click.
#include "setup/components.h"
#include "setup/option_dialogs.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"

namespace {

// Runs a dialog whose state lives in the component table, not in the controls. Opening copies the
// flags onto the check boxes and the font pair; a click writes the new flag to the table and then
// redraws the control. OK and Cancel therefore differ only in the command they post, and Cancel
// does not take back clicks already made.
struct CheckRow {
  int id;
  const char* pszSection;
};

const CheckRow kCheckRows[] = {
    {IDC_PCL, "pcl"},
    {IDC_SAMPLES, "samples"},
    {IDC_DOS_CAPTURE, "dsgrab"},
    {IDC_WORDPERFECT, "wpmacro"},
};

// A section absent from this build's rows reads as not selected, and SetRowFlag leaves the table
// alone for it.
std::int16_t RowFlag(const char* pszSection) {
  ComponentEntry* pRow = FindComponent(pszSection);
  return pRow ? pRow->fSelected : 0;
}

void SetRowFlag(const char* pszSection, std::int16_t fSelected) {
  ComponentEntry* pRow = FindComponent(pszSection);
  if (pRow) pRow->fSelected = fSelected;
}

const CheckRow* FindCheckRow(int id) {
  for (const CheckRow& row : kCheckRows)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

// Both rows are written together, so that one font section is selected and the other is not.
void SelectFontPair(bool fCodePage850) {
  SetRowFlag("codep850", fCodePage850 ? 1 : 0);
  SetRowFlag("codepusa", fCodePage850 ? 0 : 1);
}

BOOL CUSTOMDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  SetupState& s = gSetupState;
  switch (message) {
    case WM_INITDIALOG: {
      BeginOptionDialog(hDlg);
      for (const CheckRow& row : kCheckRows) CheckDlgButton(hDlg, row.id, RowFlag(row.pszSection) == 1 ? 1 : 0);
      bool fCp850 = RowFlag("codep850") == 1;
      CheckDlgButton(hDlg, IDC_CUSTOM_FONT_850, fCp850 ? 1 : 0);
      CheckDlgButton(hDlg, IDC_CUSTOM_FONT_US, fCp850 ? 0 : 1);
      SetFocus(GetDlgItem(hDlg, IDOK));
      return FALSE;
    }
    case WM_COMMAND: {
      if (const CheckRow* pRow = FindCheckRow(wParam)) {
        std::int16_t fNew = IsDlgButtonChecked(hDlg, pRow->id) ? 0 : 1;
        SetRowFlag(pRow->pszSection, fNew);
        CheckDlgButton(hDlg, pRow->id, fNew);
        return TRUE;
      }
      switch (wParam) {
        case IDC_CUSTOM_FONT_850:
        case IDC_CUSTOM_FONT_US:
          SelectFontPair(wParam == IDC_CUSTOM_FONT_850);
          CheckDlgButton(hDlg, IDC_CUSTOM_FONT_850, wParam == IDC_CUSTOM_FONT_850 ? 1 : 0);
          CheckDlgButton(hDlg, IDC_CUSTOM_FONT_US, wParam == IDC_CUSTOM_FONT_850 ? 0 : 1);
          return TRUE;
        case IDOK:
          EndDialog(hDlg, 1);
          PostSetupCommand(s.hwndMain, CMD_CUSTOM_DONE);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, 1);
          PostSetupCommand(s.hwndMain, CMD_MAIN_MENU);
          return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // Ends the dialog; the command then asks the cancel question once.
      EndDialog(hDlg, 0);
      return TRUE;
  }
  return FALSE;
}
