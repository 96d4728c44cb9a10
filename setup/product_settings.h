// The product's settings outside its directory tree, written on install and
// taken away on removal: "plq.set" for the NOVX build (in the destination
// and in the Windows directory), "win.dir" and the WIN.INI entries for the
// Zelkon build. Also reads the CD-ROM path back from "plq.set".
#pragma once

#include <cstdint>

enum : std::uint16_t {
  TEMP_NAME_SIZE = 144,  // what GetTempFileName may write
};

// fInstall 1: write the settings; 0: remove them. Returns 0, or -1 when a
// settings file or WIN.INI entry could not be written or removed (what was
// there then stays as it was); nothing here shows a message.
int ConfigureProduct(int fInstall);
// NOVX build: szCdPath from DBTPATH of the Windows directory's "plq.set",
// else of the destination's. Nothing changes when neither has it.
void ReadCdPathFromSettings(void);
// "win.dir" in the destination: the Windows directory and one line feed.
// 0 written, -1 when it cannot be created or written (an old "win.dir" then
// stays as it was).
int WriteWinDirFile(void);
