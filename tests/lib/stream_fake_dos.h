// A DOS of plain memory for the library's stream and path tests: files in a
// map, drives and current directories in arrays, every platform call
// counted, and switches that make a call fail (a full disk, a failing
// close, read or seek).
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/memory.h"
#include "host/dos/pc/virtual_pc.h"
#include "lib/memory.h"
#include "lib/path.h"

namespace zktest {

// Stands in for DOS with maps and arrays that tests fill and inspect directly. Open and Create
// turn a name into a handle, which holds a file's key, access and position; Read, Write and Seek
// look the handle up and work on the bytes in files, so handles on one name share contents. The
// fail switches and freeBytes decide when an error or a short write comes. FakePc installs the
// fake for its own lifetime.
class FakeDos : public host::dos::Dos {
 public:
  // Only these six kinds of call are counted; FileLength, Delete and the drive calls leave total()
  // unchanged.
  struct Counts {
    int open = 0, create = 0, read = 0, write = 0, seek = 0, close = 0;
    int total() const { return open + create + read + write + seek + close; }
  };

  // Files by upper-cased name exactly as the caller wrote it.
  std::map<std::string, std::vector<std::uint8_t>> files;
  Counts counts;
  std::vector<std::string> tried;        // every name given to Open or Create
  std::vector<int> openAccess;           // the access of every Open
  // Unset means no limit. Only growth is charged, so overwriting bytes costs nothing, and neither
  // Create nor Delete gives any back.
  std::optional<std::size_t> freeBytes;  // what writes may still add
  bool failClose = false, failRead = false, failSeek = false, failWrite = false;
  int findError = host::dos::kDosFileNotFound;

  // Drives count from 0 for A:, so 2 is C:; cwd and ready use the same index.
  int currentDrive = 2;
  std::array<std::string, 26> cwd{};
  std::array<bool, 26> ready{};
  std::map<std::string, std::string> environment;

  FakeDos() { ready[2] = ready[3] = ready[4] = true; }

  // Only case is folded: A.TXT and C:\A.TXT are two separate files here, whatever the current
  // directory.
  static std::string Key(const char* path) {
    std::string key(path);
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
  }
  void Put(const std::string& name, const std::string& bytes) {
    files[Key(name.c_str())] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  std::string Get(const std::string& name) const {
    auto found = files.find(Key(name.c_str()));
    if (found == files.end()) return "<missing>";
    return std::string(found->second.begin(), found->second.end());
  }

  int CurrentDrive() const override { return currentDrive; }
  int SetCurrentDrive(int drive) override {
    if (drive < 0 || drive >= 26 || !ready[drive]) return host::dos::kDosInvalidDrive;
    currentDrive = drive;
    return 0;
  }
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override {
    if (drive < 0 || drive >= 26 || !ready[drive]) return host::dos::kDosInvalidDrive;
    // The terminator counts: WORK needs 5 bytes, and a smaller buffer is left untouched.
    if (cwd[drive].size() + 1 > size) return host::dos::kDosGeneralFailure;
    std::memcpy(out, cwd[drive].c_str(), cwd[drive].size() + 1);
    return 0;
  }
  int ChangeDirectory(const char*) override { return host::dos::kDosInvalidFunction; }
  int GetDriveInfo(int drive, host::dos::DriveInfo* out) const override {
    if (drive < 0 || drive >= 26 || !ready[drive]) return host::dos::kDosInvalidDrive;
    *out = host::dos::DriveInfo{512, 1u << 20, 1u << 21};
    return 0;
  }

  int Open(const char* path, int access, int* handle) override {
    ++counts.open;
    // Recorded before the lookup, so names that are not found appear too, in the order tried.
    tried.push_back(path);
    openAccess.push_back(access);
    auto found = files.find(Key(path));
    if (found == files.end()) return host::dos::kDosFileNotFound;
    return NewHandle(found->first, access, handle);
  }
  int Create(const char* path, std::uint8_t, int* handle) override {
    ++counts.create;
    tried.push_back(path);
    // Indexing adds a missing file and clear empties an existing one, so Create needs no separate
    // case for either.
    files[Key(path)].clear();
    return NewHandle(Key(path), host::dos::kOpenReadWrite, handle);
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    ++counts.read;
    OpenFile* file = Find(handle);
    *done = 0;
    if (file == nullptr || failRead || file->access == host::dos::kOpenWrite) return host::dos::kDosAccessDenied;
    auto& bytes = files[file->key];
    // At or past the end nothing is copied and the call still returns 0 with a count of 0, as DOS
    // reports end of file.
    if (file->position < bytes.size()) {
      *done = static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes.size() - file->position));
      std::memcpy(buffer, bytes.data() + file->position, *done);
    }
    file->position += *done;
    return 0;
  }
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    ++counts.write;
    OpenFile* file = Find(handle);
    *done = 0;
    if (file == nullptr || failWrite || file->access == host::dos::kOpenRead) return host::dos::kDosAccessDenied;
    auto& bytes = files[file->key];
    std::size_t allowed = count;
    if (freeBytes) {
      // For a 10-byte file, position 8 and count 6, growth is 4. With 1 byte free, allowed is 6 -
      // (4 - 1) = 3: two bytes overwrite, one extends the file to 11, and freeBytes drops to 0.
      // The call still returns 0, so a caller sees the full disk only by the short count.
      std::size_t growth = file->position + count > bytes.size() ? file->position + count - bytes.size() : 0;
      if (growth > *freeBytes) allowed = count - (growth - *freeBytes);
    }
    if (file->position + allowed > bytes.size()) {
      if (freeBytes) *freeBytes -= file->position + allowed - bytes.size();
      bytes.resize(file->position + allowed);
    }
    std::memcpy(bytes.data() + file->position, buffer, allowed);
    file->position += allowed;
    *done = static_cast<std::uint32_t>(allowed);
    return 0;
  }
  int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) override {
    ++counts.seek;
    OpenFile* file = Find(handle);
    if (file == nullptr || failSeek) return host::dos::kDosInvalidFunction;
    std::int64_t base = origin == host::dos::kSeekSet ? 0
                        : origin == host::dos::kSeekCur ? static_cast<std::int64_t>(file->position)
                                                        : static_cast<std::int64_t>(files[file->key].size());
    std::int64_t target = base + offset;
    // A target before the start is refused and the position kept; one past the end is accepted,
    // and the file grows only on a later write.
    if (target < 0) return host::dos::kDosInvalidFunction;
    file->position = static_cast<std::size_t>(target);
    *position = static_cast<std::int32_t>(target);
    return 0;
  }
  int Close(int handle) override {
    ++counts.close;
    // The handle goes even when failClose makes the call report an error, so OpenHandles still
    // falls and a second Close finds nothing.
    if (handles.erase(handle) == 0) return host::dos::kDosInvalidHandle;
    return failClose ? host::dos::kDosInvalidHandle : 0;
  }
  int FileLength(int handle, std::int32_t* length) override {
    OpenFile* file = Find(handle);
    if (file == nullptr) return host::dos::kDosInvalidHandle;
    *length = static_cast<std::int32_t>(files[file->key].size());
    return 0;
  }
  int GetFileTime(int, std::uint16_t*, std::uint16_t*) override { return host::dos::kDosInvalidFunction; }
  int SetFileTime(int, std::uint16_t, std::uint16_t) override { return host::dos::kDosInvalidFunction; }
  int Delete(const char* path) override {
    return files.erase(Key(path)) != 0 ? 0 : host::dos::kDosFileNotFound;
  }
  int Rename(const char*, const char*) override { return host::dos::kDosInvalidFunction; }
  int MakeDirectory(const char*) override { return host::dos::kDosInvalidFunction; }
  int RemoveDirectory(const char*) override { return host::dos::kDosInvalidFunction; }
  int GetAttributes(const char*, std::uint8_t*) override { return host::dos::kDosInvalidFunction; }
  int SetAttributes(const char*, std::uint8_t) override { return host::dos::kDosInvalidFunction; }

  std::vector<std::string> findPatterns;
  int FindFirst(const char* pattern, std::uint16_t, host::dos::FindData*) override {
    // The pattern is kept for the test to compare. No FindData is filled in, whatever findError
    // says.
    findPatterns.push_back(pattern);
    return findError;
  }
  int FindNext(host::dos::FindData*) override { return host::dos::kDosNoMoreFiles; }

  const char* GetEnvironment(const char* name) const override {
    auto found = environment.find(name);
    // The pointer is into the map's own string and goes stale once a test changes or erases that
    // variable.
    return found == environment.end() ? nullptr : found->second.c_str();
  }
  void ConsoleWrite(const char*, std::size_t) override {}
  bool ConsoleReadLine(char*, std::size_t) override { return false; }

  std::size_t OpenHandles() const { return handles.size(); }

 private:
  struct OpenFile {
    std::string key;
    int access;
    std::size_t position = 0;
  };
  int NewHandle(const std::string& key, int access, int* handle) {
    // Numbers are not reused, so a handle kept after Close fails the lookup rather than reaching a
    // newer file.
    int h = nextHandle++;
    handles[h] = OpenFile{key, access};
    *handle = h;
    return 0;
  }
  OpenFile* Find(int handle) {
    auto found = handles.find(handle);
    return found == handles.end() ? nullptr : &found->second;
  }
  std::map<int, OpenFile> handles;
  int nextHandle = 5;
};

// The fake DOS and a fresh host memory installed, the library's heaps and
// search path forgotten, for one test.
class FakePc {
 public:
  FakePc() : memory_(host::dos::CreateHostMemory()), memoryScope_(*memory_), dosScope_(dos) {
    MemoryResetForTests();
    ReplaceSearchPath(nullptr);
  }
  // The body runs before the members are destroyed, so the search path is dropped while this
  // memory and DOS are still installed.
  ~FakePc() { ReplaceSearchPath(nullptr); }

  FakeDos dos;

 private:
  // Order matters: members are destroyed in reverse, so both scopes end before memory_ and dos,
  // which they were given, go away.
  std::unique_ptr<host::dos::Memory> memory_;
  host::dos::ScopedMemory memoryScope_;
  host::dos::ScopedDos dosScope_;
};

}  // namespace zktest
