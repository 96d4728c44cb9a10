// The DOS services the programs expect, as one narrow interface.
//
// The system's code (lib/, diskette/, setup/) reaches drives, files,
// directory search, the environment and the console only through here.
// One implementation maps DOS onto a Linux directory tree (the virtual PC);
// tests may install their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::dos {

// DOS error numbers, as INT 21h reports them.
enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInsufficientMemory = 8,
  kDosInvalidDrive = 15,
  kDosCurrentDirectory = 16,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosWriteProtect = 19,
  kDosNotReady = 21,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosDiskFull = 39,  // not a real INT 21h code; used by the host for ENOSPC
  // Not a real INT 21h code either: a file of 4 GiB or more, whose length
  // and positions the 32-bit interface cannot name, is refused by Open.
  kDosFileTooLarge = 223,
  kDosFileExists = 80,
};

// C run-time errno values the run-time library reports (open, create, close).
enum RtErrno : int {
  kErrnoNoEntry = 2,     // ENOENT
  kErrnoBadHandle = 9,   // EBADF
  kErrnoNoMemory = 12,   // ENOMEM
  kErrnoAccess = 13,     // EACCES
  kErrnoExists = 17,     // EEXIST
  kErrnoCrossDevice = 18,  // EXDEV
  kErrnoInvalid = 22,    // EINVAL
  kErrnoTooMany = 24,    // EMFILE
  kErrnoFileTooLarge = 27,  // EFBIG
  kErrnoNoSpace = 28,    // ENOSPC
};

// The run-time library's errno for a failed DOS call (2 and 3 give 2,
// 4 gives 24, 5 gives 13, ...).
int DosErrorToErrno(int dosError);

// DOS file attribute bits.
enum Attribute : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Seek origins (DOS function 42h).
enum SeekOrigin : int { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// Access of an open (DOS function 3Dh, low bits of the mode).
enum OpenAccess : int { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };

#pragma pack(push, 1)
// The find-first / find-next data block (the DTA), 43 bytes. The first 21
// bytes are the host's own search state: it finds its snapshot of the
// directory again from them.
struct FindData {
  std::uint8_t reserved[21];
  std::uint8_t attrib;
  std::uint16_t time;  // DOS packed time
  std::uint16_t date;  // DOS packed date
  std::uint32_t size;
  char name[13];       // NUL-terminated 8.3 name
};
#pragma pack(pop)
static_assert(sizeof(FindData) == 43, "the DTA layout is fixed");

// DOS function 1Ch / 36h: what a ready drive reports.
struct DriveInfo {
  std::uint32_t bytesPerCluster;  // the allocation unit
  std::uint64_t freeBytes;        // after the ZKMEDIA_DRIVE_<L>_FREE cap
  std::uint64_t totalBytes;
};

// One file of a batch copy (Dos::CopyFiles): DOS paths of the file to copy
// and of the name it gets, in a directory that must exist.
struct CopyJob {
  const char* source = nullptr;
  const char* destination = nullptr;
};

// Where a batch copy stopped, when it stopped short of the last job.
enum class CopyStage : int {
  kNone = 0,   // every job done, or cancelled by the watcher
  kSource,     // the source could not be opened (its disk may be missing)
  kDirectory,  // the destination's directory is not there
  kTemporary,  // no temporary file could be made beside the destination
  kRead,       // reading the source failed
  kWrite,      // writing or finishing the copy failed (kDosDiskFull: full)
  kPlace,      // the finished copy could not take its name
};

struct CopyOutcome {
  std::size_t done = 0;    // jobs finished, counted from the first
  bool cancelled = false;  // the watcher stopped the batch
  int error = kDosOk;      // why job `done` failed, a DosError
  CopyStage stage = CopyStage::kNone;
  // The temporary of job `done` when it could not be removed, and why:
  // kDosGeneralFailure when its disk found damage and takes no more
  // writes, else the failure of the removal itself. Empty and kDosOk
  // otherwise.
  std::string leftBehind;
  int leftError = kDosOk;
};

// Who follows a batch copy; either answer false stops it. The jobs are
// told of in their order, each after every job before it is in place; the
// data of later jobs may already be moving, but a stop leaves nothing of
// them. Both calls come from the thread that started the batch.
class CopyWatch {
 public:
  virtual ~CopyWatch() = default;
  // Job `job`'s turn: every job before it is in place.
  virtual bool Starting(std::size_t job) = 0;
  // After each piece of job `job` was copied, as the data moves: the pieces
  // of a job after the one in hand may come before its Starting. Stopping
  // drops the job in hand and every one after it.
  virtual bool Copied(std::size_t job, std::uint32_t bytes) = 0;
};

// The size of the pieces a batch copy moves between two calls of its watcher.
inline constexpr std::uint32_t kCopyPieceBytes = 1u << 20;

// Which host directory a DOS path names. Two paths name one directory
// (through two drive letters mapped to one host directory, say) exactly
// when their identities are equal; directories on different devices are
// on different file systems.
struct DirectoryIdentity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// A drive's set of disks (Dos::GetDiskSet).
struct DiskSetState {
  int members = 0;   // 1 for a drive without a set
  int inDrive = 0;   // the member in the drive, from 1
  // False when every change must be asked of the user
  // (ZKMEDIA_DISK_PROMPTS=always), as on a PC without a changer.
  bool hostChooses = true;
};

// What a member of a set is known by (Dos::GetDiskMember).
struct DiskMember {
  char name[256];   // base name of the host file or directory, NUL-terminated, cut to fit
  char label[12];   // volume label, "" when there is none
};

// Drives are numbered 0 = A: to 25 = Z:. Paths are DOS paths: an optional
// drive letter and colon, then components separated by '\' or '/'. A path
// without a drive uses the current drive; a relative path starts at that
// drive's current directory. Every call returns 0 or a DosError.
class Dos {
 public:
  virtual ~Dos() = default;

  // Drives and current directories.
  virtual int CurrentDrive() const = 0;
  virtual int SetCurrentDrive(int drive) = 0;
  // The current directory of a drive without drive and leading backslash
  // ("" for the root, "WORK\SUB" below it); fails with kDosInvalidDrive for
  // an unmapped drive and kDosGeneralFailure when it does not fit in size.
  virtual int GetCurrentDirectory(int drive, char* out, std::size_t size) const = 0;
  virtual int ChangeDirectory(const char* path) = 0;
  // Allocation information; kDosInvalidDrive / kDosNotReady when the drive
  // is not mapped or its host directory does not exist.
  virtual int GetDriveInfo(int drive, DriveInfo* out) const = 0;
  // Whether the medium of a mapped drive is there but held by another
  // program (its image locked by a running setup or checker): such a drive
  // answers kDosNotReady to every call, as DOS has no better number for a
  // whole drive, and this tells a program why, so it can say so. False
  // for a drive that is free, missing or unmapped.
  virtual bool DriveInUse(int drive) const {
    (void)drive;
    return false;
  }
  // Whether the files of a mapped drive may be read from several threads at
  // once, each open file by one thread at a time, while the thread that
  // opened them goes on with other calls (opening and closing other files
  // included). False unless the service says so: then every call is made
  // by one thread.
  virtual bool ReadsInParallel(int drive) const {
    (void)drive;
    return false;
  }

  // File handles. Open never creates; Create creates or empties a file.
  // Open refuses a file of 4 GiB or more with kDosFileTooLarge.
  virtual int Open(const char* path, int access, int* handle) = 0;
  virtual int Create(const char* path, std::uint8_t attrib, int* handle) = 0;
  virtual int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
  // A full disk is not an error: Write succeeds with *done < count (a short
  // write), as DOS reports it. A count of 0 writes nothing.
  virtual int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
  virtual int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) = 0;
  virtual int Close(int handle) = 0;
  // Length of an open file (the run-time library's filelength). Lengths
  // from 2 GiB to 4 GiB - 1 come as their 32-bit pattern, so negative, as
  // DOS reports them in DX:AX: a caller that takes them reads it unsigned.
  virtual int FileLength(int handle, std::int32_t* length) = 0;
  // DOS packed date and time of an open file (function 57h).
  virtual int GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) = 0;
  virtual int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) = 0;
  // Copies up to `count` bytes from one open file to another, each at its
  // position, inside the host where it can: a fast path for bulk copies.
  // `done` gets the bytes copied (0 at the end of the source). A service
  // that does not offer it gives kDosInvalidFunction and the caller reads
  // and writes instead.
  virtual int CopyBytes(int from, int to, std::uint32_t count, std::uint32_t* done) {
    (void)from;
    (void)to;
    (void)count;
    if (done) *done = 0;
    return kDosInvalidFunction;
  }

  // Copies files in order, each written under a temporary name beside its
  // destination and renamed to it when complete, with the source's date;
  // an older file of that name (read-only or not, never a directory) is
  // replaced in one step. A job that fails or is stopped leaves the older
  // file untouched and no temporary behind (unless its removal fails: see
  // leftBehind), and ends the batch. This one goes through the
  // calls above; a host may do the same in fewer steps.
  virtual CopyOutcome CopyFiles(const CopyJob* jobs, std::size_t count, CopyWatch& watch);

  // Names.
  virtual int Delete(const char* path) = 0;
  // A rename refuses an existing target, as DOS does.
  virtual int Rename(const char* from, const char* to) = 0;
  // Puts the file `from` in the place of `to` in one step, so that `to` is
  // at every moment either the old file or the new one: the way a file is
  // rewritten whole without a window in which it is lost. The new file
  // takes the replaced one's mode and stored attributes. `to` need not
  // exist; when it does it must be a writable file (kDosAccessDenied for a
  // read-only file, a directory or any other entry), on the same drive
  // (kDosNotSameDevice). A service without it gives kDosInvalidFunction.
  virtual int Replace(const char* from, const char* to) {
    (void)from;
    (void)to;
    return kDosInvalidFunction;
  }
  // Forces what was written to an open file onto the disk (DOS function
  // 68h). Services without a disk of their own have nothing to do.
  virtual int Commit(int handle) {
    (void)handle;
    return kDosOk;
  }
  // Marks the file at `path` (remove = true) to be removed should a
  // terminating signal stop the program, or drops the mark (false): for a
  // temporary or a half-made file that must not outlive a stopped run.
  // A name may be marked before its file is created. Deleting, renaming or
  // replacing the marked name drops its mark. Not an
  // error: a file already unmarked, or marks all in use (the file then
  // stays if the program is stopped). Services that cannot be stopped
  // that way need do nothing.
  virtual int RemoveOnStop(const char* path, bool remove) {
    (void)path;
    (void)remove;
    return kDosOk;
  }
  virtual int MakeDirectory(const char* path) = 0;
  virtual int RemoveDirectory(const char* path) = 0;
  virtual int GetAttributes(const char* path, std::uint8_t* attrib) = 0;
  virtual int SetAttributes(const char* path, std::uint8_t attrib) = 0;
  // The identity of the directory a path names (a drive's root too);
  // kDosPathNotFound when it names none. A service that cannot tell gives
  // kDosInvalidFunction, and callers then go by the paths alone.
  virtual int GetDirectoryIdentity(const char* path, DirectoryIdentity* out) const {
    (void)path;
    (void)out;
    return kDosInvalidFunction;
  }

  // Disk sets. A drive may hold a set of media, its members numbered from
  // 1 in set order (ZKMEDIA_DRIVE_A, ZKMEDIA_DRIVE_A_2, ...), one of them
  // in the drive at a time: what a diskette drive with a stack of disks
  // beside it is. A drive without a set is a set of one. These calls are
  // for whoever changes the disks (the Setup Toolkit stand-in); nothing
  // else in DOS changes because a drive has a set.
  //
  // GetDiskSet: the number of members and the one in the drive;
  // kDosInvalidDrive for an unmapped drive. A service without sets gives
  // every mapped drive a set of one and refuses the three calls below
  // with kDosInvalidFunction.
  virtual int GetDiskSet(int drive, DiskSetState* out) const;
  // What member `member` (1 to the count) is known by: the base name of
  // its host file or directory and its volume label ("" for a directory,
  // or an image without one). Works whether or not the member is in the
  // drive. kDosInvalidFunction for a member number out of range,
  // kDosNotReady when the member cannot be read.
  virtual int GetDiskMember(int drive, int member, DiskMember* out) const;
  // kDosOk when the root of member `member` holds a file (not a directory)
  // of the 8.3 name `name`, kDosFileNotFound when it does not; in or out
  // of the drive.
  virtual int FindOnDiskMember(int drive, int member, const char* name) const;
  // Takes the disk out of the drive and puts member `member` in. Refused
  // with kDosAccessDenied while a file on the drive is open. Everything the
  // host kept about the drive goes (kept listings and aliases, unfinished
  // searches of the drive: their find next gives kDosNoMoreFiles), the
  // drive's current directory becomes its root, and what was written to
  // the disk taken out is flushed onto it first; a failed flush is
  // reported (kDosWriteFault) and the change still made. Putting in the
  // member that is in the drive changes it as well (a disk taken out and
  // put back).
  virtual int ChangeDisk(int drive, int member);

  // Directory search (functions 4Eh / 4Fh). The pattern is a path whose
  // last component may hold '*' and '?'. Ordinary files always match;
  // hidden, system and directory entries only when their bit is asked for.
  virtual int FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) = 0;
  virtual int FindNext(FindData* data) = 0;

  // The DOS environment (never the host's). Null when the name is not set.
  virtual const char* GetEnvironment(const char* name) const = 0;

  // Console: standard output, each write reaching the terminal at once;
  // one line from standard input without its line end (false at the end
  // of input). A line longer than size - 1 is cut there and the rest of
  // the line is dropped.
  virtual void ConsoleWrite(const char* text, std::size_t length) = 0;
  virtual bool ConsoleReadLine(char* out, std::size_t size) = 0;
};

// The services the running program uses. Programs install the virtual PC
// at start (virtual_pc.h); tests install their own with ScopedDos.
Dos& System();

class ScopedDos {
 public:
  explicit ScopedDos(Dos& dos);
  ~ScopedDos();
  ScopedDos(const ScopedDos&) = delete;
  ScopedDos& operator=(const ScopedDos&) = delete;

 private:
  Dos* previous_;
};

}  // namespace host::dos
