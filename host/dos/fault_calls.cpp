// Failing reads and writes through the table of host calls. The table
// holds plain function pointers, so the plan they follow is the one
// process-wide state below; counts are atomic, as the batch copy's
// workers read and write at once.
#include "host/dos/fault_calls.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "host/dos/dos_names.h"

namespace host::dos {
namespace {

struct Plan {
  int failRead = 0;
  int failWrite = 0;
  bool shortWrite = false;
  bool killWrite = false;
  std::string readFilter;  // folded; empty: every file
  std::string writeFilter;
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  // After a short write the rest, asked for again at once, finds the disk
  // full, so the caller sees a short write as a full disk gives it.
  std::atomic<int> fullFd{-1};
  // A copy inside the host whose read failed says it cannot copy there, so
  // that its caller reads instead; that read of the file gets the fault.
  std::atomic<int> failingFd{-1};
};

Plan g_plan;
HostCalls g_inner;  // what the faults pass on to

// The file's name as the host has it now, the last component of what the
// descriptor stands for; names are looked at only when a filter asks.
bool Names(int fd, const std::string& filter) {
  if (filter.empty()) return true;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  std::string path(target);
  std::size_t slash = path.find_last_of('/');
  return FoldName(slash == std::string::npos ? path : path.substr(slash + 1)).find(filter) != std::string::npos;
}

bool ReadFails(int fd) {
  int failing = fd;
  if (g_plan.failingFd.compare_exchange_strong(failing, -1)) return true;
  if (g_plan.failRead == 0 || !Names(fd, g_plan.readFilter)) return false;
  return g_plan.reads.fetch_add(1) + 1 == g_plan.failRead;
}

// How a write goes: false when it fails; a short one gets a smaller count.
bool WriteGoes(int fd, std::size_t* count) {
  int full = fd;
  if (g_plan.fullFd.compare_exchange_strong(full, -1)) {
    errno = ENOSPC;
    return false;
  }
  if (g_plan.failWrite == 0 || !Names(fd, g_plan.writeFilter)) return true;
  if (g_plan.writes.fetch_add(1) + 1 != g_plan.failWrite) return true;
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
  if (ReadFails(in)) {
    g_plan.failingFd.store(in);
    errno = EXDEV;
    return -1;
  }
  if (!WriteGoes(out, &count)) return -1;
  return count == 0 ? WroteNothing(out) : g_inner.copy_file_range(in, inOffset, out, outOffset, count, flags);
}

}  // namespace

CallFaults::CallFaults(const FaultPlan& plan) : before_(Calls()) {
  // A plan without reads or writes to fail leaves the table alone, so the
  // pass-through decorators of the tests cost nothing.
  if (plan.failRead == 0 && plan.failWrite == 0) return;
  // Set over another plan's faults, this one replaces them: the faults
  // pass on to what was under those.
  if (before_.pwrite != FaultPwrite) g_inner = before_;
  g_plan.failRead = plan.failRead;
  g_plan.failWrite = plan.failWrite;
  g_plan.shortWrite = plan.shortWrite;
  g_plan.killWrite = plan.killWrite;
  g_plan.readFilter = FoldName(plan.readNameFilter);
  g_plan.writeFilter = FoldName(plan.writeNameFilter);
  g_plan.reads.store(0);
  g_plan.writes.store(0);
  g_plan.fullFd.store(-1);
  g_plan.failingFd.store(-1);
  HostCalls& calls = Calls();
  calls.read = FaultRead;
  calls.pread = FaultPread;
  calls.write = FaultWrite;
  calls.pwrite = FaultPwrite;
  calls.copy_file_range = FaultCopyFileRange;
}

CallFaults::~CallFaults() { Calls() = before_; }

}  // namespace host::dos
