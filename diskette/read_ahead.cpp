// Read-ahead: the walk's thread opens the files ahead of the walk and the
// workers run their checksum passes. Each file is read from its start to
// its end in pieces the size of the run's read buffer, by one thread, so
// its reads come in the order, and with the sizes, that a walk without
// threads makes them. Where the host lets files be read on several threads
// (Dos::ReadsInParallel: host directories, CD images) each worker reads
// the file it hashes; elsewhere (a FAT image, whose volume is one shared
// record) the walk's thread makes every host call, reading a few files at
// a time, and the workers take the pieces of a file in order.
//
// A file's record step (on the walk's thread, in directory order) asks for
// its values through JobRun: it shows the progress points as the worker
// reaches them, and reads further files while it waits. Small files are
// hashed by the walk's thread as it reads them: handing them over would
// cost more than their hashing.
#include "diskette/read_ahead.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "diskette/checksum_pass.h"
#include "diskette/console_output.h"
#include "diskette/progress_display.h"
#include "host/dos/stop/stop_signals.h"
#include "lib/memory.h"
#include "lib/status.h"

enum : unsigned {
  AHEAD_JOBS = 128,        // files between the walk and the last one opened
  AHEAD_CHUNKS = 72,       // read buffers in all, at most
  JOB_CHUNKS = 3,          // pieces of one file read and not yet hashed, at most
  INLINE_BYTES = 8192,     // files up to this size are hashed as they are read
  MAX_HASH_THREADS = 64,
};

struct Chunk {
  std::uint8_t* bytes;
  std::uint32_t size;
  int next;  // the next piece of the same file, or the next free one; -1 for none
};

struct AheadJob {
  WalkFile file;
  PassState pass;  // the worker's while busy, else the walk's
  // The walk's thread only, but for the reader's while a worker reads:
  Stream* stream;  // while the file is open
  std::uint64_t readTotal;
  int fReading;
  std::atomic<bool> fStop;  // the walk no longer wants the file's values
  // Under the lock:
  int first, last;  // pieces read and not yet hashed
  unsigned queued;
  int readStatus;   // how the reading ended: 0 at the end of the file, or the failure
  bool fReadDone, fBusy, fReady, fCancelled, fHashed;
  int status;
  std::uint32_t crc;
  std::uint8_t digest[16];
  std::atomic<std::uint32_t> points;  // progress points the pass has reached
};

struct ReadAhead {
  WalkSetup setup;
  std::uint16_t chunkSize;
  unsigned maxReading;  // files open at once
  int fWorkersRead;     // the workers read the files they hash
  AheadJob jobs[AHEAD_JOBS];
  unsigned head, count;  // the ring of jobs, from the walk's file on
  unsigned reading;      // jobs whose file is open for reading
  int fListingDone, fStopOpening;
  Chunk chunks[AHEAD_CHUNKS];
  unsigned chunkCount;
  // Under the lock:
  int freeChunk;
  unsigned ready[AHEAD_JOBS];  // jobs with pieces to hash, or to end, for a worker
  unsigned readyHead, readyCount;
  std::uint64_t events;  // pieces hashed and passes ended, for the walk to wake on
  bool fStopping;
  std::mutex lock;
  std::condition_variable work;      // the workers wait here
  std::condition_variable progress;  // the walk's thread waits here
  std::thread threads[MAX_HASH_THREADS];
  unsigned threadCount;
};

static ReadAhead g_ahead;

static AheadJob* JobAt(unsigned n) { return &g_ahead.jobs[(g_ahead.head + n) % AHEAD_JOBS]; }

static void CountPoint(void* context, std::uint32_t) {
  static_cast<AheadJob*>(context)->points.fetch_add(1, std::memory_order_release);
}

// Under the lock: the job goes to a worker unless one has it or will.
static void MakeReady(AheadJob* job) {
  if (job->fBusy || job->fReady || job->fCancelled) return;
  job->fReady = true;
  g_ahead.ready[(g_ahead.readyHead + g_ahead.readyCount) % AHEAD_JOBS] =
      static_cast<unsigned>(job - g_ahead.jobs);
  g_ahead.readyCount++;
  g_ahead.work.notify_one();
}

static int TakeChunk(void);
static void FreeChunk(int c);
static bool ReadInto(AheadJob* job, int c, std::uint32_t* got, int* readStatus);

// A worker's whole pass over a file it reads itself through piece `c`;
// it stops early when the walk no longer wants the values.
static void ReadAndHash(AheadJob* job, int c) {
  const WalkSetup& s = g_ahead.setup;
  int readStatus = 0;
  bool more = true;
  std::uint32_t pieces = 0;
  while (more && !job->fStop.load(std::memory_order_relaxed)) {
    std::uint32_t got = 0;
    more = ReadInto(job, c, &got, &readStatus);
    if (got != 0) PassFeed(&job->pass, s.table, g_ahead.chunks[c].bytes, got, s.fShowProgress ? CountPoint : nullptr, job);
    // The walk shows the progress of its file as it comes.
    if (s.fShowProgress && ++pieces % 4 == 0) {
      std::lock_guard<std::mutex> hold(g_ahead.lock);
      g_ahead.events++;
      g_ahead.progress.notify_all();
    }
  }
  job->status = PassEnd(&job->pass, readStatus, &job->crc, job->digest);
}

static void Serve(void) {
  // The walk's thread takes the stop signals: its handler writes out the
  // console and removes a partial check file.
  host::dos::stop::BlockInThisThread();
  const WalkSetup& s = g_ahead.setup;
  std::unique_lock<std::mutex> hold(g_ahead.lock);
  for (;;) {
    while (!g_ahead.fStopping && g_ahead.readyCount == 0) g_ahead.work.wait(hold);
    if (g_ahead.fStopping) return;
    AheadJob* job = &g_ahead.jobs[g_ahead.ready[g_ahead.readyHead]];
    g_ahead.readyHead = (g_ahead.readyHead + 1) % AHEAD_JOBS;
    g_ahead.readyCount--;
    job->fReady = false;
    job->fBusy = true;
    if (g_ahead.fWorkersRead && !job->fCancelled) {
      int c = TakeChunk();
      hold.unlock();
      ReadAndHash(job, c);
      hold.lock();
      FreeChunk(c);
      job->fHashed = !job->fStop.load(std::memory_order_relaxed);
    }
    while (!job->fCancelled) {
      if (job->first >= 0) {
        int c = job->first;
        job->first = g_ahead.chunks[c].next;
        if (job->first < 0) job->last = -1;
        job->queued--;
        hold.unlock();
        PassFeed(&job->pass, s.table, g_ahead.chunks[c].bytes, g_ahead.chunks[c].size,
                 s.fShowProgress ? CountPoint : nullptr, job);
        hold.lock();
        g_ahead.chunks[c].next = g_ahead.freeChunk;
        g_ahead.freeChunk = c;
      } else if (job->fReadDone && !job->fHashed) {
        hold.unlock();
        int status = PassEnd(&job->pass, job->readStatus, &job->crc, job->digest);
        hold.lock();
        job->status = status;
        job->fHashed = true;
      } else {
        break;
      }
      g_ahead.events++;
      g_ahead.progress.notify_all();
    }
    job->fBusy = false;
    g_ahead.events++;
    g_ahead.progress.notify_all();
  }
}

// Under the lock.
static int TakeChunk(void) {
  int c = g_ahead.freeChunk;
  if (c >= 0) g_ahead.freeChunk = g_ahead.chunks[c].next;
  return c;
}

static void FreeChunk(int c) {
  g_ahead.chunks[c].next = g_ahead.freeChunk;
  g_ahead.freeChunk = c;
}

static void EndReading(AheadJob* job) {
  if (!job->fReading) return;
  DiskClose(job->stream);
  job->stream = nullptr;
  job->fReading = 0;
  g_ahead.reading--;
}

// One read of the file into piece `c`, as a stream with a buffer of the
// piece's size reads it. True when the reading goes on.
static bool ReadInto(AheadJob* job, int c, std::uint32_t* got, int* readStatus) {
  std::uint16_t n = DiskReadBlock(job->stream, g_ahead.chunks[c].bytes, g_ahead.chunkSize);
  if (n > g_ahead.chunkSize) n = 0;
  *got = n;
  job->readTotal += n;
  *readStatus = 0;
  const int status = job->stream->status;
  if (n != 0 && (n == g_ahead.chunkSize || status == ERR_SHORT_READ)) {
    // A file that has grown past its length is not read further: the pass
    // fails it on the bytes it has.
    return job->readTotal <= job->file.sums.length;
  }
  if (status != ERR_EOF) *readStatus = status != 0 ? status : int{ERR_READ};
  return false;
}

// Reads the next piece of a file being read; false when no buffer is free.
static bool ReadPiece(AheadJob* job) {
  int c;
  {
    std::lock_guard<std::mutex> hold(g_ahead.lock);
    c = TakeChunk();
  }
  if (c < 0) return false;
  std::uint32_t got = 0;
  int readStatus = 0;
  bool more = ReadInto(job, c, &got, &readStatus);
  if (!more) EndReading(job);
  std::lock_guard<std::mutex> hold(g_ahead.lock);
  if (got != 0) {
    g_ahead.chunks[c].size = got;
    g_ahead.chunks[c].next = -1;
    if (job->last >= 0)
      g_ahead.chunks[job->last].next = c;
    else
      job->first = c;
    job->last = c;
    job->queued++;
  } else {
    FreeChunk(c);
  }
  if (!more) {
    job->readStatus = readStatus;
    job->fReadDone = true;
  }
  MakeReady(job);
  return true;
}

// A small file read and hashed here and now, through piece `c`.
static void HashInline(AheadJob* job, int c) {
  const WalkSetup& s = g_ahead.setup;
  bool more = true;
  int readStatus = 0;
  while (more) {
    std::uint32_t got = 0;
    more = ReadInto(job, c, &got, &readStatus);
    if (got != 0) PassFeed(&job->pass, s.table, g_ahead.chunks[c].bytes, got, s.fShowProgress ? CountPoint : nullptr, job);
  }
  EndReading(job);
  job->status = PassEnd(&job->pass, readStatus, &job->crc, job->digest);
  job->fReadDone = true;
  job->fHashed = true;
}

static int JobRun(void* context, int fShowProgress, std::uint32_t* crc);

static bool Step(void);

// Opens the next file of the directory into a new job; false when there
// is none (or no buffer for a small one).
static bool OpenNext(void) {
  int c;
  {
    std::lock_guard<std::mutex> hold(g_ahead.lock);
    c = TakeChunk();
  }
  if (c < 0) return false;
  AheadJob* job = JobAt(g_ahead.count);
  job->stream = nullptr;
  job->readTotal = 0;
  job->fReading = 0;
  job->first = job->last = -1;
  job->queued = 0;
  job->readStatus = 0;
  job->fReadDone = job->fBusy = job->fReady = job->fCancelled = job->fHashed = false;
  job->status = 0;
  job->points.store(0, std::memory_order_relaxed);
  job->fStop.store(false, std::memory_order_relaxed);
  Stream* stream = nullptr;
  if (!WalkOpenNext(g_ahead.setup.search, &job->file, &stream)) {
    g_ahead.fListingDone = 1;
  } else {
    g_ahead.count++;
    // Where a walk without threads leaves, nothing further is opened.
    if (job->file.opened == FAIL_FILE_OPEN) g_ahead.fStopOpening = 1;
    if (job->file.opened == 0) {
      job->file.sums.Run = JobRun;
      job->file.sums.context = job;
      job->stream = stream;
      job->fReading = 1;
      g_ahead.reading++;
      PassBegin(&job->pass, job->file.sums.length, g_ahead.setup.readBufferSize);
      if (job->file.sums.length <= INLINE_BYTES) {
        HashInline(job, c);
      } else {
        std::lock_guard<std::mutex> hold(g_ahead.lock);
        FreeChunk(c);
        // The whole file is the worker's to read.
        if (g_ahead.fWorkersRead) MakeReady(job);
        return true;
      }
    }
  }
  std::lock_guard<std::mutex> hold(g_ahead.lock);
  FreeChunk(c);
  return true;
}

// One step of reading ahead; false when none can be made now.
static bool Step(void) {
  unsigned queued[AHEAD_JOBS];
  bool hashed[AHEAD_JOBS];
  bool freeChunk;
  {
    std::lock_guard<std::mutex> hold(g_ahead.lock);
    for (unsigned n = 0; n < g_ahead.count; n++) {
      queued[n] = JobAt(n)->queued;
      hashed[n] = JobAt(n)->fHashed;
    }
    freeChunk = g_ahead.freeChunk >= 0;
  }
  if (g_ahead.fWorkersRead) {
    // The files the workers have read through are closed here.
    bool closed = false;
    for (unsigned n = 0; n < g_ahead.count; n++) {
      if (JobAt(n)->fReading && hashed[n]) {
        EndReading(JobAt(n));
        closed = true;
      }
    }
    if (freeChunk && !g_ahead.fListingDone && !g_ahead.fStopOpening && g_ahead.count < AHEAD_JOBS &&
        g_ahead.reading < g_ahead.maxReading && OpenNext())
      return true;
    return closed;
  }
  if (!freeChunk) return false;
  // A file being read with nothing left to hash keeps its worker waiting.
  for (unsigned n = 0; n < g_ahead.count; n++) {
    if (JobAt(n)->fReading && queued[n] == 0) return ReadPiece(JobAt(n));
  }
  if (!g_ahead.fListingDone && !g_ahead.fStopOpening && g_ahead.count < AHEAD_JOBS &&
      g_ahead.reading < g_ahead.maxReading) {
    if (OpenNext()) return true;
  }
  for (unsigned n = 0; n < g_ahead.count; n++) {
    if (JobAt(n)->fReading && queued[n] < JOB_CHUNKS) return ReadPiece(JobAt(n));
  }
  return false;
}

static int JobRun(void* context, int fShowProgress, std::uint32_t* crc) {
  auto* job = static_cast<AheadJob*>(context);
  if (fShowProgress) ProgressBegin();
  std::uint32_t shown = 0;
  const std::uint32_t interval = job->pass.interval;
  const std::uint32_t length = job->file.sums.length;
  for (;;) {
    std::uint64_t seen;
    bool hashed;
    {
      std::lock_guard<std::mutex> hold(g_ahead.lock);
      seen = g_ahead.events;
      hashed = job->fHashed;
    }
    std::uint32_t points = job->points.load(std::memory_order_acquire);
    while (fShowProgress && shown < points) {
      shown++;
      ProgressShow(ProgressPercent(static_cast<std::uint32_t>(std::uint64_t{shown} * interval), length));
    }
    if (hashed) break;
    if (Step()) continue;
    ConsoleFlush();
    std::unique_lock<std::mutex> hold(g_ahead.lock);
    while (g_ahead.events == seen && !job->fHashed) g_ahead.progress.wait(hold);
  }
  if (job->status != 0) return job->status;
  std::memcpy(g_digest, job->digest, sizeof g_digest);
  *crc = job->crc;
  if (fShowProgress) ProgressEnd();
  return 0;
}

// Takes the job out of the workers' hands and frees what it holds.
static void Cancel(AheadJob* job) {
  job->fStop.store(true, std::memory_order_relaxed);
  std::unique_lock<std::mutex> hold(g_ahead.lock);
  job->fCancelled = true;
  while (job->first >= 0) {
    int c = job->first;
    job->first = g_ahead.chunks[c].next;
    FreeChunk(c);
  }
  job->last = -1;
  job->queued = 0;
  if (job->fReady) {
    // Out of the workers' queue, which keeps its order.
    unsigned index = static_cast<unsigned>(job - g_ahead.jobs);
    unsigned kept = 0;
    for (unsigned n = 0; n < g_ahead.readyCount; n++) {
      unsigned j = g_ahead.ready[(g_ahead.readyHead + n) % AHEAD_JOBS];
      if (j != index) g_ahead.ready[(g_ahead.readyHead + kept++) % AHEAD_JOBS] = j;
    }
    g_ahead.readyCount = kept;
    job->fReady = false;
  }
  while (job->fBusy) g_ahead.progress.wait(hold);
  hold.unlock();
  EndReading(job);
}

int ReadAheadBegin(const WalkSetup* setup) {
  g_ahead.setup = *setup;
  g_ahead.chunkSize = setup->bufferSize;
  unsigned threads = setup->threads > MAX_HASH_THREADS ? unsigned{MAX_HASH_THREADS} : setup->threads;
  g_ahead.fWorkersRead = setup->fParallelReads;
  // A worker that reads takes one buffer for its file, the walk one for the
  // small files; one that does not is fed a few pieces of each file.
  g_ahead.maxReading = g_ahead.fWorkersRead ? 2 * threads + 2 : threads + 1;
  unsigned wanted = g_ahead.fWorkersRead ? threads + 1 : g_ahead.maxReading * JOB_CHUNKS + 1;
  if (wanted > AHEAD_CHUNKS) wanted = AHEAD_CHUNKS;
  g_ahead.head = g_ahead.count = g_ahead.reading = 0;
  g_ahead.fListingDone = g_ahead.fStopOpening = 0;
  g_ahead.freeChunk = -1;
  g_ahead.readyHead = g_ahead.readyCount = 0;
  g_ahead.events = 0;
  g_ahead.fStopping = false;
  // The run's read buffer is the first; the others are taken once for the
  // walk, zeroed as every far block is.
  g_ahead.chunks[0].bytes = setup->buffer;
  g_ahead.chunkCount = 1;
  while (g_ahead.chunkCount < wanted) {
    auto* bytes = static_cast<std::uint8_t*>(FarAlloc(g_ahead.chunkSize));
    if (!bytes) break;
    g_ahead.chunks[g_ahead.chunkCount++].bytes = bytes;
  }
  if (g_ahead.chunkCount < 2 || (g_ahead.fWorkersRead && g_ahead.chunkCount < threads + 1)) {
    for (unsigned c = 1; c < g_ahead.chunkCount; c++) FarFree(g_ahead.chunks[c].bytes);
    g_ahead.chunkCount = 0;
    return 1;
  }
  for (unsigned c = 0; c < g_ahead.chunkCount; c++) FreeChunk(static_cast<int>(c));
  g_ahead.threadCount = 0;
  // The workers start with the stop signals blocked, as they keep them.
  host::dos::stop::BlockInThisThread();
  for (unsigned t = 0; t < threads; t++) g_ahead.threads[g_ahead.threadCount++] = std::thread(Serve);
  host::dos::stop::UnblockInThisThread();
  return 0;
}

int ReadAheadNext(WalkFile** file) {
  while (g_ahead.count == 0) {
    if (g_ahead.fListingDone || g_ahead.fStopOpening) return 0;
    if (!Step()) return 0;
  }
  *file = &JobAt(0)->file;
  return 1;
}

void ReadAheadDone(void) {
  if (g_ahead.count == 0) return;
  AheadJob* job = JobAt(0);
  Cancel(job);
  g_ahead.head = (g_ahead.head + 1) % AHEAD_JOBS;
  g_ahead.count--;
}

void ReadAheadEnd(void) {
  while (g_ahead.count != 0) ReadAheadDone();
  {
    std::lock_guard<std::mutex> hold(g_ahead.lock);
    g_ahead.fStopping = true;
    g_ahead.work.notify_all();
  }
  for (unsigned t = 0; t < g_ahead.threadCount; t++) g_ahead.threads[t].join();
  g_ahead.threadCount = 0;
  // The first buffer is the run's own.
  for (unsigned c = 1; c < g_ahead.chunkCount; c++) FarFree(g_ahead.chunks[c].bytes);
  g_ahead.chunkCount = 0;
}
