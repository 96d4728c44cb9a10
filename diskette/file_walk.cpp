/*
 * Steps through a directory's data files and hands each one out with a way to take its checksums.
 * FileWalkBegin picks one of two routes for the whole walk: the read-ahead threads, or the single
 * static SerialWalk, whose file stays open between FileWalkNext and FileWalkDone. On the serial
 * route nothing is hashed until the caller invokes sums.Run, which comes back here with the walk
 * as its context. Each FileWalkNext that returns 1 needs its FileWalkDone before the next call,
 * because the serial route reuses the same record and stream.
 */
#include "diskette/file_walk.h"

#include <cstdio>
#include <cstring>

#include "diskette/checksum_pass.h"
#include "diskette/read_ahead.h"
#include "host/dos/dos.h"
#include "lib/status.h"

enum : std::uint16_t { WALK_PATH_SIZE = 80 };

// The walk without threads: one file open at a time, read when its record
// step asks.
struct SerialWalk {
  WalkSetup setup;
  WalkFile file;
  Stream* data;
  int fThreaded;
};

static SerialWalk g_walk;

// Folds only the directory's name to upper case, so CHECK_FILE_NAME itself must hold no lower-case
// letters. Equal lengths are settled first, which keeps the index inside both strings.
static int IsCheckFile(const char* name) {
  if (std::strlen(name) != std::strlen(CHECK_FILE_NAME)) return 0;
  for (std::size_t i = 0; CHECK_FILE_NAME[i]; i++) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != CHECK_FILE_NAME[i]) return 0;
  }
  return 1;
}

int WalkOpenNext(DirSearch* search, WalkFile* file, Stream** stream) {
  char fullPath[WALK_PATH_SIZE];
  char directory[SPLIT_DIRECTORY_SIZE], name[SPLIT_NAME_SIZE], extension[SPLIT_EXTENSION_SIZE];
  *stream = nullptr;
  while (DirSearchNext(search, fullPath)) {
    SplitPath(fullPath, directory, name, extension);
    std::snprintf(file->szFile, sizeof file->szFile, "%s.%s", name, extension);
    if (IsCheckFile(file->szFile)) continue;
    file->sums.length = 0;
    file->sums.Run = nullptr;
    file->sums.context = nullptr;
    int opened = StreamOpen(stream, fullPath, OPEN_READ);
    // StreamOpen reports a failed open as ERR_OPEN minus the errno, so this one errno can be told
    // from the rest.
    if (opened == static_cast<int>(ERR_OPEN) - static_cast<int>(host::dos::kErrnoFileTooLarge)) {
      // 4 GiB or more: no record could hold its length.
      *stream = nullptr;
      file->opened = FAIL_FILE_TOO_LARGE;
    } else if (opened != 0) {
      *stream = nullptr;
      file->opened = FAIL_FILE_OPEN;
    } else {
      file->opened = 0;
      file->sums.length = DataFileLength(*stream);
    }
    return 1;
  }
  return 0;
}

static int RunSerialPass(void* context, int fShowProgress, std::uint32_t* crc) {
  auto* walk = static_cast<SerialWalk*>(context);
  const WalkSetup& s = walk->setup;
  std::uint32_t length = walk->file.sums.length;
  if (s.buffer)
    return ChecksumPassInto(walk->data, s.table, length, s.readBufferSize, s.buffer, s.bufferSize, fShowProgress, crc);
  return fShowProgress ? ChecksumPassWithDisplay(walk->data, s.table, length, s.readBufferSize, crc)
                       : ChecksumPassQuiet(walk->data, s.table, length, crc);
}

int FileWalkBegin(const WalkSetup* setup) {
  g_walk.setup = *setup;
  g_walk.data = nullptr;
  // Threads need the run's buffer; without it, or when ReadAheadBegin fails, the walk quietly goes
  // serial.
  g_walk.fThreaded = setup->threads != 0 && setup->buffer != nullptr && ReadAheadBegin(setup) == 0;
  return 0;
}

int FileWalkNext(WalkFile** file) {
  if (g_walk.fThreaded) return ReadAheadNext(file);
  if (!WalkOpenNext(g_walk.setup.search, &g_walk.file, &g_walk.data)) return 0;
  // A file that failed to open keeps a null Run, so callers must look at opened first.
  if (g_walk.file.opened == 0) {
    g_walk.file.sums.Run = RunSerialPass;
    g_walk.file.sums.context = &g_walk;
  }
  *file = &g_walk.file;
  return 1;
}

void FileWalkDone(void) {
  if (g_walk.fThreaded) {
    ReadAheadDone();
    return;
  }
  if (g_walk.data) DiskClose(g_walk.data);
  // Cleared so that FileWalkEnd does not close the same stream again.
  g_walk.data = nullptr;
}

void FileWalkEnd(void) {
  if (g_walk.fThreaded) {
    ReadAheadEnd();
  } else if (g_walk.data) {
    DiskClose(g_walk.data);
  }
  g_walk.data = nullptr;
  g_walk.fThreaded = 0;
}
