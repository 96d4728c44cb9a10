// The wizard's commands: each step of a setup run is one of these numbers,
// posted as WM_COMMAND to the hidden main window.
#pragma once

#include <cstdint>

#include "host/win16/windows.h"

enum : std::uint16_t {
  CMD_ASK_PATH = 172,
  CMD_MAIN_MENU = 173,
  CMD_CUSTOM_MENU = 174,
  CMD_NETWORK_MENU = 175,
  CMD_FULL_INSTALL = 176,
  CMD_CONFIGURE = 177,
  CMD_CUSTOM_DONE = 178,
  CMD_SERVER_INSTALL = 179,
  CMD_REMOVE = 180,
  CMD_COPY_FILES = 181,
  CMD_FINISH = 183,
  CMD_CONFIRM_CANCEL = 184,
  CMD_ERROR_EXIT = 185,
  CMD_START = 186,
  CMD_INCOMPLETE_EXIT = 187,
  CMD_SETTINGS = 189,
  CMD_SHUTDOWN = 190,
  CMD_UNATTENDED_COPY = 191,
  CMD_ASK_CD_PATH = 192,
};

// Message box styles of the wizard's messages.
enum : std::uint16_t {
  STYLE_PLAIN = 0x00,        // MB_OK
  STYLE_OK_CANCEL = 0x21,    // MB_OKCANCEL | MB_ICONQUESTION
  STYLE_YES_NO = 0x24,       // MB_YESNO | MB_ICONQUESTION
  STYLE_EXCLAMATION = 0x30,  // MB_ICONEXCLAMATION
  STYLE_INFORMATION = 0x40,  // MB_ICONASTERISK
};

// Runs one command; 1 when the number is a command, 0 otherwise (the
// window procedure then hands the message to DefWindowProc).
int RunSetupCommand(HWND hwnd, std::uint16_t nCommand);

// Shows the message for a copy result and posts the next command.
void ReportCopyResult(std::int16_t nResult);

// Posts command `nCommand` to the main window.
void PostSetupCommand(HWND hwnd, std::uint16_t nCommand);
