// The wizard's option dialogs: destination path, CD-ROM path, install
// option, custom options and network option. Each procedure stores the
// user's choices in the setup state or the component table at once.
#pragma once

#include "host/win16/windows.h"

BOOL MAINMENUDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PATHDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CDPATHDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CUSTOMDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL NETWORKDBOXMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Centres a dialog on the main window, moved down by nOffset pixels.
void CenterDialog(HWND hDlg, int nOffset);

// The common set-up of every option dialog: centred, titled pszCaption.
void BeginOptionDialog(HWND hDlg);

// Checks the radio button `idChosen` of the group idFirst..idLast. When that
// button is disabled or the dialog lacks it, the first enabled button of the
// group is checked instead, so OK never acts on a choice the user cannot
// see. Returns the id checked, or idChosen when no button is enabled.
int CheckAvailableRadioButton(HWND hDlg, int idFirst, int idLast, int idChosen);

// The font pair of the DOS screen capture: Code Page 850 or the US fonts,
// exactly one of the two rows selected.
void SelectFontPair(bool fCodePage850);

// Clears a button's check mark and disables it.
void UncheckAndDisable(HWND hDlg, int id);
