// Start-up and shutdown of the Setup Toolkit: its frame window and its
// install library, and the frame's title.
#pragma once

#include <cstdint>

// Opens the frame and attaches the install library. Returns 0 when both
// are ready; when either fails, runs the shutdown sequence and ends the
// run with exit status 0 without returning. The command line is not used.
std::int16_t OpenSetupFrame(const char* pszCommandLine);

// Gives the frame window the title (SetWindowText).
void SetFrameTitle(const char* pszTitle);

// The shutdown sequence: FrameClose, then InstallerDetach.
void CloseSetupFrame(void);
