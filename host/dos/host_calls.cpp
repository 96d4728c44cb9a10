// The table of host calls, filled with the C library's.
#include "host/dos/host_calls.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace host::dos {
namespace {

// Builds two tables of host calls: a constant one, and a changeable copy that Calls() hands out by
// reference, so that entries set through it take effect for later callers.
int LibraryOpenat(int dirFd, const char* name, int flags, mode_t mode) { return ::openat(dirFd, name, flags, mode); }

// Goes by system call number, with no library wrapper needed.
int LibraryOpenat2(int dirFd, const char* name, const void* how, std::size_t howSize) {
  return static_cast<int>(::syscall(SYS_openat2, dirFd, name, how, howSize));
}

ssize_t LibraryCopyFileRange(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count,
                             unsigned flags) {
  return ::copy_file_range(in, inOffset, out, outOffset, count, flags);
}

const HostCalls kLibrary = {LibraryOpenat, LibraryOpenat2, ::close, ::read, ::write, ::pread, ::pwrite,
                            LibraryCopyFileRange};
// Stays below kLibrary, since objects in one file are initialized in order of definition.
HostCalls g_calls = kLibrary;

}  // namespace

HostCalls& Calls() { return g_calls; }
const HostCalls& LibraryCalls() { return kLibrary; }

}  // namespace host::dos
