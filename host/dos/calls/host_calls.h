// Every call the DOS layer makes of the host for its drives, as one table:
// the host-directory drives, the batch copy and its worker threads, the
// image drives and the FAT and ISO engines under them. The table is
// process-wide, as the calls are; by default it holds the C library's
// calls. The fault plan (host/dos/faults/faults.h) sets some of its
// entries, and nothing else, so a run with a plan makes the same calls, on
// the same threads, as a run without one.
//
// A DOS file's own descriptor is opened and closed through entries of its
// own (openFile, openFileBeneath, closeFile), and an image drive, whose
// files are bytes of the image, passes its opens and closes of a DOS file
// through entries that make no host call at all (openInImage,
// closeInImage): so "the Nth open of a DOS file" means the same on every
// kind of drive. Which DOS file a call serves is told by the call tag of
// the thread that makes it (call_tag.h).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace host::dos {

struct HostCalls {
  // Opening. openat2 takes its `how` record (linux/openat2.h) and may fail
  // with ENOSYS on kernels without it. A path alone is opened with AT_FDCWD.
  int (*openat)(int dirFd, const char* name, int flags, mode_t mode);
  int (*openat2)(int dirFd, const char* name, const void* how, std::size_t howSize);
  // The same where the descriptor is a DOS file's own: the file a DOS open
  // or create is about, a batch copy's source or temporary.
  int (*openFile)(int dirFd, const char* name, int flags, mode_t mode);
  int (*openFileBeneath)(int dirFd, const char* name, const void* how, std::size_t howSize);
  // A DOS file opened (or created) and closed on an image: no host call;
  // 0, or -1 with errno set.
  int (*openInImage)();
  int (*closeInImage)();
  int (*close)(int fd);
  int (*closeFile)(int fd);  // a descriptor openFile gave

  // Bytes.
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
  ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, std::size_t count, off_t offset);
  ssize_t (*copy_file_range)(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count,
                             unsigned flags);
  int (*fsync)(int fd);
  int (*ftruncate)(int fd, off_t length);

  // Status. A path alone is looked at with AT_FDCWD.
  int (*fstat)(int fd, struct stat* out);
  int (*fstatat)(int dirFd, const char* name, struct stat* out, int flags);
  int (*statvfs)(const char* path, struct statvfs* out);

  // Names.
  int (*renameat)(int fromDir, const char* from, int toDir, const char* to);
  int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  int (*unlinkat)(int dirFd, const char* name, int flags);  // AT_REMOVEDIR: a directory
  int (*mkdirat)(int dirFd, const char* name, mode_t mode);
  char* (*realpath)(const char* path, char* resolved);  // null `resolved`: malloc'd

  // Directory reads.
  DIR* (*fdopendir)(int fd);
  struct dirent* (*readdir)(DIR* stream);
  int (*closedir)(DIR* stream);

  // Modes, times, the stored DOS attributes (extended attributes), locks.
  int (*fchmod)(int fd, mode_t mode);
  int (*chmod)(const char* path, mode_t mode);
  int (*futimens)(int fd, const struct timespec times[2]);
  int (*fcntl)(int fd, int command, int argument);
  int (*flock)(int fd, int operation);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  ssize_t (*lgetxattr)(const char* path, const char* name, void* value, std::size_t size);
  int (*setxattr)(const char* path, const char* name, const void* value, std::size_t size, int flags);
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
  int (*removexattr)(const char* path, const char* name);
  int (*fremovexattr)(int fd, const char* name);

  // The batch copy's worker threads.
  int (*pthread_create)(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument);
  int (*pthread_join)(pthread_t thread, void** result);
};

// The table every call goes through.
HostCalls& Calls();
// The C library's calls, for a table put back as it was.
const HostCalls& LibraryCalls();

}  // namespace host::dos
