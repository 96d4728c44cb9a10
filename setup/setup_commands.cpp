// The wizard's command-state machine: each command runs one dialog, one
// question or one install step and posts exactly one next command (or
// leaves that to the dialog it ran).
#include "setup/setup_commands.h"

#include <cstdio>
#include <cstring>

#include "setup/components.h"
#include "setup/exit_status.h"
#include "setup/install/autoexec_path.h"
#include "setup/install/copy_components.h"
#include "setup/install/path_helpers.h"
#include "setup/install/removal_check.h"
#include "setup/install/setup_frame.h"
#include "setup/install/tree_removal.h"
#include "setup/option_dialogs.h"
#include "setup/product_settings.h"
#include "setup/program_group.h"
#include "setup/setup_state.h"
#include "setup/string_loader.h"

namespace {

enum : std::int16_t { VARIANT_ZELKON = 8 };

int ShowMessage(HWND hwndOwner, const char* pszText, UINT nStyle) {
  return MessageBox(hwndOwner, pszText, gSetupState.pszCaption, nStyle);
}

// A wizard message by number, owned by the main window.
int ShowStringMessage(std::uint16_t idText, UINT nStyle) {
  return ShowMessage(gSetupState.hwndMain, LoadResString(idText), nStyle);
}

// A step that failed, said in `pszText`; the run goes on, and its closing
// message no longer means that every step did what it says.
void ShowWarning(const char* pszText, UINT nStyle) {
  gSetupState.fWarned = 1;
  ShowMessage(gSetupState.hwndMain, pszText, nStyle);
}

void ShowStringWarning(std::uint16_t idText, UINT nStyle) { ShowWarning(LoadResString(idText), nStyle); }

// A copy step, remembered: a cancel after it is no longer a plain cancel.
int CopyTheComponents(void) {
  SetupState& s = gSetupState;
  s.fCopyTried = 1;
  return CopyComponents(s.szInfName, s.szSourceDir, s.szDestDir);
}

// Copies at most cbDest - 1 bytes and terminates.
void CopyText(char* pszDest, std::size_t cbDest, const char* pszSource) {
  std::size_t n = std::strlen(pszSource);
  if (n >= cbDest) n = cbDest - 1;
  std::memcpy(pszDest, pszSource, n);
  pszDest[n] = '\0';
}

// Appends pszSource to the text in pszDest (cbDest bytes), cut to fit.
void AppendText(char* pszDest, std::size_t cbDest, const char* pszSource) {
  std::size_t nUsed = std::strlen(pszDest);
  CopyText(pszDest + nUsed, cbDest - nUsed, pszSource);
}

// A string-table text, a line feed and a path, composed in szMessage (cut
// to the buffer; it is only shown).
void ComposeWithPath(std::uint16_t idText, const char* pszPath) {
  SetupState& s = gSetupState;
  CopyText(s.szMessage, sizeof s.szMessage, LoadResString(idText));
  AppendText(s.szMessage, sizeof s.szMessage, "\n");
  AppendText(s.szMessage, sizeof s.szMessage, pszPath);
}

// Runs a dialog modally over the main window. A dialog that cannot be
// created ends the run with the error message instead of leaving the
// wizard waiting for a command nobody posts; the result is then -1.
int RunDialog(HWND hwnd, const char* pszName, DialogProcFn pfnProc) {
  DialogProcFn pfnInstance = MakeProcInstance(pfnProc, gSetupState.hInstance);
  int nResult = DialogBox(gSetupState.hInstance, pszName, hwnd, pfnInstance);
  FreeProcInstance(pfnInstance);
  if (nResult == -1) PostSetupCommand(hwnd, CMD_ERROR_EXIT);
  return nResult;
}

void AskPath(HWND hwnd) {
  SetupState& s = gSetupState;
  if (s.nRunMode == 1) {
    ComposeWithPath(40, s.szSourceDir);
    int nAnswer = ShowMessage(s.hwndMain, s.szMessage, STYLE_OK_CANCEL);
    PostSetupCommand(hwnd, nAnswer == IDOK ? CMD_MAIN_MENU : CMD_CONFIRM_CANCEL);
    return;
  }
  if (RunDialog(hwnd, "ASKPATH", PATHDBOXMSGPROC) == 0) PostSetupCommand(hwnd, CMD_CONFIRM_CANCEL);
}

void AskCdPath(HWND hwnd) {
  SetupState& s = gSetupState;
  bool fCdReadable = s.szCdPath[0] != '\0' && FileReadable(JoinPath(s.szCdPath, LoadResString(69))) == 1;
  if (s.nCdCheck == 2 && fCdReadable) {
    PostSetupCommand(hwnd, CMD_ASK_PATH);
    return;
  }
  if (s.nRunMode == 1 && fCdReadable) {
    ComposeWithPath(76, s.szCdPath);
    if (ShowMessage(s.hwndMain, s.szMessage, STYLE_YES_NO) == IDYES) {
      PostSetupCommand(hwnd, CMD_ASK_PATH);
      return;
    }
  }
  int nResult = RunDialog(hwnd, "ASKPATHCD", CDPATHDBOXMSGPROC);
  if (nResult == -1) return;
  PostSetupCommand(hwnd, nResult != 0 ? CMD_ASK_PATH : CMD_CONFIRM_CANCEL);
}

void ServerInstall(void) {
  if (gSetupState.nVariant == VARIANT_NOVX) {
    SelectComponents();
    return;
  }
  // The font pair chosen in the network dialog survives the new defaults.
  ComponentEntry* pCp850 = FindComponent("codep850");
  ComponentEntry* pCpUsa = FindComponent("codepusa");
  std::int16_t fCp850 = pCp850 ? pCp850->fSelected : 0;
  std::int16_t fCpUsa = pCpUsa ? pCpUsa->fSelected : 0;
  SelectComponents();
  if (pCp850) pCp850->fSelected = fCp850;
  if (pCpUsa) pCpUsa->fSelected = fCpUsa;
}

// Asks an AUTOEXEC.BAT question: 1 for Yes, 2 for No, kept in nAutoexecAnswer.
int AskAutoexecQuestion(const char* pszText) {
  int nAnswer = ShowMessage(gSetupState.hwndMain, pszText, STYLE_YES_NO);
  gSetupState.nAutoexecAnswer = nAnswer == IDYES ? 1 : 2;
  return gSetupState.nAutoexecAnswer;
}

// What became of AUTOEXEC.BAT, from what the edit really wrote: 58 only
// when AUTOEXEC.BAT was updated, 59 only when the change is in
// AUTOEXEC.ZKW (asked for, or instead of an update that could not be
// made), else 81.
void ShowAutoexecOutcome(int nResult) {
  std::uint16_t idText = 81;
  if (nResult == AUTOEXEC_WRITTEN)
    idText = gSetupState.nAutoexecAnswer == 1 ? 58 : 59;
  else if (nResult == AUTOEXEC_SUGGESTED_INSTEAD)
    idText = 59;
  if (idText == 81)
    ShowStringWarning(idText, STYLE_PLAIN);
  else
    ShowStringMessage(idText, STYLE_PLAIN);
}

void Configure(HWND hwnd) {
  SetupState& s = gSetupState;
  LoadResStringInto(52, s.szWork, sizeof s.szWork);
  // A group that cannot be made is said at once, before any question.
  if (CreateProgramGroup(s.szWork, s.szDestDir) != 0) ShowStringWarning(82, STYLE_EXCLAMATION);
  if (s.nWinMajor == 3 && s.nWinMinor == 0) {
    int nAnswer = AskAutoexecQuestion(LoadResString(61));
    ShowAutoexecOutcome(AddToAutoexecPath(s.szDestDir, nAnswer == 1 ? 1 : 0));
  }
  PostSetupCommand(hwnd, CMD_SETTINGS);
}

// The settings step of an install (1) or a removal (0); a failure is said
// before the final message.
void ConfigureSettings(int fInstall) {
  if (ConfigureProduct(fInstall) != 0) ShowStringWarning(80, STYLE_EXCLAMATION);
}

void Remove(HWND hwnd) {
  SetupState& s = gSetupState;
  // The tree removed is the full path checked, so that what "." or ".."
  // stood for cannot change between the check and the removal.
  if (DirectoryRemovable(s.szDestDir, s.szWindowsDir, s.szSourceDir, s.szWork, TREE_PATH_SIZE) == 1) {
    (void)std::snprintf(s.szMessage, sizeof s.szMessage, LoadResString(41), s.szDestDir);
    if (ShowMessage(s.hwndMain, s.szMessage, STYLE_YES_NO) == IDYES) {
      RemoveTree(s.szWork);
      // The removal says nothing of what it left; the directory still
      // there says that something stayed.
      if (DirectoryExists(s.szWork) == 1) s.fWarned = 1;
    }
  } else {
    // A drive's root, the Windows directory or a directory above it or
    // above the source: refused, and the removal goes on as after No.
    (void)std::snprintf(s.szMessage, sizeof s.szMessage, LoadResString(79), s.szWork);
    ShowWarning(s.szMessage, STYLE_INFORMATION);
  }
  if (FindInAutoexecPath(s.szDestDir) == 1) {
    LoadResStringInto(57, s.szMessage, sizeof s.szMessage);
    int nAnswer = AskAutoexecQuestion(s.szMessage);
    ShowAutoexecOutcome(RemoveFromAutoexecPath(s.szDestDir, nAnswer == 1 ? 1 : 0));
  }
  ConfigureSettings(0);
  PostSetupCommand(hwnd, CMD_FINISH);
}

void Finish(HWND hwnd) {
  SetupState& s = gSetupState;
  std::uint16_t idText = 72;
  if (s.idInstallOption == 109)
    idText = 26;
  else if (s.nRunMode == 1)
    idText = 73;
  s.nExitStatus = s.fWarned ? EXIT_DONE_WITH_WARNINGS : EXIT_DONE;
  ShowStringMessage(idText, STYLE_INFORMATION);
  PostSetupCommand(hwnd, CMD_SHUTDOWN);
}

void UnattendedCopy(HWND hwnd) {
  SetupState& s = gSetupState;
  int nResult = CopyTheComponents();
  s.nExitStatus = nResult == 0 ? EXIT_DONE : EXIT_ERROR;
  LoadResStringInto(nResult == 0 ? 39 : 62, s.szMessage, sizeof s.szMessage);
  ShowMessage(0, s.szMessage, STYLE_INFORMATION);
  PostSetupCommand(hwnd, CMD_SHUTDOWN);
}

void Start(HWND hwnd) {
  SetupState& s = gSetupState;
  bool fRefused = s.nVariant == VARIANT_NOVX ? (s.nWinMajor <= 3 && s.nWinMinor < 1) : s.nWinMajor < 3;
  if (fRefused) {
    ShowStringMessage(71, STYLE_EXCLAMATION);
    PostSetupCommand(hwnd, CMD_ERROR_EXIT);
  } else if (s.nRunMode == 2) {
    PostSetupCommand(hwnd, CMD_UNATTENDED_COPY);
  } else if (s.nVariant == VARIANT_NOVX) {
    PostSetupCommand(hwnd, CMD_ASK_CD_PATH);
  } else {
    PostSetupCommand(hwnd, CMD_ASK_PATH);
  }
}

}  // namespace

void PostSetupCommand(HWND hwnd, std::uint16_t nCommand) { PostMessage(hwnd, WM_COMMAND, nCommand, 0); }

void ReportCopyResult(std::int16_t nResult) {
  HWND hwnd = gSetupState.hwndMain;
  switch (nResult) {
    case 0:
      return;
    case -2:
      ShowStringMessage(31, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_MAIN_MENU);
      return;
    case -3:
      ShowStringMessage(32, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_MAIN_MENU);
      return;
    case -13:
      ShowStringMessage(35, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_MAIN_MENU);
      return;
    case -4:
      ShowStringMessage(34, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_ERROR_EXIT);
      return;
    case -7:
      ShowStringMessage(36, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_ERROR_EXIT);
      return;
    case -6:
      PostSetupCommand(hwnd, CMD_INCOMPLETE_EXIT);
      return;
    default:
      PostSetupCommand(hwnd, CMD_ERROR_EXIT);
      return;
  }
}

int RunSetupCommand(HWND hwnd, std::uint16_t nCommand) {
  SetupState& s = gSetupState;
  bool fNovx = s.nVariant == VARIANT_NOVX;
  switch (nCommand) {
    case CMD_START:
      Start(hwnd);
      break;
    case CMD_ASK_CD_PATH:
      AskCdPath(hwnd);
      break;
    case CMD_ASK_PATH:
      AskPath(hwnd);
      break;
    case CMD_MAIN_MENU:
      if (RunDialog(hwnd, fNovx ? "NOVXMainMenu" : "MainMenu", MAINMENUDBOXMSGPROC) == 0)
        PostSetupCommand(hwnd, CMD_CONFIRM_CANCEL);
      break;
    case CMD_CUSTOM_MENU:
      if (RunDialog(hwnd, "CustoMenu", CUSTOMDBOXMSGPROC) == 0) PostSetupCommand(hwnd, CMD_CONFIRM_CANCEL);
      break;
    case CMD_NETWORK_MENU:
      if (RunDialog(hwnd, fNovx ? "NOVXNetworkMenu" : "NetworkMenu", NETWORKDBOXMSGPROC) == 0)
        PostSetupCommand(hwnd, CMD_ERROR_EXIT);
      break;
    case CMD_FULL_INSTALL:
      SelectComponents();
      PostSetupCommand(hwnd, CMD_COPY_FILES);
      break;
    case CMD_CUSTOM_DONE:
      PostSetupCommand(hwnd, CMD_COPY_FILES);
      break;
    case CMD_SERVER_INSTALL:
      ServerInstall();
      PostSetupCommand(hwnd, CMD_COPY_FILES);
      break;
    case CMD_COPY_FILES: {
      if (s.nRunMode != 0) {
        PostSetupCommand(hwnd, CMD_ERROR_EXIT);
        break;
      }
      int nResult = CopyTheComponents();
      if (nResult == 0)
        PostSetupCommand(hwnd, CMD_CONFIGURE);
      else
        ReportCopyResult(static_cast<std::int16_t>(nResult));
      break;
    }
    case CMD_CONFIGURE:
      Configure(hwnd);
      break;
    case CMD_SETTINGS:
      ConfigureSettings(1);
      PostSetupCommand(hwnd, CMD_FINISH);
      break;
    case CMD_REMOVE:
      Remove(hwnd);
      break;
    case CMD_FINISH:
      Finish(hwnd);
      break;
    case CMD_CONFIRM_CANCEL:
      if (ShowStringMessage(s.nRunMode == 1 ? 75 : 74, STYLE_YES_NO) == IDYES) {
        // Once a copy was tried the PC may hold part of the product.
        s.nExitStatus = s.fCopyTried ? EXIT_ERROR : EXIT_CANCELLED;
        PostSetupCommand(hwnd, CMD_SHUTDOWN);
      } else {
        PostSetupCommand(hwnd, CMD_START);
      }
      break;
    case CMD_ERROR_EXIT:
      s.nExitStatus = EXIT_ERROR;
      ShowStringMessage(30, STYLE_EXCLAMATION);
      PostSetupCommand(hwnd, CMD_SHUTDOWN);
      break;
    case CMD_INCOMPLETE_EXIT:
      s.nExitStatus = EXIT_COPY_CANCELLED;
      ShowStringMessage(28, STYLE_INFORMATION);
      PostSetupCommand(hwnd, CMD_SHUTDOWN);
      break;
    case CMD_SHUTDOWN:
      CloseSetupFrame();
      DestroyWindow(hwnd);
      break;
    case CMD_UNATTENDED_COPY:
      UnattendedCopy(hwnd);
      break;
    default:
      return 0;
  }
  return 1;
}
