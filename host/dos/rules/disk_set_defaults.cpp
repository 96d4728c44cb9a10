// The disk-set calls of a DOS service that has no sets: every mapped drive
// holds its one disk, which cannot be changed.
#include "host/dos/dos.h"

namespace host::dos {

int Dos::GetDiskSet(int drive, DiskSetState* out) const {
  char cwd[80];
  const int rc = GetCurrentDirectory(drive, cwd, sizeof cwd);
  if (rc == kDosInvalidDrive) return rc;
  if (out) *out = DiskSetState{1, 1, true};
  return kDosOk;
}

int Dos::GetDiskMember(int, int, DiskMember*) const { return kDosInvalidFunction; }

int Dos::FindOnDiskMember(int, int, const char*) const { return kDosInvalidFunction; }

int Dos::ChangeDisk(int, int) { return kDosInvalidFunction; }

}  // namespace host::dos
