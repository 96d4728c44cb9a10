// The walk with hashing threads: files read ahead of the walk on its own
// thread and hashed on worker threads (file_walk.h tells the whole).
#pragma once

#include "diskette/file_walk.h"

int ReadAheadBegin(const WalkSetup* setup);
int ReadAheadNext(WalkFile** file);
void ReadAheadDone(void);
void ReadAheadEnd(void);
