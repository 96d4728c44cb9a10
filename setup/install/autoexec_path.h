// The product directory on the PATH statement of AUTOEXEC.BAT: adding it,
// removing it, and finding it. AUTOEXEC.BAT is on C: (or on A: when C: has
// none); the previous text goes to AUTOEXEC.BAK beside it when the change
// is applied, and the changed text to AUTOEXEC.ZKW instead when it is only
// suggested or when AUTOEXEC.BAT cannot be updated.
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
// and one trailing backslash aside, "/", "." and ".." taken as DOS takes
// them in both. An entry without a drive is on AUTOEXEC.BAT's drive, a
// directory without one on the current drive; a relative entry holds
// nothing. Removing takes that entry out whole.

// The results of adding and removing.
enum : int {
  AUTOEXEC_WRITTEN = 0,            // AUTOEXEC.BAT (and its backup) or, when only
                                   // suggesting, AUTOEXEC.ZKW written
  AUTOEXEC_NO_FILE = 1,            // removing: neither C: nor A: has AUTOEXEC.BAT
  AUTOEXEC_SUGGESTED_INSTEAD = 2,  // applying, but the backup or AUTOEXEC.BAT
                                   // could not be written: AUTOEXEC.BAT is as it
                                   // was and the change is in AUTOEXEC.ZKW
  AUTOEXEC_FAILED = -1,            // nothing changed: out of memory, a failed
                                   // read, or AUTOEXEC.ZKW could not be written
};

// AUTOEXEC_WRITTEN, AUTOEXEC_SUGGESTED_INSTEAD or AUTOEXEC_FAILED. Every
// file is written whole or left as it was.
int AddToAutoexecPath(const char* directory, int fApply);
// As adding; AUTOEXEC_NO_FILE when there is no file (nothing done).
int RemoveFromAutoexecPath(const char* directory, int fApply);
// 1 an entry of a PATH line holds the directory; 0 none does, or there is
// no file; -1 out of memory or a failed read.
int FindInAutoexecPath(const char* directory);
