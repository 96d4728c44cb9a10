// The one record of the setup run, gSetupState: filled at start-up from the
// string table, the command line and the system, changed by the dialogs,
// read by every command and install step.
#pragma once

#include <cstdint>

#include "host/win16/windows.h"

struct SetupState {
  HINSTANCE hInstance;
  HWND hwndMain;              // the hidden main window; 0 until created
  const char* pszCaption;     // title of every dialog and message box
  char szInstallCaption[48];  // string 24
  char szSetupCaption[48];    // string 25
  std::int16_t nVariant;      // string 64: 8 Zelkon, 11 NOVX
  char szInfName[13];         // string 68
  char szSourceDir[78];       // first word of the command line
  char szDestDir[78];         // string 42, or the chosen destination
  char szWindowsDir[78];
  char szCdPath[79];          // NOVX: the CD-ROM path holding string 69
  std::int16_t nCdCheck;      // 2 when start-up found the CD-ROM marker
  std::int16_t nRunMode;      // 0 normal, 1 workstation setup, 2 unattended copy
  std::int16_t idInstallOption;  // 106-109
  std::int16_t idNetworkOption;  // 101-102
  std::int16_t nAutoexecAnswer;  // 1 yes, 2 no
  std::int16_t nWinMajor;
  std::int16_t nWinMinor;
  char szMessage[256];        // composed message texts
  char szWork[128];           // scratch text
  std::int16_t nExitStatus;   // the run's outcome so far (exit_status.h)
  std::int16_t fCopyTried;    // 1 once a copy step has run in this run
  std::int16_t fWarned;       // 1 once a step that failed was reported and the run went on
};

extern SetupState gSetupState;

// Gives every field its start value: handles 0, pszCaption an empty text,
// texts empty, nCdCheck and nRunMode 0, idInstallOption 106,
// idNetworkOption 101, nAutoexecAnswer 2, versions and variant 0,
// nExitStatus EXIT_ERROR (a run that ends before recording an outcome did
// not do what it says), the two flags 0.
// gSetupState holds these values when the program starts.
void ResetSetupState();
