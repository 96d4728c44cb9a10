// Starts a Windows program on Linux: the virtual PC from the environment,
// the Windows stand-in with the program's resources, the front end and the
// transcript; then WinMain with the command line, and the run's end.
#pragma once

#include "host/win16/resources.h"
#include "host/win16/windows.h"

namespace host::win16 {

typedef int (*WinMainFn)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// The whole of a Windows program's main(). Reads ZKMEDIA_UI (tui, script,
// window; else the rule of host/ui/front_end_choice.h), ZKMEDIA_RESPONSES,
// ZKMEDIA_TRANSCRIPT, ZKMEDIA_RECORD, ZKMEDIA_PICTURES, ZKMEDIA_WINVER and
// ZKMEDIA_WINDIR besides the virtual PC's variables; a malformed value ends
// the process with a message and exit status 125. The command line is the
// arguments joined by single blanks. Returns WinMain's result, or the
// front end's status when it stopped the run; the transcript's last line is
// "end status=N".
int RunWindowsProgram(int argc, char** argv, char** envp, WinMainFn winMain,
                      const ResourceSet& resources);

}  // namespace host::win16
