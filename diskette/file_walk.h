// The files of the walk, in directory order: each opened in its turn and
// its checksums taken when its record step asks for them. Without hashing
// threads that is a read of the file there and then; with them the files
// are read ahead of the walk on the walk's own thread (every host call
// stays on it, in walk order for each file) and hashed on the workers,
// while the records and the display still follow the directory order.
#pragma once

#include <cstdint>

#include "diskette/check_file.h"
#include "lib/path.h"
#include "lib/stream.h"

struct WalkFile {
  char szFile[FILE_NAME_SIZE];
  int opened;         // 0, FAIL_FILE_OPEN or FAIL_FILE_TOO_LARGE
  DataFileSums sums;  // when opened
};

struct WalkSetup {
  DirSearch* search;
  const std::uint32_t* table;
  int fShowProgress;
  std::uint16_t readBufferSize;  // places the progress points
  std::uint8_t* buffer;          // the run's read buffer, or null for the stream's own
  std::uint16_t bufferSize;      // its size
  unsigned threads;              // hashing threads; 0: the walk does it alone
  int fParallelReads;            // the drive's files may be read on the threads
};

// 0, or 1 when the walk cannot start (no memory for what it needs).
int FileWalkBegin(const WalkSetup* setup);
// The next file in its turn: 1, or 0 at the end of the directory.
int FileWalkNext(WalkFile** file);
// The record step of the file from FileWalkNext is over.
void FileWalkDone(void);
// Ends the walk, wherever it stands: nothing more is read, every file is
// closed, the workers are gone.
void FileWalkEnd(void);

// The walk's own step: the next entry of the directory that is a data
// file, opened (0, with its length) or not (the failure).
int WalkOpenNext(DirSearch* search, WalkFile* file, Stream** stream);
