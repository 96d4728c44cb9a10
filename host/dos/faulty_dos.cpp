// DOS services that fail on purpose, for tests of the failure paths.
#include <memory>
#include <string>

#include "host/dos/dos_names.h"
#include "host/dos/faults.h"
#include "host/dos/forwarding_dos.h"

namespace host::dos {
namespace {

class FaultyDos final : public ForwardingDos {
 public:
  FaultyDos(Dos& inner, const FaultPlan& plan)
      : ForwardingDos(inner), plan_(plan), filter_(FoldName(plan.openNameFilter)) {}

  int Open(const char* path, int access, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner().Open(path, access, handle);
  }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner().Create(path, attrib, handle);
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    if (++reads_ == plan_.failRead) {
      if (done) *done = 0;
      return kDosReadFault;
    }
    return inner().Read(handle, buffer, count, done);
  }
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    if (++writes_ == plan_.failWrite) {
      if (!plan_.shortWrite) {
        if (done) *done = 0;
        return kDosWriteFault;
      }
      // Short: half of it, and always at least one byte less than asked.
      count = count / 2;
    }
    return inner().Write(handle, buffer, count, done);
  }
  int Close(int handle) override {
    int rc = inner().Close(handle);
    // The handle is gone either way, as after a failed close on DOS.
    if (++closes_ == plan_.failClose && rc == kDosOk) return kDosInvalidHandle;
    return rc;
  }

 private:
  bool OpenFails(const char* path) {
    if (!filter_.empty() && (path == nullptr || FoldName(path).find(filter_) == std::string::npos)) return false;
    return ++opens_ == plan_.failOpen;
  }

  FaultPlan plan_;
  std::string filter_;
  int opens_ = 0;
  int reads_ = 0;
  int writes_ = 0;
  int closes_ = 0;
};

}  // namespace

std::unique_ptr<Dos> CreateFaultyDos(Dos& inner, const FaultPlan& plan) {
  return std::make_unique<FaultyDos>(inner, plan);
}

}  // namespace host::dos
