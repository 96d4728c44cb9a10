// One record of operations per kind of drive (a host directory, a FAT
// image), under the DOS rules. The rules own handles, path parsing and
// names, the path limits, current drives and directories, directory
// search, the environment and the console; a kind only stores and finds.
//
// Paths reach a kind parsed: the DOS names of the directories from the
// root, normalized (upper case, valid 8.3), and the final name (empty for
// the root). Every status is a DosError. A kind never sees a drive letter
// and never applies the path limits or the free-space cap: the rules do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/drive/find_snapshots.h"

namespace host::dos {

class DriveKind;

struct DrivePath {
  std::vector<std::string> directory;
  std::string name;  // empty: the directory itself (the root when that is empty)
  bool IsRoot() const { return name.empty() && directory.empty(); }
};

// Where a DOS path of a batch copy lies: the kind of its drive and the path
// parsed, its final name never empty.
struct BatchPlace {
  DriveKind* kind = nullptr;
  DrivePath path;
};
// Gives a DosError for a path that names no file of a mapped drive.
using BatchPlaceOf = std::function<int(const char* path, BatchPlace* out)>;

// An open file. Positions belong to the rules: every transfer names its
// offset. A file must not outlive its drive.
class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // Up to `count` bytes; fewer at the end, none past it.
  virtual int ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
  // The file grows as needed; a gap before `offset` reads as zeros. A full
  // disk is a short write (*done < count), not an error.
  virtual int WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
  virtual int Size(std::uint64_t* out) = 0;
  virtual int Truncate(std::uint64_t size) = 0;
  virtual int GetTime(std::uint16_t* time, std::uint16_t* date) = 0;
  virtual int SetTime(std::uint16_t time, std::uint16_t date) = 0;
  virtual int Commit() = 0;
  // Closing reports what the close found (a late write fault); the file is
  // closed either way. The destructor closes too, reporting nothing.
  virtual int Close() = 0;
  // Copies up to `count` bytes to `to` inside the host, each file at its
  // offset; kDosInvalidFunction when the two cannot (the caller reads and
  // writes instead). `done` is 0 only at the end of this file.
  virtual int CopyTo(DriveFile& to, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint32_t count,
                     std::uint32_t* done) {
    (void)to;
    (void)fromOffset;
    (void)toOffset;
    (void)count;
    if (done) *done = 0;
    return kDosInvalidFunction;
  }
  // The other way round, for the rules to try when `from.CopyTo(*this)`
  // cannot: this file takes up to `count` bytes of `from` inside the host,
  // as a write would (a full disk is kDosDiskFull once nothing fits).
  virtual int CopyFrom(DriveFile& from, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint32_t count,
                       std::uint32_t* done) {
    (void)from;
    (void)fromOffset;
    (void)toOffset;
    (void)count;
    if (done) *done = 0;
    return kDosInvalidFunction;
  }
  // The host file descriptor this file's bytes are, read at their offsets,
  // when they are one (-1 otherwise): another kind's CopyFrom reads it.
  virtual int HostDescriptor() const { return -1; }
};

class DriveKind {
 public:
  virtual ~DriveKind() = default;

  // kDosNotReady when the drive's medium is not there.
  virtual int Info(DriveInfo* out) = 0;
  // True for a medium held by another program, which answers every call
  // with kDosNotReady (Dos::DriveInUse).
  virtual bool InUse() const { return false; }
  // Whether its open files may be read on several threads at once, each
  // by one thread at a time, while other calls go on (Dos::ReadsInParallel).
  virtual bool ReadsInParallel() const { return false; }
  // The volume label ("" when there is none).
  virtual int Label(std::string* out) = 0;
  // The directory `path` names, as the drive spells it; kDosPathNotFound
  // when it is missing or not a directory, kDosNotReady without a medium.
  virtual int FindDirectory(const std::vector<std::string>& path, std::vector<std::string>* spelled) = 0;
  virtual int GetDirectoryIdentity(const std::vector<std::string>& path, DirectoryIdentity* out) = 0;
  // The place inside the drive of the host's current directory, for the
  // starting directory; false when the drive has none there.
  virtual bool HostCurrentPlace(std::vector<std::string>* path) {
    (void)path;
    return false;
  }

  // Files. Open never creates and refuses a file of 4 GiB or more with
  // kDosFileTooLarge; Create creates or empties a writable file.
  virtual int Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) = 0;
  virtual int Create(const DrivePath& path, std::uint8_t attrib, std::unique_ptr<DriveFile>* out) = 0;
  virtual int Delete(const DrivePath& path) = 0;
  // Refuses an existing target; `to` may be in another directory.
  virtual int Rename(const DrivePath& from, const DrivePath& to) = 0;
  // As Dos::Replace.
  virtual int Replace(const DrivePath& from, const DrivePath& to) = 0;
  virtual int MakeDirectory(const DrivePath& path) = 0;
  // The rules have refused the current directory already.
  virtual int RemoveDirectory(const DrivePath& path) = 0;
  virtual int GetAttributes(const DrivePath& path, std::uint8_t* out) = 0;
  virtual int SetAttributes(const DrivePath& path, std::uint8_t attrib) = 0;
  // The entries of a directory whose names `wanted` takes, in the order a
  // directory search gives them, "." and ".." included below the root and
  // the volume label (kAttrVolume) at the root when the drive has one.
  virtual int List(const std::vector<std::string>& directory, const std::function<bool(const std::string&)>& wanted,
                   std::vector<FoundEntry>* out) = 0;
  // As Dos::RemoveOnStop; a kind whose files cannot be removed from a
  // signal handler does nothing.
  virtual int MarkOnStop(const DrivePath& path, bool remove) {
    (void)path;
    (void)remove;
    return kDosOk;
  }
  // Everything written so far onto the medium.
  virtual int Flush() { return kDosOk; }

  // Copies a whole batch, as Dos::CopyFiles, when this kind can do it with
  // every drive the batch touches (`drives`, this one among them); false
  // when it cannot, with nothing done, and the rules copy file by file.
  // `threads`: the workers it may start; unset, as many as the machine gives.
  virtual bool CopyBatch(const CopyJob* jobs, std::size_t count, CopyWatch& watch,
                         const std::vector<DriveKind*>& drives, const BatchPlaceOf& placeOf,
                         std::optional<unsigned> threads, CopyOutcome* out) {
    (void)jobs;
    (void)count;
    (void)watch;
    (void)drives;
    (void)placeOf;
    (void)threads;
    (void)out;
    return false;
  }
  // The medium was put into its drive or taken out of it: nothing the kind
  // keeps of what it held (a directory's listings and aliases) is to be
  // trusted any more.
  virtual void MediumChanged() {}
};

}  // namespace host::dos
