// A fault plan set into the table of host calls. The table holds plain
// function pointers, so the plan its fault entries follow is one
// process-wide state; counts are atomic, as the batch copy's workers read
// and write at once.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/dos/calls/call_tag.h"
#include "host/dos/calls/host_calls.h"
#include "host/dos/faults/faults.h"

namespace host::dos {
namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = Fold(c);
  return out;
}

// Whether `text` holds `folded` (already upper case), without regard to case.
bool Holds(const char* text, const std::string& folded) {
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(text);
  if (folded.size() > length) return false;
  for (std::size_t start = 0; start + folded.size() <= length; ++start) {
    std::size_t i = 0;
    while (i < folded.size() && Fold(text[start + i]) == folded[i]) ++i;
    if (i == folded.size()) return true;
  }
  return false;
}

// The name of the host file `fd` is now, its last component; looked at
// only when a plan names host files.
bool HostFileHolds(int fd, const std::string& folded) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return Holds(slash ? slash + 1 : target, folded);
}

// Which DOS file of the tag a call counts on.
enum class Side { kSource, kTarget, kEither };

bool TagHolds(const std::string& folded, Side side, bool transferOnly) {
  const CallTag* tag = CurrentTag();
  if (tag == nullptr || (transferOnly && !tag->transfer)) return false;
  switch (side) {
    case Side::kSource:
      return Holds(tag->path, folded);
    case Side::kTarget:
      return Holds(tag->target != nullptr ? tag->target : tag->path, folded);
    case Side::kEither:
      return Holds(tag->path, folded) || Holds(tag->target, folded);
  }
  return false;
}

// One kind of call to fail: counted where its filters take the call.
struct Counter {
  int at = 0;
  std::string name;      // folded; the calls for DOS files whose path holds it
  std::string hostName;  // folded; the calls on host files whose name holds it
  std::atomic<int> seen{0};

  void Set(int count, const std::string& dosName, const std::string& host) {
    at = count;
    name = Folded(dosName);
    hostName = Folded(host);
    seen.store(0);
  }
  bool Takes(int fd, Side side, bool transferOnly) const {
    if (name.empty() && hostName.empty()) return true;
    if (!name.empty() && TagHolds(name, side, transferOnly)) return true;
    return !hostName.empty() && fd >= 0 && HostFileHolds(fd, hostName);
  }
  // Counts the call when the filters take it; true for the one that fails.
  bool Strikes(int fd, Side side, bool transferOnly) {
    if (at == 0 || !Takes(fd, side, transferOnly)) return false;
    return seen.fetch_add(1) + 1 == at;
  }
};

struct Plan {
  Counter open, close, read, write, rename, unlink, mkdir, fsync;
  int openError = kDosAccessDenied;
  int renameError = kDosAccessDenied;
  int unlinkError = kDosAccessDenied;
  int mkdirError = kDosAccessDenied;
  int fsyncError = kDosWriteFault;
  bool shortWrite = false;
  bool killWrite = false;
  // After a short write the rest, asked for again at once, finds the disk
  // full, so the caller sees a short write as a full disk gives it.
  std::atomic<int> fullFd{-1};
  // A copy inside the host whose read failed says it cannot copy there, so
  // that its caller reads instead; that read of the file gets the fault.
  std::atomic<int> failingFd{-1};
};

Plan g_plan;
HostCalls g_inner;  // what the faults pass on to
int g_installed = 0;

// A failed call: errno for the kind of drive, and the plan's DOS error
// for the DOS call the tag serves.
int Failed(int error, int dosError) {
  if (CallTag* tag = CurrentTag()) tag->dosError = dosError;
  errno = error;
  return -1;
}

bool ReadFails(int fd) {
  int failing = fd;
  if (g_plan.failingFd.compare_exchange_strong(failing, -1)) return true;
  return g_plan.read.Strikes(fd, Side::kSource, true);
}

// How a write goes: false when it fails; a short one gets a smaller count.
bool WriteGoes(int fd, std::size_t* count) {
  int full = fd;
  if (g_plan.fullFd.compare_exchange_strong(full, -1)) {
    errno = ENOSPC;
    return false;
  }
  if (!g_plan.write.Strikes(fd, Side::kTarget, true)) return true;
  // As a kill from outside: no handler runs, no buffer is flushed.
  if (g_plan.killWrite) ::kill(::getpid(), SIGKILL);
  if (!g_plan.shortWrite) {
    errno = EIO;
    return false;
  }
  // Short: half of it, and always at least one byte less than asked.
  *count /= 2;
  g_plan.fullFd.store(fd);
  return true;
}

// A short write of one byte writes none: the disk is full at once.
ssize_t WroteNothing(int fd) {
  int full = fd;
  g_plan.fullFd.compare_exchange_strong(full, -1);
  errno = ENOSPC;
  return -1;
}

// A failed read leaves no DOS error in the tag: the kinds say a read
// fault, after the bytes that came before it.
ssize_t FaultRead(int fd, void* buffer, std::size_t count) {
  if (ReadFails(fd)) {
    errno = EIO;
    return -1;
  }
  return g_inner.read(fd, buffer, count);
}

ssize_t FaultPread(int fd, void* buffer, std::size_t count, off_t offset) {
  if (ReadFails(fd)) {
    errno = EIO;
    return -1;
  }
  return g_inner.pread(fd, buffer, count, offset);
}

ssize_t FaultWrite(int fd, const void* buffer, std::size_t count) {
  if (!WriteGoes(fd, &count)) return -1;
  return count == 0 ? WroteNothing(fd) : g_inner.write(fd, buffer, count);
}

ssize_t FaultPwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
  if (!WriteGoes(fd, &count)) return -1;
  return count == 0 ? WroteNothing(fd) : g_inner.pwrite(fd, buffer, count, offset);
}

// A copy inside the host is a read of its source and a write to its target.
ssize_t FaultCopyFileRange(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count, unsigned flags) {
  if (g_plan.read.at != 0 && ReadFails(in)) {
    g_plan.failingFd.store(in);
    errno = EXDEV;
    return -1;
  }
  if (g_plan.write.at != 0 && !WriteGoes(out, &count)) return -1;
  return count == 0 ? WroteNothing(out) : g_inner.copy_file_range(in, inOffset, out, outOffset, count, flags);
}

bool OpenFails() { return g_plan.open.Strikes(-1, Side::kSource, false); }

int FaultOpenFile(int dirFd, const char* name, int flags, mode_t mode) {
  if (OpenFails()) return Failed(EACCES, g_plan.openError);
  return g_inner.openFile(dirFd, name, flags, mode);
}

int FaultOpenFileBeneath(int dirFd, const char* name, const void* how, std::size_t howSize) {
  if (OpenFails()) return Failed(EACCES, g_plan.openError);
  return g_inner.openFileBeneath(dirFd, name, how, howSize);
}

int FaultOpenInImage() {
  if (OpenFails()) return Failed(EACCES, g_plan.openError);
  return g_inner.openInImage();
}

// The file is closed either way, as after a failed close on DOS.
int FailedClose(int rc) {
  const bool strikes = g_plan.close.Strikes(-1, Side::kSource, false);
  return strikes && rc == 0 ? Failed(EBADF, kDosInvalidHandle) : rc;
}

int FaultCloseFile(int fd) { return FailedClose(g_inner.closeFile(fd)); }
int FaultCloseInImage() { return FailedClose(g_inner.closeInImage()); }

int FaultRenameat(int fromDir, const char* from, int toDir, const char* to) {
  if (g_plan.rename.Strikes(-1, Side::kEither, false)) return Failed(EIO, g_plan.renameError);
  return g_inner.renameat(fromDir, from, toDir, to);
}

int FaultRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (g_plan.rename.Strikes(-1, Side::kEither, false)) return Failed(EIO, g_plan.renameError);
  return g_inner.renameat2(fromDir, from, toDir, to, flags);
}

int FaultUnlinkat(int dirFd, const char* name, int flags) {
  if ((flags & AT_REMOVEDIR) == 0 && g_plan.unlink.Strikes(-1, Side::kSource, false)) {
    return Failed(EIO, g_plan.unlinkError);
  }
  return g_inner.unlinkat(dirFd, name, flags);
}

int FaultMkdirat(int dirFd, const char* name, mode_t mode) {
  if (g_plan.mkdir.Strikes(-1, Side::kSource, false)) return Failed(EIO, g_plan.mkdirError);
  return g_inner.mkdirat(dirFd, name, mode);
}

int FaultFsync(int fd) {
  if (g_plan.fsync.Strikes(fd, Side::kSource, false)) return Failed(EIO, g_plan.fsyncError);
  return g_inner.fsync(fd);
}

}  // namespace

FaultScope::FaultScope(const FaultPlan& plan) : found_(Calls()) {
  // Set over another plan's faults, this one replaces them: the faults
  // pass on to what was under those.
  if (g_installed++ == 0) g_inner = found_;
  g_plan.open.Set(plan.failOpen, plan.openNameFilter, std::string());
  g_plan.close.Set(plan.failClose, std::string(), std::string());
  g_plan.read.Set(plan.failRead, plan.readNameFilter, plan.readHostFilter);
  g_plan.write.Set(plan.failWrite, plan.writeNameFilter, plan.writeHostFilter);
  g_plan.rename.Set(plan.rename.count, plan.rename.name, std::string());
  g_plan.unlink.Set(plan.unlink.count, plan.unlink.name, std::string());
  g_plan.mkdir.Set(plan.mkdir.count, plan.mkdir.name, std::string());
  g_plan.fsync.Set(plan.fsync.count, plan.fsync.name, plan.fsync.hostName);
  g_plan.openError = plan.openError;
  g_plan.renameError = plan.renameError;
  g_plan.unlinkError = plan.unlinkError;
  g_plan.mkdirError = plan.mkdirError;
  g_plan.fsyncError = plan.fsyncError;
  g_plan.shortWrite = plan.shortWrite;
  g_plan.killWrite = plan.killWrite;
  g_plan.fullFd.store(-1);
  g_plan.failingFd.store(-1);

  // Only the entries of the kinds the plan fails are set; the rest stay
  // the calls they were.
  HostCalls calls = g_inner;
  if (plan.failOpen != 0) {
    calls.openFile = FaultOpenFile;
    calls.openFileBeneath = FaultOpenFileBeneath;
    calls.openInImage = FaultOpenInImage;
  }
  if (plan.failClose != 0) {
    calls.closeFile = FaultCloseFile;
    calls.closeInImage = FaultCloseInImage;
  }
  if (plan.failRead != 0) {
    calls.read = FaultRead;
    calls.pread = FaultPread;
  }
  if (plan.failWrite != 0) {
    calls.write = FaultWrite;
    calls.pwrite = FaultPwrite;
  }
  if (plan.failRead != 0 || plan.failWrite != 0) calls.copy_file_range = FaultCopyFileRange;
  if (plan.rename.count != 0) {
    calls.renameat = FaultRenameat;
    calls.renameat2 = FaultRenameat2;
  }
  if (plan.unlink.count != 0) calls.unlinkat = FaultUnlinkat;
  if (plan.mkdir.count != 0) calls.mkdirat = FaultMkdirat;
  if (plan.fsync.count != 0) calls.fsync = FaultFsync;
  Calls() = calls;
}

FaultScope::~FaultScope() {
  Calls() = found_;
  --g_installed;
}

}  // namespace host::dos
