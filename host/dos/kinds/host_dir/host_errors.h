// DOS errors for the host's failures.
#pragma once

#include <cerrno>

#include "host/dos/dos.h"

namespace host::dos {

// Host failures of calls that create or change names.
inline int NameError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EROFS:
      return kDosWriteProtect;
    case ENOSPC:
    case EDQUOT:
      return kDosDiskFull;
    default:
      return kDosAccessDenied;
  }
}

}  // namespace host::dos
