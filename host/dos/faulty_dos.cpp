// DOS services that fail on purpose, for tests of the failure paths.
#include <signal.h>
#include <unistd.h>

#include <map>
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
      : ForwardingDos(inner),
        plan_(plan),
        openFilter_(FoldName(plan.openNameFilter)),
        readFilter_(FoldName(plan.readNameFilter)),
        writeFilter_(FoldName(plan.writeNameFilter)) {}

  int Open(const char* path, int access, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return Opened(path, handle, inner().Open(path, access, handle));
  }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return Opened(path, handle, inner().Create(path, attrib, handle));
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    if (Counts(handle, readFilter_) && ++reads_ == plan_.failRead) {
      if (done) *done = 0;
      return kDosReadFault;
    }
    return inner().Read(handle, buffer, count, done);
  }
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    if (Counts(handle, writeFilter_) && ++writes_ == plan_.failWrite) {
      // As a kill from outside: no handler runs, no buffer is flushed.
      if (plan_.killWrite) ::kill(::getpid(), SIGKILL);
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
    paths_.erase(handle);
    // The handle is gone either way, as after a failed close on DOS.
    if (++closes_ == plan_.failClose && rc == kDosOk) return kDosInvalidHandle;
    return rc;
  }

 private:
  static bool Holds(const char* path, const std::string& filter) {
    return filter.empty() || (path != nullptr && FoldName(path).find(filter) != std::string::npos);
  }
  bool OpenFails(const char* path) { return Holds(path, openFilter_) && ++opens_ == plan_.failOpen; }

  // Keeps the folded path of each handle this decorator handed out, for
  // the read and write filters; a handle opened behind its back (or of a
  // number since closed) matches no filter.
  int Opened(const char* path, const int* handle, int rc) {
    if (rc == kDosOk && handle != nullptr && (!readFilter_.empty() || !writeFilter_.empty())) {
      paths_[*handle] = path ? FoldName(path) : std::string();
    }
    return rc;
  }
  bool Counts(int handle, const std::string& filter) const {
    if (filter.empty()) return true;
    auto it = paths_.find(handle);
    return it != paths_.end() && it->second.find(filter) != std::string::npos;
  }

  FaultPlan plan_;
  std::string openFilter_;
  std::string readFilter_;
  std::string writeFilter_;
  std::map<int, std::string> paths_;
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
