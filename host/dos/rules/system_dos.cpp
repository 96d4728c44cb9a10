// The installed DOS services and the run-time library's errno mapping.
#include <cstdio>
#include <cstdlib>

#include "host/dos/dos.h"

namespace host::dos {
namespace {
Dos* installed = nullptr;
}  // namespace

Dos& System() {
  if (installed == nullptr) {
    std::fputs("zkmedia: no DOS services installed (a program must hold a ProgramHost, a test a ScopedDos)\n",
               stderr);
    std::abort();
  }
  return *installed;
}

ScopedDos::ScopedDos(Dos& dos) : previous_(installed) { installed = &dos; }
ScopedDos::~ScopedDos() { installed = previous_; }

int DosErrorToErrno(int dosError) {
  switch (dosError) {
    case kDosOk:
      return 0;
    case kDosFileNotFound:
    case kDosPathNotFound:
    case kDosInvalidDrive:
    case kDosNoMoreFiles:
      return kErrnoNoEntry;
    case kDosTooManyOpenFiles:
      return kErrnoTooMany;
    case kDosAccessDenied:
    case kDosCurrentDirectory:
      return kErrnoAccess;
    case kDosInvalidHandle:
      return kErrnoBadHandle;
    case kDosInsufficientMemory:
      return kErrnoNoMemory;
    case kDosNotSameDevice:
      return kErrnoCrossDevice;
    case kDosDiskFull:
      return kErrnoNoSpace;
    case kDosFileExists:
      return kErrnoExists;
    case kDosFileTooLarge:
      return kErrnoFileTooLarge;
    default:
      // The device and sharing errors (write protect, not ready, faults)
      // are all "access denied" to the run-time library.
      if (dosError >= kDosWriteProtect && dosError <= 36) return kErrnoAccess;
      return kErrnoInvalid;
  }
}

}  // namespace host::dos
