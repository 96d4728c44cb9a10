// A base for DOS services that stand in front of others (fault injection,
// console capture): every call goes to the inner service unless a subclass
// overrides it. The byte copy and the batch copy keep their per-file
// defaults, so that what a subclass changes in the per-file calls reaches
// them too.
#pragma once

#include "host/dos/dos.h"

namespace host::dos {

// Passes calls on with arguments, results and error codes untouched, and keeps no state but the
// reference to the inner service, so current drive, open handles and searches all live there.
// Wrappers can be stacked, since the inner service is itself only a Dos. An override sees just the
// calls made through this object: what the inner service calls on itself goes past it.
class ForwardingDos : public Dos {
 public:
  // The inner service is borrowed, not owned, so it must outlive this object.
  explicit ForwardingDos(Dos& inner) : inner_(inner) {}

  int CurrentDrive() const override { return inner_.CurrentDrive(); }
  int SetCurrentDrive(int drive) override { return inner_.SetCurrentDrive(drive); }
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override {
    return inner_.GetCurrentDirectory(drive, out, size);
  }
  int ChangeDirectory(const char* path) override { return inner_.ChangeDirectory(path); }
  int GetDriveInfo(int drive, DriveInfo* out) const override { return inner_.GetDriveInfo(drive, out); }
  bool DriveInUse(int drive) const override { return inner_.DriveInUse(drive); }
  bool ReadsInParallel(int drive) const override { return inner_.ReadsInParallel(drive); }

  // The handle is the inner service's own number, so it works equally through this object or
  // straight on the inner service.
  int Open(const char* path, int access, int* handle) override { return inner_.Open(path, access, handle); }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    return inner_.Create(path, attrib, handle);
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    return inner_.Read(handle, buffer, count, done);
  }
  // An override that imitates a full disk can return kDosOk with a smaller count in done:
  // WriteFileWhole turns 60 of 100 bytes into kDosDiskFull.
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    return inner_.Write(handle, buffer, count, done);
  }
  int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) override {
    return inner_.Seek(handle, offset, origin, position);
  }
  int Close(int handle) override { return inner_.Close(handle); }
  int FileLength(int handle, std::int32_t* length) override { return inner_.FileLength(handle, length); }
  int GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) override {
    return inner_.GetFileTime(handle, time, date);
  }
  int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) override {
    return inner_.SetFileTime(handle, time, date);
  }

  int Delete(const char* path) override { return inner_.Delete(path); }
  int Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
  int Replace(const char* from, const char* to) override { return inner_.Replace(from, to); }
  // WriteFileWhole commits before it closes and replaces, so an error returned from here keeps the
  // new text from taking the old file's place.
  int Commit(int handle) override { return inner_.Commit(handle); }
  // Mark, creation and deletion must reach the same service; an override that fails Delete without
  // passing it on leaves the mark set there.
  int RemoveOnStop(const char* path, bool remove) override { return inner_.RemoveOnStop(path, remove); }
  int MakeDirectory(const char* path) override { return inner_.MakeDirectory(path); }
  int RemoveDirectory(const char* path) override { return inner_.RemoveDirectory(path); }
  int GetAttributes(const char* path, std::uint8_t* attrib) override { return inner_.GetAttributes(path, attrib); }
  int SetAttributes(const char* path, std::uint8_t attrib) override { return inner_.SetAttributes(path, attrib); }
  int GetDirectoryIdentity(const char* path, DirectoryIdentity* out) const override {
    return inner_.GetDirectoryIdentity(path, out);
  }
  int FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) override {
    return inner_.FindFirst(pattern, attrib, data);
  }
  int FindNext(FindData* data) override { return inner_.FindNext(data); }
  int GetDiskSet(int drive, DiskSetState* out) const override { return inner_.GetDiskSet(drive, out); }
  int GetDiskMember(int drive, int member, DiskMember* out) const override {
    return inner_.GetDiskMember(drive, member, out);
  }
  int FindOnDiskMember(int drive, int member, const char* name) const override {
    return inner_.FindOnDiskMember(drive, member, name);
  }
  // Members pass through unconverted; the copy engine counts them from 1, so after member 3 of 3
  // it asks for 3 % 3 + 1 = 1.
  int ChangeDisk(int drive, int member) override { return inner_.ChangeDisk(drive, member); }
  const char* GetEnvironment(const char* name) const override { return inner_.GetEnvironment(name); }
  void ConsoleWrite(const char* text, std::size_t length) override { inner_.ConsoleWrite(text, length); }
  bool ConsoleReadLine(char* out, std::size_t size) override { return inner_.ConsoleReadLine(out, size); }

 protected:
  // Lets an override finish its work on the inner service; calling its own method again would
  // recurse.
  Dos& inner() { return inner_; }

 private:
  // As a reference it can't be pointed at another service later, and const methods still reach a
  // non-const Dos through it.
  Dos& inner_;
};

}  // namespace host::dos
