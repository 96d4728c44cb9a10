// The DOS rules over the drives of the virtual PC: handles and their
// positions, paths and names, the path limits, current drives and
// directories, directory search, the environment and the console. What a
// drive stores, and how, is its kind's (drive_kind.h); the rules never ask
// which kind a drive is. Every call on a file tags the host calls made for
// it with the file's DOS path as the program gave it (call_tag.h), and a
// fault's DOS error left in the tag is what the call returns.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/rules/dos_rules.h"

#include "host/dos/calls/call_tag.h"
#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/drive_kind.h"
#include "host/dos/rules/drive_set.h"
#include "host/dos/drive/find_snapshots.h"
#include "host/dos/drive/path_limits.h"

namespace host::dos {
namespace {

constexpr int kFirstHandle = 5;  // 0-4 are DOS's standard devices
constexpr int kHandleCount = 250;
constexpr std::size_t kMaxPathText = 260;
constexpr std::size_t kMaxCurrentDirectory = 63;  // DOS keeps 64 bytes with the NUL

// Lengths and positions are 32-bit: no write takes a file past 4 GiB - 1,
// the last byte a DOS program can name. Past it a write is short, as on a
// full disk, so the file stays one the program can open again.
std::uint32_t WithinReach(std::uint64_t position, std::uint32_t count) {
  const std::uint64_t room = position >= UINT32_MAX ? 0 : UINT32_MAX - position;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, room));
}

// What a directory walk's failure says to the program: damage found on the
// way (a read fault, a general failure) and a drive without its medium say
// so; anything else is a path that is not there.
int WalkError(int rc) {
  return rc == kDosNotReady || rc == kDosReadFault || rc == kDosGeneralFailure ? rc : kDosPathNotFound;
}

struct ParsedPath {
  int drive = 0;
  DrivePath path;
};

class DosRules final : public Dos {
 public:
  DosRules(const RulesSettings& config, std::array<DriveSet, 26> sets);
  ~DosRules() override;

  int CurrentDrive() const override { return current_; }
  int SetCurrentDrive(int drive) override;
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override;
  int ChangeDirectory(const char* path) override;
  int GetDriveInfo(int drive, DriveInfo* out) const override;
  bool DriveInUse(int drive) const override { return Mapped(drive) && KindOf(drive).InUse(); }
  // A handle's slot is its own and a read touches nothing else of the rules.
  bool ReadsInParallel(int drive) const override { return Mapped(drive) && KindOf(drive).ReadsInParallel(); }

  int Open(const char* path, int access, int* handle) override;
  int Create(const char* path, std::uint8_t attrib, int* handle) override;
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override;
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override;
  int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) override;
  int Close(int handle) override;
  int FileLength(int handle, std::int32_t* length) override;
  int GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) override;
  int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) override;
  int CopyBytes(int from, int to, std::uint32_t count, std::uint32_t* done) override;
  CopyOutcome CopyFiles(const CopyJob* jobs, std::size_t count, CopyWatch& watch) override;

  int Delete(const char* path) override;
  int Rename(const char* from, const char* to) override;
  int Replace(const char* from, const char* to) override;
  int Commit(int handle) override;
  int RemoveOnStop(const char* path, bool remove) override;
  int MakeDirectory(const char* path) override;
  int RemoveDirectory(const char* path) override;
  int GetAttributes(const char* path, std::uint8_t* attrib) override;
  int SetAttributes(const char* path, std::uint8_t attrib) override;
  int GetDirectoryIdentity(const char* path, DirectoryIdentity* out) const override;

  int FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) override;
  int FindNext(FindData* data) override;

  const char* GetEnvironment(const char* name) const override;

  int GetDiskSet(int drive, DiskSetState* out) const override;
  int GetDiskMember(int drive, int member, DiskMember* out) const override;
  int FindOnDiskMember(int drive, int member, const char* name) const override;
  int ChangeDisk(int drive, int member) override;

  void ConsoleWrite(const char* text, std::size_t length) override;
  bool ConsoleReadLine(char* out, std::size_t size) override;

 private:
  struct Drive {
    DriveSet set;  // empty: unmapped
    std::optional<std::uint64_t> freeCap;
    std::vector<std::string> cwd;
  };
  struct Handle {
    std::unique_ptr<DriveFile> file;
    std::string path;  // as the program opened it, for the tags of its calls
    int drive = -1;
    int access = kOpenRead;
    std::uint64_t position = 0;
  };

  bool Mapped(int drive) const { return drive >= 0 && drive < 26 && !drives_[drive].set.empty(); }
  DriveKind& KindOf(int drive) const { return drives_[drive].set.InDrive(); }
  int DriveOfPath(const char* path) const {
    const int drive = path == nullptr ? -1 : DosDriveOf(path);
    return drive >= 0 ? drive : current_;
  }
  // Splits a DOS path into drive, directory names and final name. With
  // keepLastRaw the final piece is returned folded but otherwise as typed
  // (a search pattern).
  int ParsePath(const char* path, bool keepLastRaw, ParsedPath* out) const;
  int ParseMove(const char* from, const char* to, ParsedPath* source, ParsedPath* target) const;
  Handle* Slot(int handle);
  int AddHandle(Handle opened, int* handle);

  std::array<Drive, 26> drives_;
  int current_ = 2;
  std::map<std::string, std::string> environment_;
  std::optional<unsigned> copyThreads_;
  std::array<Handle, kHandleCount> handles_;
  FindSnapshots finds_;
  bool diskPromptsAlways_;
};

DosRules::DosRules(const RulesSettings& config, std::array<DriveSet, 26> sets)
    : current_(config.defaultDrive),
      environment_(config.environment),
      copyThreads_(config.copyThreads),
      diskPromptsAlways_(config.diskPromptsAlways) {
  for (int d = 0; d < 26; ++d) {
    drives_[d].set = std::move(sets[d]);
    drives_[d].freeCap = config.freeCaps[d];
  }
  if (!Mapped(current_)) {
    for (int d = 0; d < 26; ++d) {
      if (Mapped(d)) {
        current_ = d;
        break;
      }
    }
  }
  if (!config.cwd.empty()) {
    ChangeDirectory(config.cwd.c_str());
    return;
  }
  // Default: where the host's current directory lies inside the drive.
  if (!Mapped(current_)) return;
  std::vector<std::string> place;
  if (KindOf(current_).HostCurrentPlace(&place) && JoinDosNames(place).size() <= kMaxCurrentDirectory) {
    drives_[current_].cwd = place;
  }
}

DosRules::~DosRules() {
  // Files close before their drives go, and the drives flush what was written.
  for (Handle& open : handles_) open.file.reset();
  for (Drive& drive : drives_) drive.set.Flush();
}

int DosRules::ParsePath(const char* path, bool keepLastRaw, ParsedPath* out) const {
  if (path == nullptr || path[0] == '\0') return kDosPathNotFound;
  std::size_t length = std::strlen(path);
  if (length > kMaxPathText) return kDosPathNotFound;
  std::string_view rest(path, length);
  // DOS names are ASCII: a byte above it (a 1252 letter such as 0xE9)
  // names no path on any drive, whatever the host would make of it.
  for (char c : rest)
    if (static_cast<unsigned char>(c) > 0x7F) return kDosPathNotFound;
  int drive = current_;
  if (rest.size() >= 2 && rest[1] == ':' && DosDriveLetter(rest[0]) >= 0) {
    drive = DosDriveLetter(rest[0]);
    rest.remove_prefix(2);
  }
  if (!Mapped(drive)) return kDosPathNotFound;

  std::vector<std::string> names;
  if (rest.empty() || !IsDosSeparator(rest[0])) names = drives_[drive].cwd;
  std::string raw;
  if (keepLastRaw) {
    std::size_t cut = rest.find_last_of("\\/");
    raw = FoldName(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut + 1);
  }
  while (!rest.empty()) {
    std::size_t sep = 0;
    while (sep < rest.size() && !IsDosSeparator(rest[sep])) ++sep;
    std::string_view part = rest.substr(0, sep);
    rest = sep == rest.size() ? std::string_view() : rest.substr(sep + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();  // ".." at the root stays there
      continue;
    }
    std::optional<std::string> name = NormalizeComponent(part);
    if (!name) return rest.empty() && !keepLastRaw ? kDosFileNotFound : kDosPathNotFound;
    names.push_back(std::move(*name));
  }
  out->drive = drive;
  if (keepLastRaw) {
    out->path.name = std::move(raw);
  } else if (!names.empty()) {
    out->path.name = std::move(names.back());
    names.pop_back();
  } else {
    out->path.name.clear();
  }
  out->path.directory = std::move(names);
  return kDosOk;
}

DosRules::Handle* DosRules::Slot(int handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
  Handle* slot = &handles_[handle - kFirstHandle];
  return slot->file ? slot : nullptr;
}

int DosRules::AddHandle(Handle opened, int* handle) {
  for (int i = 0; i < kHandleCount; ++i) {
    if (!handles_[i].file) {
      handles_[i] = std::move(opened);
      *handle = kFirstHandle + i;
      return kDosOk;
    }
  }
  return kDosTooManyOpenFiles;
}

int DosRules::SetCurrentDrive(int drive) {
  if (!Mapped(drive)) return kDosInvalidDrive;
  current_ = drive;
  return kDosOk;
}

int DosRules::GetCurrentDirectory(int drive, char* out, std::size_t size) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  std::string text = JoinDosNames(drives_[drive].cwd);
  if (out == nullptr || text.size() + 1 > size) return kDosGeneralFailure;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return kDosOk;
}

int DosRules::ChangeDirectory(const char* path) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return kDosPathNotFound;
  std::vector<std::string> full = std::move(parsed.path.directory);
  if (!parsed.path.name.empty()) full.push_back(parsed.path.name);
  std::vector<std::string> spelled;
  rc = KindOf(parsed.drive).FindDirectory(full, &spelled);
  if (rc != kDosOk) return WalkError(rc);
  if (JoinDosNames(spelled).size() > kMaxCurrentDirectory) return kDosPathNotFound;
  drives_[parsed.drive].cwd = std::move(spelled);
  return kDosOk;
}

int DosRules::GetDriveInfo(int drive, DriveInfo* out) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  DriveInfo info{};
  int rc = KindOf(drive).Info(&info);
  if (rc != kDosOk) return rc;
  if (drives_[drive].freeCap) info.freeBytes = std::min(info.freeBytes, *drives_[drive].freeCap);
  if (out) *out = info;
  return kDosOk;
}

int DosRules::Open(const char* path, int access, int* handle) {
  int mode = access & 7;
  if (handle == nullptr || mode > kOpenReadWrite) return kDosInvalidFunction;
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  Handle opened;
  TagCalls tag(path);
  rc = tag.Result(KindOf(parsed.drive).Open(parsed.path, mode, &opened.file));
  if (rc != kDosOk) return rc;
  opened.path = path;
  opened.drive = parsed.drive;
  opened.access = mode;
  return AddHandle(std::move(opened), handle);
}

int DosRules::Create(const char* path, std::uint8_t attrib, int* handle) {
  if (handle == nullptr) return kDosInvalidFunction;
  if (attrib & (kAttrDirectory | kAttrVolume)) return kDosAccessDenied;
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (parsed.path.IsRoot()) return kDosAccessDenied;
  if (FullPathLength(parsed.path.directory, parsed.path.name) > kMaxFilePath) return kDosPathNotFound;
  Handle opened;
  TagCalls tag(path);
  rc = tag.Result(KindOf(parsed.drive).Create(parsed.path, attrib, &opened.file));
  if (rc != kDosOk) return rc;
  opened.path = path;
  opened.drive = parsed.drive;
  opened.access = kOpenReadWrite;
  return AddHandle(std::move(opened), handle);
}

int DosRules::Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  if (buffer == nullptr && count != 0) return kDosInvalidFunction;
  if (open->access == kOpenWrite) return kDosAccessDenied;
  std::uint32_t got = 0;
  if (count > 0) {
    TagCalls tag(open->path.c_str(), nullptr, true);
    int rc = open->file->ReadAt(open->position, buffer, count, &got);
    if (rc != kDosOk) return rc;
  }
  open->position += got;
  if (done) *done = got;
  return kDosOk;
}

// A full disk is not an error but a short write, as DOS reports it: the
// call succeeds with fewer bytes done than asked.
int DosRules::Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  if (buffer == nullptr && count != 0) return kDosInvalidFunction;
  if (open->access == kOpenRead) return kDosAccessDenied;
  count = WithinReach(open->position, count);
  std::uint32_t put = 0;
  if (count > 0) {
    TagCalls tag(open->path.c_str(), nullptr, true);
    int rc = open->file->WriteAt(open->position, buffer, count, &put);
    if (rc != kDosOk) return rc;
  }
  open->position += put;
  if (done) *done = put;
  return kDosOk;
}

int DosRules::CopyBytes(int from, int to, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  Handle* in = Slot(from);
  Handle* out = Slot(to);
  if (in == nullptr || out == nullptr) return kDosInvalidHandle;
  if (in->access == kOpenWrite || out->access == kOpenRead) return kDosAccessDenied;
  // No room left is a full disk: a copy of nothing would read as the end.
  if (count > 0 && WithinReach(out->position, count) == 0) return kDosDiskFull;
  count = WithinReach(out->position, count);
  std::uint32_t moved = 0;
  TagCalls tag(in->path.c_str(), out->path.c_str(), true);
  int rc = in->file->CopyTo(*out->file, in->position, out->position, count, &moved);
  if (rc == kDosInvalidFunction) rc = out->file->CopyFrom(*in->file, in->position, out->position, count, &moved);
  if (rc != kDosOk) return rc;
  in->position += moved;
  out->position += moved;
  if (done) *done = moved;
  return kDosOk;
}

// The batch goes to the kind of the first drive it touches (the current
// drive's when it names none), which copies it whole when it can with
// every drive the batch touches; else it goes through the calls one by one.
CopyOutcome DosRules::CopyFiles(const CopyJob* jobs, std::size_t count, CopyWatch& watch) {
  std::vector<DriveKind*> touched;
  const auto touch = [&](int drive) {
    if (!Mapped(drive)) return;
    DriveKind* kind = &KindOf(drive);
    if (std::find(touched.begin(), touched.end(), kind) == touched.end()) touched.push_back(kind);
  };
  for (std::size_t i = 0; i < count; ++i) {
    for (const char* path : {jobs[i].source, jobs[i].destination}) touch(DriveOfPath(path));
  }
  if (touched.empty()) touch(current_);
  if (!touched.empty()) {
    const BatchPlaceOf placeOf = [this](const char* path, BatchPlace* out) {
      ParsedPath parsed;
      const int rc = ParsePath(path, false, &parsed);
      if (rc != kDosOk) return rc;
      if (parsed.path.name.empty()) return static_cast<int>(kDosAccessDenied);
      out->kind = &KindOf(parsed.drive);
      out->path = std::move(parsed.path);
      return static_cast<int>(kDosOk);
    };
    CopyOutcome outcome;
    if (touched.front()->CopyBatch(jobs, count, watch, touched, placeOf, copyThreads_, &outcome)) return outcome;
  }
  return Dos::CopyFiles(jobs, count, watch);
}

int DosRules::Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  std::int64_t base = 0;
  if (origin == kSeekCur) {
    base = static_cast<std::int64_t>(open->position);
  } else if (origin == kSeekEnd) {
    std::uint64_t size = 0;
    TagCalls tag(open->path.c_str());
    if (open->file->Size(&size) != kDosOk) return kDosInvalidFunction;
    base = static_cast<std::int64_t>(size);
  } else if (origin != kSeekSet) {
    return kDosInvalidFunction;
  }
  std::int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return kDosInvalidFunction;
  open->position = static_cast<std::uint64_t>(target);
  if (position) *position = static_cast<std::int32_t>(target);
  return kDosOk;
}

int DosRules::Close(int handle) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  std::unique_ptr<DriveFile> file = std::move(open->file);
  const std::string path = std::move(open->path);
  *open = Handle();
  TagCalls tag(path.c_str());
  return tag.Result(file->Close());
}

int DosRules::FileLength(int handle, std::int32_t* length) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  std::uint64_t size = 0;
  TagCalls tag(open->path.c_str());
  if (open->file->Size(&size) != kDosOk || size > UINT32_MAX) return kDosGeneralFailure;
  // 2 GiB and more: the 32-bit pattern, as DOS gives it.
  if (length) *length = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
  return kDosOk;
}

int DosRules::GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  std::uint16_t t = 0;
  std::uint16_t d = 0;
  TagCalls tag(open->path.c_str());
  int rc = open->file->GetTime(&t, &d);
  if (rc != kDosOk) return rc;
  if (time) *time = t;
  if (date) *date = d;
  return kDosOk;
}

int DosRules::SetFileTime(int handle, std::uint16_t time, std::uint16_t date) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  TagCalls tag(open->path.c_str());
  return tag.Result(open->file->SetTime(time, date));
}

int DosRules::Commit(int handle) {
  Handle* open = Slot(handle);
  if (open == nullptr) return kDosInvalidHandle;
  TagCalls tag(open->path.c_str());
  return tag.Result(open->file->Commit());
}

int DosRules::Delete(const char* path) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  if (parsed.path.IsRoot()) return kDosAccessDenied;
  TagCalls tag(path);
  return tag.Result(KindOf(parsed.drive).Delete(parsed.path));
}

// The two paths of a rename or replace: a file or directory that is not a
// root, and a place for it on the same drive.
int DosRules::ParseMove(const char* from, const char* to, ParsedPath* source, ParsedPath* target) const {
  int rc = ParsePath(from, false, source);
  if (rc != kDosOk) return rc;
  if (source->path.IsRoot()) return kDosAccessDenied;
  if (ParsePath(to, false, target) != kDosOk) return kDosPathNotFound;
  if (target->drive != source->drive) return kDosNotSameDevice;
  if (target->path.name.empty()) return kDosAccessDenied;
  return kDosOk;
}

int DosRules::Rename(const char* from, const char* to) {
  ParsedPath source, target;
  int rc = ParseMove(from, to, &source, &target);
  if (rc != kDosOk) return rc;
  TagCalls tag(from, to);
  // A directory's path is held to the shorter limit; the kind is asked
  // only when the length lies between the two.
  const std::size_t length = FullPathLength(target.path.directory, target.path.name);
  if (length > kMaxFilePath) return kDosPathNotFound;
  if (length > kMaxDirectoryPath) {
    std::uint8_t attrib = 0;
    rc = KindOf(source.drive).GetAttributes(source.path, &attrib);
    if (rc != kDosOk) return rc;
    if (attrib & kAttrDirectory) return kDosPathNotFound;
  }
  return tag.Result(KindOf(source.drive).Rename(source.path, target.path));
}

int DosRules::Replace(const char* from, const char* to) {
  ParsedPath source, target;
  int rc = ParseMove(from, to, &source, &target);
  if (rc != kDosOk) return rc;
  if (FullPathLength(target.path.directory, target.path.name) > kMaxFilePath) return kDosPathNotFound;
  TagCalls tag(from, to);
  return tag.Result(KindOf(source.drive).Replace(source.path, target.path));
}

int DosRules::RemoveOnStop(const char* path, bool remove) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  if (parsed.path.IsRoot()) return kDosAccessDenied;
  TagCalls tag(path);
  return KindOf(parsed.drive).MarkOnStop(parsed.path, remove);
}

int DosRules::MakeDirectory(const char* path) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (parsed.path.IsRoot()) return kDosAccessDenied;
  if (FullPathLength(parsed.path.directory, parsed.path.name) > kMaxDirectoryPath) {
    // An existing name is refused as such, however long its path.
    std::uint8_t attrib = 0;
    if (KindOf(parsed.drive).GetAttributes(parsed.path, &attrib) == kDosOk) return kDosAccessDenied;
    return kDosPathNotFound;
  }
  TagCalls tag(path);
  return tag.Result(KindOf(parsed.drive).MakeDirectory(parsed.path));
}

int DosRules::RemoveDirectory(const char* path) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (parsed.path.IsRoot()) return kDosCurrentDirectory;
  std::vector<std::string> full = parsed.path.directory;
  full.push_back(parsed.path.name);
  std::vector<std::string> spelled;
  if (KindOf(parsed.drive).FindDirectory(full, &spelled) == kDosOk && drives_[parsed.drive].cwd == spelled) {
    return kDosCurrentDirectory;
  }
  TagCalls tag(path);
  return tag.Result(KindOf(parsed.drive).RemoveDirectory(parsed.path));
}

int DosRules::GetAttributes(const char* path, std::uint8_t* attrib) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  std::uint8_t value = 0;
  TagCalls tag(path);
  rc = KindOf(parsed.drive).GetAttributes(parsed.path, &value);
  if (rc != kDosOk) return rc;
  if (attrib) *attrib = value;
  return kDosOk;
}

int DosRules::SetAttributes(const char* path, std::uint8_t attrib) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  if (parsed.path.IsRoot()) return kDosAccessDenied;
  TagCalls tag(path);
  return tag.Result(KindOf(parsed.drive).SetAttributes(parsed.path, attrib));
}

// The directory is reached as ChangeDirectory reaches it, so the identity
// is that of the directory every other call would use.
int DosRules::GetDirectoryIdentity(const char* path, DirectoryIdentity* out) const {
  if (out == nullptr) return kDosInvalidFunction;
  ParsedPath parsed;
  if (ParsePath(path, false, &parsed) != kDosOk) return kDosPathNotFound;
  std::vector<std::string> full = std::move(parsed.path.directory);
  if (!parsed.path.name.empty()) full.push_back(parsed.path.name);
  return KindOf(parsed.drive).GetDirectoryIdentity(full, out);
}

int DosRules::FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) {
  if (data == nullptr) return kDosInvalidFunction;
  ParsedPath parsed;
  int rc = ParsePath(pattern, true, &parsed);
  if (rc != kDosOk) return kDosPathNotFound;
  DriveKind& kind = KindOf(parsed.drive);
  const std::string& wanted = parsed.path.name;
  std::vector<FoundEntry> found;
  rc = kind.List(parsed.path.directory, [&](const std::string& name) { return MatchesPattern(wanted, name); },
                 &found);
  // A search over a drive without its medium has always found no path;
  // damage found on the way is said as such.
  if (rc != kDosOk) return rc == kDosNotReady ? kDosPathNotFound : WalkError(rc);
  if (wanted.empty()) return kDosFileNotFound;

  // The label alone answers a search for the label; no other search sees it.
  const bool label = attrib == kAttrVolume;
  const std::uint8_t allowed = attrib & (kAttrHidden | kAttrSystem | kAttrDirectory);
  std::vector<FoundEntry> kept;
  for (FoundEntry& entry : found) {
    if (((entry.attrib & kAttrVolume) != 0) != label) continue;
    if (!label && (entry.attrib & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~allowed)) continue;
    kept.push_back(std::move(entry));
  }
  if (kept.empty()) return kDosFileNotFound;
  finds_.Start(std::move(kept), data, parsed.drive);
  return kDosOk;
}

int DosRules::FindNext(FindData* data) {
  if (data == nullptr) return kDosInvalidFunction;
  return finds_.Next(data) ? kDosOk : kDosNoMoreFiles;
}

const char* DosRules::GetEnvironment(const char* name) const {
  if (name == nullptr) return nullptr;
  auto it = environment_.find(FoldName(name));
  return it == environment_.end() ? nullptr : it->second.c_str();
}

int DosRules::GetDiskSet(int drive, DiskSetState* out) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  if (out) *out = DiskSetState{static_cast<int>(drives_[drive].set.size()), static_cast<int>(drives_[drive].set.inDrive()) + 1,
                               !diskPromptsAlways_};
  return kDosOk;
}

int DosRules::GetDiskMember(int drive, int member, DiskMember* out) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  const DriveSet& set = drives_[drive].set;
  if (member < 1 || static_cast<std::size_t>(member) > set.size() || out == nullptr) return kDosInvalidFunction;
  DiskMember described{};
  const std::string& name = set.BaseName(member - 1);
  std::memcpy(described.name, name.data(), std::min(name.size(), sizeof described.name - 1));
  std::string label;
  const int rc = set.Member(member - 1).Label(&label);
  if (rc != kDosOk) return rc;
  std::memcpy(described.label, label.data(), std::min(label.size(), sizeof described.label - 1));
  *out = described;
  return kDosOk;
}

int DosRules::FindOnDiskMember(int drive, int member, const char* name) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  const DriveSet& set = drives_[drive].set;
  if (member < 1 || static_cast<std::size_t>(member) > set.size() || name == nullptr) return kDosInvalidFunction;
  const std::optional<std::string> normal = NormalizeComponent(name);
  if (!normal) return kDosFileNotFound;
  DrivePath path;
  path.name = *normal;
  std::uint8_t attrib = 0;
  const int rc = set.Member(member - 1).GetAttributes(path, &attrib);
  if (rc != kDosOk) return rc == kDosPathNotFound ? kDosFileNotFound : rc;
  return (attrib & (kAttrDirectory | kAttrVolume)) != 0 ? kDosFileNotFound : kDosOk;
}

int DosRules::ChangeDisk(int drive, int member) {
  if (!Mapped(drive)) return kDosInvalidDrive;
  DriveSet& set = drives_[drive].set;
  if (member < 1 || static_cast<std::size_t>(member) > set.size()) return kDosInvalidFunction;
  for (const Handle& open : handles_) {
    if (open.file && open.drive == drive) return kDosAccessDenied;
  }
  finds_.Drop(drive);
  drives_[drive].cwd.clear();
  return set.Change(static_cast<std::size_t>(member - 1));
}

void DosRules::ConsoleWrite(const char* text, std::size_t length) {
  while (text != nullptr && length > 0) {
    ssize_t n = ::write(STDOUT_FILENO, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Reads a byte at a time so that nothing past the line is taken from
// standard input.
bool DosRules::ConsoleReadLine(char* out, std::size_t size) {
  std::size_t stored = 0;
  bool any = false;
  bool pendingCr = false;
  for (;;) {
    char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') {
      pendingCr = false;
      break;
    }
    if (pendingCr && out != nullptr && stored + 1 < size) out[stored++] = '\r';
    pendingCr = c == '\r';
    if (!pendingCr && out != nullptr && stored + 1 < size) out[stored++] = c;
  }
  if (pendingCr && out != nullptr && stored + 1 < size) out[stored++] = '\r';
  if (out != nullptr && size > 0) out[stored] = '\0';
  return any;
}

}  // namespace

std::unique_ptr<Dos> MakeDosRules(const RulesSettings& settings, std::array<DriveSet, 26> sets) {
  return std::make_unique<DosRules>(settings, std::move(sets));
}

}  // namespace host::dos
