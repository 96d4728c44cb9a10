// The Linux calls the host-directory drives (and the image files under the
// FAT drives) make, as one table. The table is process-wide, as the calls
// are; the fault plan (faults.h) sets some of its entries, so a fault it
// injects strikes the code users run, on every thread, the batch copy's
// workers included. Everything else leaves the table as it is: the calls
// of the C library.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace host::dos {

struct HostCalls {
  // openat, and openat2 with its `how` record (linux/openat2.h), which may
  // fail with ENOSYS on kernels without it.
  int (*openat)(int dirFd, const char* name, int flags, mode_t mode);
  int (*openat2)(int dirFd, const char* name, const void* how, std::size_t howSize);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
  ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, std::size_t count, off_t offset);
  ssize_t (*copy_file_range)(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count,
                             unsigned flags);
};

// The table every call goes through.
HostCalls& Calls();
// The C library's calls, for a table put back as it was.
const HostCalls& LibraryCalls();

}  // namespace host::dos
