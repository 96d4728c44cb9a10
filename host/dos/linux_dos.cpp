// The DOS services over Linux directory trees: one tree per drive letter.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/dos_names.h"
#include "host/dos/dos_paths.h"
#include "host/dos/dos_time.h"
#include "host/dos/host_errors.h"
#include "host/dos/copy_workers.h"
#include "host/dos/host_copy.h"
#include "host/dos/drive_tree.h"
#include "host/dos/find_snapshots.h"
#include "host/dos/listing_cache.h"
#include "host/dos/stop_signals.h"
#include "host/dos/path_limits.h"
#include "host/dos/virtual_pc.h"

namespace host::dos {
namespace {

// Answers DOS file calls by working on Linux directories, one tree per mapped drive letter, and
// returns DOS error codes in place of errno values. A path call runs the text through ParsePath,
// which applies the drive and its current directory, and then mostly through Locate, which opens
// the directory and looks up the final name; the host call follows, relative to that open
// directory. Changes to names are reported to the drive's tree, so that its kept listings stay
// true. Handle calls skip paths and go through Slot into a table of host descriptors. Names marked
// for removal on a stop are tracked beside this and dropped when the name is deleted, renamed or
// replaced.
constexpr int kFirstHandle = 5;  // 0-4 are DOS's standard devices
constexpr int kHandleCount = 250;
constexpr std::size_t kMaxPathText = 260;
constexpr std::size_t kMaxCurrentDirectory = 63;  // DOS keeps 64 bytes with the NUL
constexpr const char* kAttributeXattr = "user.DOSATTRIB";
// Read-only is left out because the host's owner write bit carries it, and the directory bit
// because the kind of entry decides it. Only what the mode cannot express goes into the extended
// attribute.
constexpr std::uint8_t kStoredAttributes = kAttrHidden | kAttrSystem | kAttrArchive;

// Gives 0 for A or a up to 25 for Z or z, the index into drives_; -1 means the character is no
// drive letter.
int DriveOfLetter(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}



// Reads the attribute as hexadecimal text and masks it. "0x23" gives 0x22: hidden and archive
// stay, while the read-only bit 0x01 is dropped, since the mode answers for it. A missing,
// unreadable or differently written value counts as no attributes.
std::uint8_t StoredAttributes(const std::string& hostPath) {
  char value[32];
  // One byte is held back for the NUL that strtoul needs. A value too long for the buffer makes
  // the call fail, which then reads as nothing stored. The l form looks at a link itself and not
  // at its target.
  ssize_t n = ::lgetxattr(hostPath.c_str(), kAttributeXattr, value, sizeof value - 1);
  if (n <= 2) return 0;
  value[n] = '\0';
  if (value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  return static_cast<std::uint8_t>(std::strtoul(value + 2, nullptr, 16) & kStoredAttributes);
}

// The result of pure text work: no directory has been opened yet, and the names may not exist.
// ParsePath has checked that the drive is mapped, so users of this may dereference its tree.
struct ParsedPath {
  int drive = 0;
  std::vector<std::string> directory;  // DOS names from the root
  std::string last;                    // the final name; empty for a root
};

// A path's place: its directory, open, and its final entry if present.
struct Located {
  int drive = 0;
  HostDir dir;
  std::string name;  // empty: the path names the drive's root
  // Stays false for a root too, so callers test IsRoot first where the two need different errors.
  // The entry below has meaning only when this is true.
  bool exists = false;
  HostEntry entry;
  bool IsRoot() const { return name.empty(); }
};

// Holds the state of one DOS session: current drive, a current directory per drive, open handles,
// running searches and stop marks. The drive trees and the environment are set up in the
// constructor and not replaced later, so pointers into them stay good for the object's life.
class LinuxDos final : public Dos {
 public:
  explicit LinuxDos(const VirtualPcConfig& config);
  ~LinuxDos() override;

  int CurrentDrive() const override { return current_; }
  int SetCurrentDrive(int drive) override;
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override;
  int ChangeDirectory(const char* path) override;
  int GetDriveInfo(int drive, DriveInfo* out) const override;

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

  void ConsoleWrite(const char* text, std::size_t length) override;
  bool ConsoleReadLine(char* out, std::size_t size) override;

 private:
  // One drive letter. Without a tree the letter is unmapped and calls on it are refused; freeCap,
  // if set, limits the free space reported; cwd holds DOS names from the root, empty for the root
  // itself.
  struct Drive {
    std::optional<DriveTree> tree;
    std::optional<std::uint64_t> freeCap;
    std::vector<std::string> cwd;
  };

  bool Mapped(int drive) const { return drive >= 0 && drive < 26 && drives_[drive].tree.has_value(); }
  // Splits a DOS path into drive, directory names and final name. With
  // keepLastRaw the final piece is returned folded but otherwise as typed
  // (a search pattern).
  int ParsePath(const char* path, bool keepLastRaw, ParsedPath* out) const;
  int Locate(const char* path, Located* out) const;
  int Locate(const ParsedPath& parsed, Located* out) const;
  // Points at the table entry itself, not a copy of the descriptor, so that Close can clear it.
  int* Slot(int handle);
  std::uint8_t AttributesOf(const DriveTree& tree, const HostDir& dir, const HostEntry& entry, const struct stat& st) const;
  int AddHandle(UniqueFd fd, int* handle);
  // The files marked for removal on a stop, by drive and DOS path.
  static std::string MarkKey(const Located& at);
  void DropMark(const Located& at);

  ListingCache listings_;  // shared by the drives; declared first, it outlives them
  std::array<Drive, 26> drives_;
  int current_ = 2;
  std::map<std::string, std::string> environment_;
  unsigned copyThreads_;
  // Indexed by handle minus kFirstHandle; -1 marks a free entry. The descriptors are owned here
  // and closed by Close or the destructor.
  std::array<int, kHandleCount> fds_;
  FindSnapshots finds_;
  // Maps a MarkKey to the number stop::Mark returned, which is what stop::Unmark wants back.
  std::map<std::string, int> stopMarks_;
};

LinuxDos::LinuxDos(const VirtualPcConfig& config)
    : current_(config.defaultDrive),
      environment_(config.environment),
      copyThreads_(config.copyThreads.value_or(CopyWorkerCount())) {
  // Must come before anything that could look for a free slot: a zeroed table would read as 250
  // open copies of descriptor 0.
  fds_.fill(-1);
  for (int d = 0; d < 26; ++d) {
    if (config.driveRoots[d]) drives_[d].tree.emplace(*config.driveRoots[d], listings_);
    drives_[d].freeCap = config.freeCaps[d];
  }
  // If the configured drive has no tree, the first mapped letter takes its place. With no drive
  // mapped at all, current_ keeps its value and ParsePath refuses paths on it.
  if (!Mapped(current_)) {
    for (int d = 0; d < 26; ++d) {
      if (Mapped(d)) {
        current_ = d;
        break;
      }
    }
  }
  if (!config.cwd.empty()) {
    // The result is dropped on purpose of order here: a path that cannot be entered leaves the
    // directory at the root. A path with another drive letter sets that drive's directory and
    // leaves current_ alone.
    ChangeDirectory(config.cwd.c_str());
    return;
  }
  // Default: where the host's current directory lies inside the drive.
  if (!Mapped(current_)) return;
  // Both sides are resolved to absolute paths without links, since comparing the raw texts would
  // miss a root that is reached through a link.
  char* here = ::realpath(".", nullptr);
  char* root = ::realpath(drives_[current_].tree->root().c_str(), nullptr);
  if (here && root) {
    std::string h = here;
    std::string r = root;
    // A root of "/" already ends in the slash tested below; emptied, it makes that test look at
    // the first character of the current directory.
    if (r == "/") r.clear();
    // The slash test keeps sibling names apart: with root /srv/c, /srv/c/work matches and leaves
    // "work", but /srv/cat has an "a" where the slash must be and is refused. When the two are
    // equal, the drive simply starts at its root.
    if (h.size() > r.size() && h.compare(0, r.size(), r) == 0 && h[r.size()] == '/') {
      std::vector<std::string> hostPath;
      std::string rest = h.substr(r.size() + 1);
      // Splits at slashes: "a/b" gives "a", moves start to 2, gives "b", then moves start to 4,
      // past the end.
      for (std::size_t start = 0; start <= rest.size();) {
        std::size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        hostPath.push_back(rest.substr(start, slash - start));
        start = slash + 1;
      }
      std::vector<std::string> dosPath;
      // The directory is adopted only if the tree can express it in DOS names and it fits DOS's
      // length limit; otherwise the drive starts at its root.
      if (drives_[current_].tree->DosPathOf(hostPath, &dosPath) && JoinDosNames(dosPath).size() <= kMaxCurrentDirectory) {
        drives_[current_].cwd = dosPath;
      }
    }
  }
  std::free(here);
  std::free(root);
}

LinuxDos::~LinuxDos() {
  // The marks are kept by the stop module and not by this object, so they are handed back here; a
  // later signal then no longer removes those files.
  for (const auto& [key, mark] : stopMarks_) stop::Unmark(mark);
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

// Builds a list of names from the root and splits off the last. With WORK as the current
// directory, "..\A.TXT" starts as WORK, loses it to "..", gains A.TXT, and ends with an empty
// directory list and A.TXT as the final name. A bare "C:" yields the current directory itself,
// split the same way. The output is written only on success.
int LinuxDos::ParsePath(const char* path, bool keepLastRaw, ParsedPath* out) const {
  if (path == nullptr || path[0] == '\0') return kDosPathNotFound;
  std::size_t length = std::strlen(path);
  if (length > kMaxPathText) return kDosPathNotFound;
  std::string_view rest(path, length);
  int drive = current_;
  // The prefix counts only when a letter stands before the colon; otherwise the colon stays in the
  // text and the component check below deals with it.
  if (rest.size() >= 2 && rest[1] == ':' && DriveOfLetter(rest[0]) >= 0) {
    drive = DriveOfLetter(rest[0]);
    rest.remove_prefix(2);
  }
  // The one check that lets callers dereference the drive's tree after a successful parse.
  if (!Mapped(drive)) return kDosPathNotFound;

  std::vector<std::string> names;
  // A path without a leading separator starts from the current directory of the drive it names,
  // which need not be the current drive: "D:X" is relative to D's own directory.
  if (rest.empty() || !IsDosSeparator(rest[0])) names = drives_[drive].cwd;
  std::string raw;
  if (keepLastRaw) {
    // Cuts the pattern off before names are normalized. "\SRC\*.TXT" leaves "\SRC\" to be walked
    // and "*.TXT" as the pattern; with no separator nothing is left to walk, so the search runs in
    // the starting directory.
    std::size_t cut = rest.find_last_of("\\/");
    raw = FoldName(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut + 1);
  }
  while (!rest.empty()) {
    std::size_t sep = 0;
    while (sep < rest.size() && !IsDosSeparator(rest[sep])) ++sep;
    std::string_view part = rest.substr(0, sep);
    rest = sep == rest.size() ? std::string_view() : rest.substr(sep + 1);
    // Skipping empty pieces makes doubled and trailing separators harmless: "A\\B\" parses like
    // "A\B".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();  // ".." at the root stays there
      continue;
    }
    std::optional<std::string> name = NormalizeComponent(part);
    // The remaining text was advanced already, so when it is empty the bad piece was the last one.
    // A bad final name is reported as a missing file, a bad name further up as a missing path.
    if (!name) return rest.empty() && !keepLastRaw ? kDosFileNotFound : kDosPathNotFound;
    names.push_back(std::move(*name));
  }
  out->drive = drive;
  // For a pattern all parsed names are directories; otherwise the last one is taken off as the
  // final name, and an empty list means the root.
  if (keepLastRaw) {
    out->last = std::move(raw);
  } else if (!names.empty()) {
    out->last = std::move(names.back());
    names.pop_back();
  } else {
    out->last.clear();
  }
  out->directory = std::move(names);
  return kDosOk;
}

int LinuxDos::Locate(const char* path, Located* out) const {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return rc;
  return Locate(parsed, out);
}

// Succeeds even when the final name is absent: only the directory must open. Callers decide from
// exists whether a missing name is an error, as Open does, or what they need, as MakeDirectory
// does.
int LinuxDos::Locate(const ParsedPath& parsed, Located* out) const {
  const DriveTree& tree = *drives_[parsed.drive].tree;
  int rc = tree.OpenDirectory(parsed.directory, &out->dir);
  if (rc != kDosOk) return rc;
  out->drive = parsed.drive;
  out->name = parsed.last;
  // A root has no name to look up, so the test for it comes first.
  out->exists = !out->IsRoot() && tree.Lookup(out->dir, out->name, &out->entry);
  return kDosOk;
}

// Merges three sources: the kind of entry, the mode in st, and the stored extended attribute.
// Entries of kind kOther show as system and get neither read-only nor stored bits.
std::uint8_t LinuxDos::AttributesOf(const DriveTree& tree, const HostDir& dir, const HostEntry& entry, const struct stat& st) const {
  std::uint8_t attrib = 0;
  if (entry.kind == EntryKind::kOther) {
    attrib |= kAttrSystem;
  } else {
    if (entry.kind == EntryKind::kDirectory) attrib |= kAttrDirectory;
    if ((st.st_mode & S_IWUSR) == 0) attrib |= kAttrReadOnly;
    // The stored value is read without following links, so for a file link it would not be the
    // target's; such links go without.
    if (entry.kind != EntryKind::kFileLink) attrib |= StoredAttributes(tree.HostPath(dir, entry.hostName));
  }
  // The Unix habit of hiding dot names applies to each kind of entry, whatever is stored for it.
  if (!entry.hostName.empty() && entry.hostName[0] == '.') attrib |= kAttrHidden;
  return attrib;
}

// Valid handles run from 5 to 254. The standard devices, numbers out of range and closed handles
// give null, which callers turn into kDosInvalidHandle.
int* LinuxDos::Slot(int handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
  int* slot = &fds_[handle - kFirstHandle];
  return *slot >= 0 ? slot : nullptr;
}

// Takes the lowest free entry, so a closed handle's number is soon used again. Ownership leaves fd
// only once an entry is found; with a full table the descriptor stays with fd and goes when it
// does.
int LinuxDos::AddHandle(UniqueFd fd, int* handle) {
  for (int i = 0; i < kHandleCount; ++i) {
    if (fds_[i] < 0) {
      fds_[i] = fd.Release();
      *handle = kFirstHandle + i;
      return kDosOk;
    }
  }
  return kDosTooManyOpenFiles;
}

int LinuxDos::SetCurrentDrive(int drive) {
  if (!Mapped(drive)) return kDosInvalidDrive;
  current_ = drive;
  return kDosOk;
}

int LinuxDos::GetCurrentDirectory(int drive, char* out, std::size_t size) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  std::string text = JoinDosNames(drives_[drive].cwd);
  // The buffer must hold the text and its NUL; if it is too small nothing is written, not even a
  // cut-off text.
  if (out == nullptr || text.size() + 1 > size) return kDosGeneralFailure;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return kDosOk;
}

// Sets the directory of the drive named in the path and does not switch the current drive.
// ParsePath splits off a final name, which here is one more directory and is put back on.
int LinuxDos::ChangeDirectory(const char* path) {
  ParsedPath parsed;
  int rc = ParsePath(path, false, &parsed);
  if (rc != kDosOk) return kDosPathNotFound;
  if (!parsed.last.empty()) parsed.directory.push_back(parsed.last);
  HostDir dir;
  rc = drives_[parsed.drive].tree->OpenDirectory(parsed.directory, &dir);
  // A drive that is not ready keeps its own error; other failures become a missing path.
  if (rc != kDosOk) return rc == kDosNotReady ? rc : kDosPathNotFound;
  // The limit applies to the resolved path and not to the text typed, as "SUB" may lead to a long
  // path. The old directory stays in force until this check has passed.
  if (JoinDosNames(dir.dosPath).size() > kMaxCurrentDirectory) return kDosPathNotFound;
  drives_[parsed.drive].cwd = dir.dosPath;
  return kDosOk;
}

int LinuxDos::GetDriveInfo(int drive, DriveInfo* out) const {
  if (!Mapped(drive)) return kDosInvalidDrive;
  const std::string& root = drives_[drive].tree->root();
  struct stat st;
  struct statvfs vfs;
  // Asks the host afresh on each call, so a root that has vanished since the start shows as a
  // drive that is not ready.
  if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::statvfs(root.c_str(), &vfs) != 0) {
    return kDosNotReady;
  }
  // A null result pointer is allowed and turns the call into a plain test of readiness.
  if (out == nullptr) return kDosOk;
  // f_blocks and f_bavail count fragments; the block size stands in only where the host gives no
  // fragment size.
  std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  out->bytesPerCluster = static_cast<std::uint32_t>(std::min<std::uint64_t>(unit, UINT32_MAX));
  out->totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  // f_bavail leaves out blocks reserved for the superuser, so this is what an ordinary program can
  // fill.
  out->freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  // The cap lowers the free space only: with 10 GB free and a cap of 2 GB, 2 GB is reported, and
  // the total stays as it is.
  if (drives_[drive].freeCap) out->freeBytes = std::min(out->freeBytes, *drives_[drive].freeCap);
  return kDosOk;
}

int LinuxDos::Open(const char* path, int access, int* handle) {
  // Only the low three bits choose the access; higher bits are dropped, so 0x42 opens as mode 2.
  int mode = access & 7;
  if (handle == nullptr || mode > kOpenReadWrite) return kDosInvalidFunction;
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  int flags = mode == kOpenRead ? O_RDONLY : mode == kOpenWrite ? O_WRONLY : O_RDWR;
  UniqueFd fd;
  int error = drives_[at.drive].tree->OpenFile(at.dir, at.entry, flags, &fd);
  if (error != 0) return error == ENOENT ? kDosFileNotFound : NameError(error);
  struct stat st;
  // If the status cannot be read, a read still goes ahead, but a write is refused below, because
  // the owner write bit could not be checked.
  bool known = ::fstat(fd.get(), &st) == 0;
  // A read-only file is refused for writing even where the host would allow it.
  if (mode != kOpenRead && (!known || (st.st_mode & S_IWUSR) == 0)) return kDosAccessDenied;
  // Past 4 GiB - 1 no 32-bit length or position names the file's bytes.
  if (known && static_cast<std::uint64_t>(st.st_size) > UINT32_MAX) return kDosFileTooLarge;
  return AddHandle(std::move(fd), handle);
}

int LinuxDos::Create(const char* path, std::uint8_t attrib, int* handle) {
  if (handle == nullptr) return kDosInvalidFunction;
  // Files are made here, never directories or volume labels; refused before the path is even
  // looked at.
  if (attrib & (kAttrDirectory | kAttrVolume)) return kDosAccessDenied;
  UniqueFd fd;
  // Twice at most: a name that turns up between the look and the creation
  // (made by the host just now) is looked up again, from a fresh listing.
  for (int attempt = 0;; ++attempt) {
    Located at;
    int rc = Locate(path, &at);
    // A create has no use for a missing-file error, so a bad final name is reported as a missing
    // path.
    if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
    if (at.IsRoot()) return kDosAccessDenied;
    if (FullPathLength(at.dir.dosPath, at.name) > kMaxFilePath) return kDosPathNotFound;
    const DriveTree& tree = *drives_[at.drive].tree;
    if (at.exists) {
      // Opened without O_TRUNC, so that a file refused by the owner write bit check below keeps
      // its contents. Only after that check is it cut to zero length.
      int error = tree.OpenFile(at.dir, at.entry, O_RDWR, &fd);
      if (error != 0) return NameError(error);
      struct stat st;
      if (::fstat(fd.get(), &st) != 0 || (st.st_mode & S_IWUSR) == 0) return kDosAccessDenied;
      if (::ftruncate(fd.get(), 0) != 0) return NameError(errno);
      break;
    }
    // O_EXCL makes the call fail with EEXIST if the name has appeared meanwhile, in place of
    // opening whatever is there. The loop relies on that error to look again.
    fd.Reset(::openat(at.dir.Fd(), at.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid()) {
      // Without this the kept listing would lack the new file, and later lookups could miss it.
      tree.Changed(at.dir, std::string(), at.name, EntryKind::kFile);
      break;
    }
    if (errno != EEXIST || attempt > 0) return NameError(errno);
    // Both steps belong to the retry: the next Locate has to see the host's present state, or it
    // would miss the same name again.
    at.dir.checked.reset();
    tree.Changed(at.dir, std::string(), std::string(), EntryKind::kOther);  // drops the kept listing
  }
  if (attrib & kAttrReadOnly) {
    struct stat st;
    // Clears the write bits for owner, group and others, so 0644 becomes 0444. The descriptor is
    // already open for writing, and the host checks the mode at opening, so the new handle can
    // still be written.
    if (::fstat(fd.get(), &st) == 0) ::fchmod(fd.get(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
  }
  if (attrib & (kAttrHidden | kAttrSystem)) {
    char value[8];
    std::snprintf(value, sizeof value, "0x%X", attrib & kStoredAttributes);
    ::fsetxattr(fd.get(), kAttributeXattr, value, std::strlen(value), 0);
  }
  return AddHandle(std::move(fd), handle);
}

int LinuxDos::Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  if (buffer == nullptr && count != 0) return kDosInvalidFunction;
  std::uint32_t total = 0;
  // Repeats until the count is met, so a short result means the end of the file or a fault after
  // some data, not a host read that merely returned early.
  while (total < count) {
    ssize_t n = ::read(*slot, static_cast<char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (total > 0) break;  // deliver what came; the next read reports the fault
      // EBADF on a slot that is in use means the file was opened for writing only.
      return errno == EBADF ? kDosAccessDenied : kDosReadFault;
    }
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  if (done) *done = total;
  return kDosOk;
}

// A full disk is not an error but a short write, as DOS reports it: the
// call succeeds with fewer bytes done than asked.
int LinuxDos::Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  if (buffer == nullptr && count != 0) return kDosInvalidFunction;
  std::uint32_t total = 0;
  // A count of 0 never enters the loop and succeeds with 0 done.
  while (total < count) {
    ssize_t n = ::write(*slot, static_cast<const char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // With a full disk on the first piece this still ends in success with 0 bytes done. After
      // some bytes went out, other errors end the loop the same way, so the caller learns how many
      // were taken.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || total > 0) break;
      return errno == EBADF ? kDosAccessDenied : kDosWriteFault;
    }
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  if (done) *done = total;
  return kDosOk;
}

int LinuxDos::CopyBytes(int from, int to, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  int* in = Slot(from);
  int* out = Slot(to);
  if (in == nullptr || out == nullptr) return kDosInvalidHandle;
  // One host call: a short count is no end, only 0 is, so the caller's
  // next call finds the end without a second call here.
  ssize_t n;
  do {
    // The null offsets make the host use and advance both files' own positions, so this mixes with
    // Read, Write and Seek on the same handles.
    n = ::copy_file_range(*in, nullptr, *out, nullptr, count, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // These errors mean the host cannot copy between this pair in this way, not that data was
    // lost; their own code lets a caller tell them from a fault and copy by Read and Write.
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) return kDosInvalidFunction;
    // Unlike Write, a full disk is an error here, since a count of 0 already means the end of the
    // source.
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kDosDiskFull;
    return errno == EBADF ? kDosAccessDenied : kDosWriteFault;
  }
  if (done) *done = static_cast<std::uint32_t>(n);
  return kDosOk;
}

// Each directory of the batch is found once, by the same rules as every
// other call, and each file is then reached by its name in it.
CopyOutcome LinuxDos::CopyFiles(const CopyJob* jobs, std::size_t count, CopyWatch& watch) {
  // Turns a DOS path into tree, directory names and final name for the copy code, without opening
  // anything. The casts give each return the type int, as the deduced return type needs one type
  // throughout.
  const TreePathOf pathOf = [this](const char* path, TreePath* out) {
    ParsedPath parsed;
    const int rc = ParsePath(path, false, &parsed);
    if (rc != kDosOk) return rc;
    if (parsed.last.empty()) return static_cast<int>(kDosAccessDenied);
    // Points into drives_; the trees are made once in the constructor, so the pointer holds for
    // the whole batch.
    out->tree = &*drives_[parsed.drive].tree;
    out->directory = std::move(parsed.directory);
    out->name = std::move(parsed.last);
    return static_cast<int>(kDosOk);
  };
  return CopyOnHost(jobs, count, watch, pathOf, copyThreads_);
}

// Works out an absolute target first and moves the file only if that is in range, so a refused
// seek leaves the position where it was.
int LinuxDos::Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) {
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  std::int64_t base = 0;
  if (origin == kSeekCur) {
    off_t here = ::lseek(*slot, 0, SEEK_CUR);
    if (here < 0) return kDosInvalidFunction;
    base = here;
  } else if (origin == kSeekEnd) {
    struct stat st;
    if (::fstat(*slot, &st) != 0) return kDosInvalidFunction;
    base = st.st_size;
  } else if (origin != kSeekSet) {
    return kDosInvalidFunction;
  }
  // Added in 64 bits so the sum cannot wrap. From position 100 an offset of -150 gives -50 and is
  // refused; the upper end is 2147483647, the largest position the signed result can carry.
  std::int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return kDosInvalidFunction;
  if (::lseek(*slot, static_cast<off_t>(target), SEEK_SET) < 0) return kDosInvalidFunction;
  if (position) *position = static_cast<std::int32_t>(target);
  return kDosOk;
}

int LinuxDos::Close(int handle) {
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  // The slot is freed before the host call, so the handle is gone even if closing fails. Linux
  // releases the descriptor also on EINTR; closing again could hit a descriptor opened since.
  int fd = *slot;
  *slot = -1;
  if (::close(fd) != 0 && errno != EINTR) return kDosWriteFault;
  return kDosOk;
}

int LinuxDos::FileLength(int handle, std::int32_t* length) {
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  struct stat st;
  // Open has refused larger files, but the file may have grown since. A length of 3221225472
  // passes and comes out as -1073741824, the same 32 bits read as signed.
  if (::fstat(*slot, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > UINT32_MAX) return kDosGeneralFailure;
  // 2 GiB and more: the 32-bit pattern, as DOS gives it.
  if (length) *length = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size));
  return kDosOk;
}

int LinuxDos::GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) {
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  struct stat st;
  if (::fstat(*slot, &st) != 0) return kDosGeneralFailure;
  std::uint16_t t = 0;
  std::uint16_t d = 0;
  PackTime(st.st_mtime, &t, &d);
  if (time) *time = t;
  if (date) *date = d;
  return kDosOk;
}

int LinuxDos::SetFileTime(int handle, std::uint16_t time, std::uint16_t date) {
  int* slot = Slot(handle);
  if (slot == nullptr) return kDosInvalidHandle;
  time_t when = 0;
  if (!UnpackTime(time, date, &when)) return kDosInvalidFunction;
  // Only the modification time is set; the access time is left alone.
  struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  if (::futimens(*slot, times) != 0) return kDosAccessDenied;
  return kDosOk;
}

int LinuxDos::Delete(const char* path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  if (at.entry.kind == EntryKind::kDirectory) return kDosAccessDenied;
  // Only plain files are tested for read-only; for links and other entries the mode says nothing
  // useful about removing the name itself.
  if (at.entry.kind == EntryKind::kFile) {
    struct stat st;
    if (::fstatat(at.dir.Fd(), at.entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return kDosFileNotFound;
    // Read-only files stay; but a file with another name (perhaps outside
    // the drive) loses only this name, and keeps its data and mode there.
    if ((st.st_mode & S_IWUSR) == 0 && st.st_nlink <= 1) return kDosAccessDenied;
  }
  // Links and other entries go themselves, never what they point to.
  if (::unlinkat(at.dir.Fd(), at.entry.hostName.c_str(), 0) != 0) {
    return errno == ENOENT ? kDosFileNotFound : NameError(errno);
  }
  // An empty new name tells the tree that the entry has gone.
  drives_[at.drive].tree->Changed(at.dir, at.entry.hostName, std::string(), EntryKind::kOther);
  // The mark belongs to the name. Left in place, it would on a stop remove a later file made under
  // the same name.
  DropMark(at);
  return kDosOk;
}

// Never overwrites: an existing target is refused by the look beforehand and again by the host in
// the rename itself. Source and target must be on the same drive letter.
int LinuxDos::Rename(const char* from, const char* to) {
  Located source;
  int rc = Locate(from, &source);
  if (rc != kDosOk) return rc;
  if (source.IsRoot()) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;
  ParsedPath target;
  rc = ParsePath(to, false, &target);
  if (rc != kDosOk) return kDosPathNotFound;
  if (target.drive != source.drive) return kDosNotSameDevice;
  const DriveTree& tree = *drives_[source.drive].tree;

  // A rename inside one directory (the usual case) looks the target up in
  // the directory already open.
  const bool sameDirectory = target.directory == source.dir.dosPath && !target.last.empty();
  Located elsewhere;
  if (!sameDirectory) {
    rc = Locate(target, &elsewhere);
    if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
    // Unlike a missing directory, a taken name and a root are both access denied.
    if (elsewhere.IsRoot() || elsewhere.exists) return kDosAccessDenied;
  } else {
    HostEntry existing;
    if (tree.Lookup(source.dir, target.last, &existing)) return kDosAccessDenied;
  }
  // References into locals that live to the end of the call; elsewhere is declared outside the
  // branch for this reason.
  const HostDir& destDir = sameDirectory ? source.dir : elsewhere.dir;
  const std::string& destName = sameDirectory ? target.last : elsewhere.name;
  // Directories and files have different length limits, and the name moved decides which one
  // holds.
  const std::size_t limit = source.entry.kind == EntryKind::kDirectory ? kMaxDirectoryPath : kMaxFilePath;
  if (FullPathLength(destDir.dosPath, destName) > limit) return kDosPathNotFound;

  // The flag closes the gap between the look above and the rename: a target made in between causes
  // an error and is not overwritten.
  if (::renameat2(source.dir.Fd(), source.entry.hostName.c_str(), destDir.Fd(), destName.c_str(),
                  RENAME_NOREPLACE) != 0) {
    int error = errno;
    bool done = false;
    if (error == EINVAL) {
      // File systems without no-replace renames: the target was checked above.
      done = ::renameat(source.dir.Fd(), source.entry.hostName.c_str(), destDir.Fd(), destName.c_str()) == 0;
      error = errno;
    }
    if (!done) {
      if (error == EXDEV) return kDosNotSameDevice;
      return error == ENOENT ? kDosFileNotFound : NameError(error);
    }
  }
  // Within one directory a single report covers the old and new name; between two, each
  // directory's listing gets its own.
  if (sameDirectory) {
    tree.Changed(source.dir, source.entry.hostName, destName, source.entry.kind);
  } else {
    tree.Changed(source.dir, source.entry.hostName, std::string(), EntryKind::kOther);
    tree.Changed(destDir, std::string(), destName, source.entry.kind);
  }
  // A renamed file is meant to stay: it is no longer removed on a stop, under the old name or the
  // new.
  DropMark(source);
  return kDosOk;
}

// Puts a finished file in the place of another in one step. The source gets the target's mode and
// stored attributes, then its name; until that rename the old file is still there whole.
int LinuxDos::Replace(const char* from, const char* to) {
  Located source;
  int rc = Locate(from, &source);
  if (rc != kDosOk) return rc;
  if (source.IsRoot()) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;
  if (source.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  ParsedPath parsed;
  rc = ParsePath(to, false, &parsed);
  if (rc != kDosOk) return kDosPathNotFound;
  if (parsed.drive != source.drive) return kDosNotSameDevice;
  Located target;
  rc = Locate(parsed, &target);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (target.IsRoot()) return kDosAccessDenied;
  // With nothing to replace this is a plain rename, which still refuses to overwrite a target that
  // turns up meanwhile.
  if (!target.exists) return Rename(from, to);
  // Only a plain writable file is replaced: a link would be cut from what
  // it points to, and a read-only file is refused as a create refuses it.
  if (target.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  const DriveTree& tree = *drives_[source.drive].tree;
  struct stat old;
  // The kind comes from a listing that may be old, so the file is looked at again before its mode
  // is trusted to be copied.
  if (::fstatat(target.dir.Fd(), target.entry.hostName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(old.st_mode)) {
    return kDosAccessDenied;
  }
  if ((old.st_mode & S_IWUSR) == 0) return kDosAccessDenied;

  // The new file takes the old one's mode and stored attributes before it
  // takes its name, so no one ever sees the file in place with others.
  UniqueFd fd(::openat(source.dir.Fd(), source.entry.hostName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return NameError(errno);
  std::uint8_t stored = StoredAttributes(tree.HostPath(target.dir, target.entry.hostName));
  // An empty set removes the attribute, as otherwise the source's own stored bits would show up
  // under the old name.
  if (stored != 0) {
    char value[8];
    std::snprintf(value, sizeof value, "0x%X", stored);
    ::fsetxattr(fd.get(), kAttributeXattr, value, std::strlen(value), 0);
  } else {
    ::fremovexattr(fd.get(), kAttributeXattr);
  }
  // The old name is kept as it stands on the host (its case included).
  if (::renameat(source.dir.Fd(), source.entry.hostName.c_str(), target.dir.Fd(), target.entry.hostName.c_str()) != 0) {
    int error = errno;
    if (error == EXDEV) return kDosNotSameDevice;
    return error == ENOENT ? kDosFileNotFound : NameError(error);
  }
  // Only the source's name has gone; the target's name was listed before and stays the same, so it
  // needs no report.
  tree.Changed(source.dir, source.entry.hostName, std::string(), EntryKind::kOther);
  DropMark(source);
  // The target's mark goes too, or a stop would remove the file just put in place.
  DropMark(target);
  return kDosOk;
}

int LinuxDos::Commit(int handle) {
  int* fd = Slot(handle);
  if (fd == nullptr) return kDosInvalidHandle;
  // EINVAL and EROFS come from files that cannot be synced, where there is nothing to flush, so
  // they count as success.
  if (::fsync(*fd) != 0 && errno != EINVAL && errno != EROFS) {
    return errno == ENOSPC ? kDosDiskFull : kDosWriteFault;
  }
  return kDosOk;
}

// Built from the resolved directory and the DOS name, so a file gives the same key before and
// after it is made, and whether it was named in full or relative to the current directory.
std::string LinuxDos::MarkKey(const Located& at) {
  std::string key(1, static_cast<char>('A' + at.drive));
  key += ':';
  key += JoinDosNames(at.dir.dosPath);
  key += '\\';
  key += at.name;
  return key;
}

void LinuxDos::DropMark(const Located& at) {
  auto it = stopMarks_.find(MarkKey(at));
  // Most files have no mark; doing nothing then lets callers drop without asking first.
  if (it == stopMarks_.end()) return;
  stop::Unmark(it->second);
  stopMarks_.erase(it);
}

int LinuxDos::RemoveOnStop(const char* path, bool remove) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!remove) {
    DropMark(at);
    return kDosOk;
  }
  // A name not made yet may be marked, so that no signal finds the file
  // made but unmarked; it is the name a create gives it.
  if (at.exists && at.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  std::string key = MarkKey(at);
  // Marking the same name twice keeps the first mark, so there is only one number to give back.
  if (stopMarks_.count(key) != 0) return kDosOk;
  // An existing file is marked by its name on the host, which may differ in case from the DOS
  // name.
  int mark = stop::Mark(at.dir.Fd(), at.exists ? at.entry.hostName.c_str() : at.name.c_str());
  // A negative result is not recorded, so DropMark and the destructor never hand back a number
  // that stands for no mark. The call succeeds either way.
  if (mark >= 0) stopMarks_.emplace(std::move(key), mark);
  return kDosOk;
}

int LinuxDos::MakeDirectory(const char* path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (at.IsRoot() || at.exists) return kDosAccessDenied;
  if (FullPathLength(at.dir.dosPath, at.name) > kMaxDirectoryPath) return kDosPathNotFound;
  if (::mkdirat(at.dir.Fd(), at.name.c_str(), 0777) != 0) {
    int error = NameError(errno);
    // A full disk is reported as access denied for a directory, unlike in the calls that write
    // data.
    return error == kDosDiskFull ? kDosAccessDenied : error;
  }
  drives_[at.drive].tree->Changed(at.dir, std::string(), at.name, EntryKind::kDirectory);
  return kDosOk;
}

int LinuxDos::RemoveDirectory(const char* path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (at.IsRoot()) return kDosCurrentDirectory;
  if (!at.exists || at.entry.kind != EntryKind::kDirectory) return kDosPathNotFound;
  // Uses the DOS name from the listing, in the form in which ChangeDirectory keeps its paths, so
  // the comparison with the current directory is like with like.
  std::vector<std::string> full = at.dir.dosPath;
  full.push_back(at.entry.dosName);
  // Only the directory itself needs this test: a parent of the current directory is not empty, so
  // the host refuses to remove it.
  if (drives_[at.drive].cwd == full) return kDosCurrentDirectory;
  if (::unlinkat(at.dir.Fd(), at.entry.hostName.c_str(), AT_REMOVEDIR) != 0) {
    return errno == EBUSY ? kDosCurrentDirectory : NameError(errno);
  }
  drives_[at.drive].tree->Changed(at.dir, at.entry.hostName, std::string(), EntryKind::kOther);
  return kDosOk;
}

int LinuxDos::GetAttributes(const char* path, std::uint8_t* attrib) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  // A root has no entry to look up and is answered as a plain directory, without hidden or
  // read-only bits.
  std::uint8_t value = kAttrDirectory;
  if (!at.IsRoot()) {
    if (!at.exists) return kDosFileNotFound;
    struct stat st;
    if (!drives_[at.drive].tree->Stat(at.dir, at.entry, &st)) return kDosFileNotFound;
    value = AttributesOf(*drives_[at.drive].tree, at.dir, at.entry, st);
  }
  if (attrib) *attrib = value;
  return kDosOk;
}

int LinuxDos::SetAttributes(const char* path, std::uint8_t attrib) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  bool isDirectory = at.entry.kind == EntryKind::kDirectory;
  // Links and other entries carry no attributes of their own, and what a
  // link points to is never changed through it.
  if (at.entry.kind != EntryKind::kFile && !isDirectory) return kDosAccessDenied;
  // A directory may be passed with its directory bit, as GetAttributes returns it, but the bit
  // cannot turn a file into a directory.
  if ((attrib & kAttrVolume) || ((attrib & kAttrDirectory) && !isDirectory)) return kDosAccessDenied;

  // O_PATH needs no permission to read the file, and the descriptor ties the checks and changes
  // below to one file even if the name is given to another meanwhile.
  UniqueFd fd(::openat(at.dir.Fd(), at.entry.hostName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  // The kind is checked again on what was really opened, as the listing may be out of date.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || (isDirectory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
    return kDosAccessDenied;
  }
  // The mode and stored attributes belong to the file, not to this name: a
  // file with other names (which may lie outside the drive) keeps them.
  if (!isDirectory && st.st_nlink > 1) return kDosAccessDenied;
  // An O_PATH descriptor is not accepted by fchmod or fsetxattr; its path under /proc/self/fd
  // reaches the same file through the calls that take names.
  std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  mode_t mode = st.st_mode & 07777;
  // Read-only takes the write bit from owner, group and others, but clearing it gives back only
  // the owner's: 0664 becomes 0444 and then 0644.
  mode = (attrib & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode != (st.st_mode & 07777) && ::chmod(self.c_str(), mode) != 0) return NameError(errno);

  std::uint8_t stored = attrib & kStoredAttributes;
  if (stored == 0) {
    ::removexattr(self.c_str(), kAttributeXattr);
  } else {
    char value[8];
    std::snprintf(value, sizeof value, "0x%X", stored);
    // Hidden and system need the extended attribute; the archive bit alone
    // means nothing here and is not worth a failure.
    if (::setxattr(self.c_str(), kAttributeXattr, value, std::strlen(value), 0) != 0 &&
        (stored & (kAttrHidden | kAttrSystem))) {
      return kDosAccessDenied;
    }
  }
  return kDosOk;
}

// The directory is reached as ChangeDirectory reaches it, so the identity
// is that of the directory every other call would use.
int LinuxDos::GetDirectoryIdentity(const char* path, DirectoryIdentity* out) const {
  if (out == nullptr) return kDosInvalidFunction;
  ParsedPath parsed;
  if (ParsePath(path, false, &parsed) != kDosOk) return kDosPathNotFound;
  if (!parsed.last.empty()) parsed.directory.push_back(parsed.last);
  HostDir dir;
  int rc = drives_[parsed.drive].tree->OpenDirectory(parsed.directory, &dir);
  if (rc != kDosOk) return rc == kDosNotReady ? rc : kDosPathNotFound;
  struct stat st;
  if (::fstat(dir.Fd(), &st) != 0) return kDosPathNotFound;
  // Device and inode number together identify a directory on the host, so two paths lead to the
  // same one exactly when both numbers agree.
  out->device = static_cast<std::uint64_t>(st.st_dev);
  out->node = static_cast<std::uint64_t>(st.st_ino);
  return kDosOk;
}

// Gathers the whole result at once, sorts it and hands it to finds_, from which FindNext serves
// the rest. Files made or deleted during the search therefore do not disturb it.
int LinuxDos::FindFirst(const char* pattern, std::uint16_t attrib, FindData* data) {
  if (data == nullptr) return kDosInvalidFunction;
  ParsedPath parsed;
  int rc = ParsePath(pattern, true, &parsed);
  if (rc != kDosOk) return kDosPathNotFound;
  const DriveTree& tree = *drives_[parsed.drive].tree;
  HostDir dir;
  if (tree.OpenDirectory(parsed.directory, &dir) != kDosOk) return kDosPathNotFound;
  if (parsed.last.empty() || attrib == kAttrVolume) return kDosFileNotFound;  // there is no volume label

  // Only these three bits choose entries. Read-only and archive in the request are ignored, so
  // such files are found in any case.
  const std::uint8_t allowed = attrib & (kAttrHidden | kAttrSystem | kAttrDirectory);
  std::vector<FoundEntry> found;
  for (const HostEntry& entry : tree.List(dir)) {
    if (!MatchesPattern(parsed.last, entry.dosName)) continue;
    struct stat st;
    if (!tree.Stat(dir, entry, &st)) {
      // An entry of kind kOther that the tree cannot answer for is still listed, with the status
      // of the entry itself and no link followed. Other kinds that fail have most likely gone
      // since the listing and are passed over.
      if (entry.kind != EntryKind::kOther || ::fstatat(dir.Fd(), entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW)) {
        continue;
      }
    }
    FoundEntry item;
    item.attrib = AttributesOf(tree, dir, entry, st);
    // The request adds to the plain files and does not narrow them: with 0 a hidden file is left
    // out, with hidden both it and the plain files are found.
    if (item.attrib & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~allowed) continue;
    item.name = entry.dosName;
    PackTime(st.st_mtime, &item.time, &item.date);
    bool sized = entry.kind == EntryKind::kFile || entry.kind == EntryKind::kFileLink;
    // A size past 4 GiB - 1 is shown as 4294967295 and not wrapped to a small number; directories
    // and other entries show 0.
    item.size = sized ? static_cast<std::uint32_t>(std::min<std::uint64_t>(st.st_size, UINT32_MAX)) : 0;
    found.push_back(std::move(item));
  }
  std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });

  // Added after the sort so that they come first whatever other names there are. A drive's root
  // has no dot entries, and they count as directories, so they need that bit in the request.
  if (!dir.IsRoot() && (allowed & kAttrDirectory)) {
    std::vector<FoundEntry> dots;
    for (const char* name : {".", ".."}) {
      struct stat st;
      // For "." the second character is the NUL, so the empty path with AT_EMPTY_PATH is used,
      // which means the open directory itself.
      if (!MatchesPattern(parsed.last, name) || ::fstatat(dir.Fd(), name[1] ? ".." : "", &st, AT_EMPTY_PATH) != 0) {
        continue;
      }
      FoundEntry item;
      item.name = name;
      item.attrib = kAttrDirectory;
      PackTime(st.st_mtime, &item.time, &item.date);
      dots.push_back(std::move(item));
    }
    found.insert(found.begin(), dots.begin(), dots.end());
  }
  if (found.empty()) return kDosFileNotFound;
  finds_.Start(std::move(found), data);
  return kDosOk;
}

int LinuxDos::FindNext(FindData* data) {
  if (data == nullptr) return kDosInvalidFunction;
  return finds_.Next(data) ? kDosOk : kDosNoMoreFiles;
}

const char* LinuxDos::GetEnvironment(const char* name) const {
  if (name == nullptr) return nullptr;
  // The name is folded before the lookup, so the case typed does not matter; the configured names
  // must be in folded form to be found. The pointer returned goes into environment_ and lasts as
  // long as this object.
  auto it = environment_.find(FoldName(name));
  return it == environment_.end() ? nullptr : it->second.c_str();
}

void LinuxDos::ConsoleWrite(const char* text, std::size_t length) {
  // Goes on after partial writes and gives up silently on an error, as the call has no way to
  // report one.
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
bool LinuxDos::ConsoleReadLine(char* out, std::size_t size) {
  std::size_t stored = 0;
  bool any = false;
  // A carriage return is held back until the next character shows whether it belongs to the line
  // end: "ab\r\n" gives "ab", while "a\rb\n" keeps it and gives "a\rb".
  bool pendingCr = false;
  for (;;) {
    char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // The end of input also ends a line, so a last line without a newline is still returned. Only
    // when nothing was read is the result false, which tells the end from an empty line.
    if (n <= 0) break;
    any = true;
    if (c == '\n') {
      pendingCr = false;
      break;
    }
    if (pendingCr && out != nullptr && stored + 1 < size) out[stored++] = '\r';
    pendingCr = c == '\r';
    // One byte is kept for the NUL. Characters that do not fit are read and dropped, so the next
    // call starts at the next line.
    if (!pendingCr && out != nullptr && stored + 1 < size) out[stored++] = c;
  }
  if (pendingCr && out != nullptr && stored + 1 < size) out[stored++] = '\r';
  if (out != nullptr && size > 0) out[stored] = '\0';
  return any;
}

}  // namespace

std::unique_ptr<Dos> CreateLinuxDos(const VirtualPcConfig& config) { return std::make_unique<LinuxDos>(config); }

}  // namespace host::dos
