// The table of host calls, filled with the C library's.
#include "host/dos/calls/host_calls.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host::dos {
namespace {

// Wrappers where the library's call is variadic, a macro, or has no
// wrapper at all.
int LibraryOpenat(int dirFd, const char* name, int flags, mode_t mode) { return ::openat(dirFd, name, flags, mode); }

int LibraryOpenat2(int dirFd, const char* name, const void* how, std::size_t howSize) {
  // syscall returns a long, but a descriptor or -1 fits an int; it sets errno itself, so failures
  // look like openat's.
  return static_cast<int>(::syscall(SYS_openat2, dirFd, name, how, howSize));
}

// Success for both image entries; a function put in its place can make an image's open or close
// fail.
int Nothing() { return 0; }

ssize_t LibraryCopyFileRange(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count,
                             unsigned flags) {
  return ::copy_file_range(in, inOffset, out, outOffset, count, flags);
}

int LibraryStatvfs(const char* path, struct statvfs* out) { return ::statvfs(path, out); }

// The third argument is fixed as an int, so commands that take a pointer, such as F_SETLK, cannot
// go through this entry.
int LibraryFcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }

int LibraryIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

// Designated initializers must keep the order of the struct's fields, and a field left out would
// be a null pointer that crashes when called. openat and openFile hold the same function in
// separate slots, so replacing one leaves the other alone.
const HostCalls kLibrary = {
    .openat = LibraryOpenat,
    .openat2 = LibraryOpenat2,
    .openFile = LibraryOpenat,
    .openFileBeneath = LibraryOpenat2,
    .openInImage = Nothing,
    .closeInImage = Nothing,
    .close = ::close,
    .closeFile = ::close,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .copy_file_range = LibraryCopyFileRange,
    .fsync = ::fsync,
    .ftruncate = ::ftruncate,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .statvfs = LibraryStatvfs,
    .renameat = ::renameat,
    .renameat2 = ::renameat2,
    .unlinkat = ::unlinkat,
    .mkdirat = ::mkdirat,
    .realpath = ::realpath,
    .fdopendir = ::fdopendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .fchmod = ::fchmod,
    .chmod = ::chmod,
    .futimens = ::futimens,
    .fcntl = LibraryFcntl,
    .flock = ::flock,
    .ioctl = LibraryIoctl,
    .lgetxattr = ::lgetxattr,
    .setxattr = ::setxattr,
    .fsetxattr = ::fsetxattr,
    .removexattr = ::removexattr,
    .fremovexattr = ::fremovexattr,
    .pthread_create = ::pthread_create,
    .pthread_join = ::pthread_join,
};
// A copy, so changing entries here leaves kLibrary intact. No lock guards it: set entries before
// other threads call through the table.
HostCalls g_calls = kLibrary;

}  // namespace

HostCalls& Calls() { return g_calls; }
// `Calls() = LibraryCalls()` restores every entry at once; a replacement can also forward through
// this table without calling itself.
const HostCalls& LibraryCalls() { return kLibrary; }

}  // namespace host::dos
