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

// Reads the file into a new list, one record per line; a file that cannot
// be opened gives an empty list and *fRead 0. Gives 0, or -1 when memory
// runs out or a read fails (the list is then destroyed and null).
int ReadAutoexecLines(const char* path, ListHead** lines, int* fRead);

// Writes every record, in order, to the path with its extension replaced
// by `extension` (three letters). 0, or -1 when the file cannot be created
// or written.
int WriteAutoexecLines(char* path, const char* extension, ListHead* lines);
