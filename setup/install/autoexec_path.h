// The product directory on the PATH statement of AUTOEXEC.BAT: adding it,
// removing it, and finding it. AUTOEXEC.BAT is on C: (or on A: when C: has
// none); the previous text goes to AUTOEXEC.BAK beside it when the change
// is applied, and the changed text to AUTOEXEC.ZKW instead when it is only
// suggested.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  AUTOEXEC_PATH_SIZE = 80,     // the AUTOEXEC path buffer
  AUTOEXEC_LINE_TEXT = 255,    // longest PATH line this editor builds
  AUTOEXEC_KEY_SIZE = 80,      // the search key buffer
  AUTOEXEC_LONGEST_LINE = 65000,  // longest line a record can hold
};

// One line of the file as a far list record: its bytes followed by CR LF
// (nLength counts both) and a NUL. Lines are bytes; a NUL inside one is
// kept like any other byte.
struct AutoexecLine {
  std::uint16_t nLength;
  char szText[1];
};

// One rule says whether a PATH line holds the directory, for all three
// operations: an entry (the text between ";", blanks and TABs behind the
// word PATH) holds it when both name the same full directory, letter case
// and one trailing backslash aside. An entry without a drive is on
// AUTOEXEC.BAT's drive, a directory without one on the current drive; a
// relative entry holds nothing. Removing takes that entry out whole.

// 0 written; -1 out of memory, the file could not be read or the output
// file could not be created or written.
int AddToAutoexecPath(const char* directory, int fApply);
// As adding; 1 when neither C: nor A: has AUTOEXEC.BAT (nothing done).
int RemoveFromAutoexecPath(const char* directory, int fApply);
// 1 an entry of a PATH line holds the directory; 0 it is not, or there is no
// file; -1 out of memory or a failed read.
int FindInAutoexecPath(const char* directory);
