// DOS services that fail on purpose, for tests of the failure paths.
#include <memory>
#include <string>

#include "host/dos/dos_names.h"
#include "host/dos/fault_calls.h"
#include "host/dos/faults.h"
#include "host/dos/forwarding_dos.h"

namespace host::dos {
namespace {

class FaultyDos final : public ForwardingDos {
 public:
  FaultyDos(Dos& inner, const FaultPlan& plan)
      : ForwardingDos(inner),
        plan_(plan),
        openFilter_(FoldName(plan.openNameFilter)),
        calls_(plan) {}

  int Open(const char* path, int access, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner().Open(path, access, handle);
  }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner().Create(path, attrib, handle);
  }
  int Close(int handle) override {
    int rc = inner().Close(handle);
    // The handle is gone either way, as after a failed close on DOS.
    if (++closes_ == plan_.failClose && rc == kDosOk) return kDosInvalidHandle;
    return rc;
  }

 private:
  static bool Holds(const char* path, const std::string& filter) {
    return filter.empty() || (path != nullptr && FoldName(path).find(filter) != std::string::npos);
  }
  bool OpenFails(const char* path) { return Holds(path, openFilter_) && ++opens_ == plan_.failOpen; }

  FaultPlan plan_;
  std::string openFilter_;
  // Reads and writes fail in the host's own calls, below every kind of drive.
  CallFaults calls_;
  int opens_ = 0;
  int closes_ = 0;
};

}  // namespace

std::unique_ptr<Dos> CreateFaultyDos(Dos& inner, const FaultPlan& plan) {
  return std::make_unique<FaultyDos>(inner, plan);
}

}  // namespace host::dos
