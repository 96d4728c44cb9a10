// Changing the member in a drive.
#include "host/dos/rules/drive_set.h"

namespace host::dos {

DriveSet::~DriveSet() = default;

int DriveSet::Change(std::size_t index) {
  DriveKind& out = *members_[in_].kind;
  const int flushed = out.Flush();
  in_ = index;
  // Each member is told, so that nothing either held before the change is
  // trusted after it.
  out.MediumChanged();
  members_[index].kind->MediumChanged();
  return flushed == kDosOk ? kDosOk : kDosWriteFault;
}

void DriveSet::Flush() {
  for (Medium& medium : members_) medium.kind->Flush();
}

}  // namespace host::dos
