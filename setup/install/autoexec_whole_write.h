// Writing a file of AUTOEXEC.BAT's family whole: the new text goes to a
// temporary beside it and takes the file's place only when it is all on
// the disk, so a full disk or a failed write never leaves the file cut
// short or empty.
#pragma once

#include "lib/list.h"

// Writes every line record, in order, to `<name>.$$$` beside `target`,
// commits it to the disk and puts it in the place of `target` in one step
// (the replaced file's mode and attributes kept; a read-only target
// refused). While it exists the temporary is removed should the program be
// stopped, and on every failure it is removed at once, `target` staying as
// it was. 0, or -1 when the file could not be written in full.
int WriteLinesWhole(const char* target, ListHead* lines);
