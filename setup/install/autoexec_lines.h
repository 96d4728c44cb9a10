// AUTOEXEC.BAT as a list of lines: finding the file, reading it and
// writing a list back under another extension.
#pragma once

#include <cstdint>

#include "lib/list.h"
#include "setup/install/autoexec_path.h"

// Sets path (AUTOEXEC_PATH_SIZE bytes) to C:\AUTOEXEC.BAT, or to
// A:\AUTOEXEC.BAT when only A: has a readable one.
void LocateAutoexec(char* path);

// A new record of the given text followed by CR LF; null when no memory.
AutoexecLine* AutoexecLineNew(const char* text, std::uint32_t length);

// What reading found.
enum : int {
  AUTOEXEC_ABSENT = 0,       // no such file: an empty list
  AUTOEXEC_READ = 1,         // read to its end
  AUTOEXEC_UNREADABLE = -1,  // there, but it cannot be opened: an empty list
};

// Reads the file into a new list, one record per line; *fRead tells what
// was found. Gives 0, or -1 when memory runs out or a read fails (the
// list is then destroyed and null).
int ReadAutoexecLines(const char* path, ListHead** lines, int* fRead);

// Writes every record, in order, to the path with its extension replaced
// by `extension` (three letters), whole: through a temporary that takes
// its place only when complete. 0, or -1 when it could not be written in
// full (a read-only file is refused); the file is then as it was.
int WriteAutoexecLines(char* path, const char* extension, ListHead* lines);
