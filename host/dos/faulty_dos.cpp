// DOS services that fail on purpose, for tests of the failure paths.
#include <memory>
#include <string>

#include "host/dos/dos_names.h"
#include "host/dos/faults.h"

namespace host::dos {
namespace {

class FaultyDos final : public Dos {
 public:
  FaultyDos(Dos& inner, const FaultPlan& plan)
      : inner_(inner), plan_(plan), filter_(FoldName(plan.openNameFilter)) {}

  int CurrentDrive() const override { return inner_.CurrentDrive(); }
  int SetCurrentDrive(int drive) override { return inner_.SetCurrentDrive(drive); }
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override {
    return inner_.GetCurrentDirectory(drive, out, size);
  }
  int ChangeDirectory(const char* path) override { return inner_.ChangeDirectory(path); }
  int GetDriveInfo(int drive, DriveInfo* out) const override { return inner_.GetDriveInfo(drive, out); }

  int Open(const char* path, int access, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner_.Open(path, access, handle);
  }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    if (OpenFails(path)) return plan_.openError;
    return inner_.Create(path, attrib, handle);
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    if (++reads_ == plan_.failRead) {
      if (done) *done = 0;
      return kDosReadFault;
    }
    return inner_.Read(handle, buffer, count, done);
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
    return inner_.Write(handle, buffer, count, done);
  }
  int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) override {
    return inner_.Seek(handle, offset, origin, position);
  }
  int Close(int handle) override {
    int rc = inner_.Close(handle);
    // The handle is gone either way, as after a failed close on DOS.
    if (++closes_ == plan_.failClose && rc == kDosOk) return kDosInvalidHandle;
    return rc;
  }
  int FileLength(int handle, std::int32_t* length) override { return inner_.FileLength(handle, length); }
  int GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) override {
    return inner_.GetFileTime(handle, time, date);
  }
  int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) override {
    return inner_.SetFileTime(handle, time, date);
  }

  int Delete(const char* path) override { return inner_.Delete(path); }
  int Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
  int MakeDirectory(const char* path) override { return inner_.MakeDirectory(path); }
  int RemoveDirectory(const char* path) override { return inner_.RemoveDirectory(path); }
  int GetAttributes(const char* path, std::uint8_t* attrib) override { return inner_.GetAttributes(path, attrib); }
  int SetAttributes(const char* path, std::uint8_t attrib) override { return inner_.SetAttributes(path, attrib); }
  int FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) override {
    return inner_.FindFirst(pattern, attrib, data);
  }
  int FindNext(FindData* data) override { return inner_.FindNext(data); }
  const char* GetEnvironment(const char* name) const override { return inner_.GetEnvironment(name); }
  void ConsoleWrite(const char* text, std::size_t length) override { inner_.ConsoleWrite(text, length); }
  bool ConsoleReadLine(char* out, std::size_t size) override { return inner_.ConsoleReadLine(out, size); }

 private:
  bool OpenFails(const char* path) {
    if (!filter_.empty() && (path == nullptr || FoldName(path).find(filter_) == std::string::npos)) return false;
    return ++opens_ == plan_.failOpen;
  }

  Dos& inner_;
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
