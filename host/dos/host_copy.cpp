#include "host/dos/host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

#include "host/dos/dos_time.h"
#include "host/dos/host_errors.h"
#include "host/dos/temporary_names.h"

namespace host::dos {
namespace {


bool Full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// More directories than this in one batch are opened again as needed.
constexpr std::size_t kOpenDirectories = 32;

struct Directory {
  HostDir dir;
  int temporary = -1;  // the number of the free temporary name, once chosen
};

// The file in hand: whichever way its copy ends (an exception from the
// watcher included), nothing stays open and no temporary stays behind.
struct Pending {
  UniqueFd source;
  UniqueFd target;
  const Directory* place = nullptr;  // set while the temporary exists
  std::string temporary;
  Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    target.Reset();
    if (place != nullptr) ::unlinkat(place->dir.Fd(), temporary.c_str(), 0);
  }
};

class HostCopy {
 public:
  HostCopy(CopyWatch& watch, const TreePathOf& pathOf) : watch_(watch), pathOf_(pathOf) {}

  CopyOutcome Run(const CopyJob* jobs, std::size_t count) {
    CopyOutcome outcome;
    for (; outcome.done < count; ++outcome.done) {
      if (!watch_.Starting(outcome.done)) {
        outcome.cancelled = true;
        break;
      }
      if (directories_.size() > kOpenDirectories) directories_.clear();
      if (!One(outcome.done, jobs[outcome.done], &outcome)) break;
    }
    return outcome;
  }

 private:
  using Key = std::pair<const DriveTree*, std::vector<std::string>>;

  static bool Stop(CopyOutcome* outcome, CopyStage stage, int error) {
    outcome->stage = stage;
    outcome->error = error;
    return false;
  }

  // The open directory of a path, found once per batch.
  int DirectoryOf(const TreePath& path, Directory** out) {
    Key key(path.tree, path.directory);
    auto known = directories_.find(key);
    if (known == directories_.end()) {
      Directory opened;
      const int rc = path.tree->OpenDirectory(path.directory, &opened.dir);
      if (rc != kDosOk) return rc;
      known = directories_.emplace(std::move(key), std::move(opened)).first;
    }
    *out = &known->second;
    return kDosOk;
  }

  // A temporary name in the directory that its listing does not hold,
  // from `from` on.
  static bool ChooseTemporary(const DriveTree& tree, Directory* place, int from) {
    for (int n = from; n < kTemporaryNames; ++n) {
      HostEntry entry;
      if (!tree.LookupListed(place->dir, TemporaryName(n), &entry)) {
        place->temporary = n;
        return true;
      }
    }
    return false;
  }

  bool One(std::size_t index, const CopyJob& job, CopyOutcome* outcome) {
    Pending pending;
    TreePath from;
    int rc = pathOf_(job.source, &from);
    if (rc != kDosOk) return Stop(outcome, CopyStage::kSource, rc);
    Directory* origin = nullptr;
    rc = DirectoryOf(from, &origin);
    if (rc != kDosOk) return Stop(outcome, CopyStage::kSource, rc);
    HostEntry sourceEntry;
    if (!from.tree->LookupListed(origin->dir, from.name, &sourceEntry)) {
      return Stop(outcome, CopyStage::kSource, kDosFileNotFound);
    }
    struct stat st;
    int error = from.tree->OpenFileToRead(origin->dir, sourceEntry, &pending.source, &st);
    if (error != 0) return Stop(outcome, CopyStage::kSource, error == ENOENT ? kDosFileNotFound : NameError(error));

    TreePath to;
    rc = pathOf_(job.destination, &to);
    if (rc != kDosOk) return Stop(outcome, CopyStage::kDirectory, rc == kDosFileNotFound ? kDosPathNotFound : rc);
    Directory* place = nullptr;
    rc = DirectoryOf(to, &place);
    if (rc != kDosOk) return Stop(outcome, CopyStage::kDirectory, rc);
    const DriveTree& tree = *to.tree;
    HostEntry older;
    const bool replacing = tree.LookupListed(place->dir, to.name, &older);
    if (replacing && older.kind == EntryKind::kDirectory) return Stop(outcome, CopyStage::kPlace, kDosAccessDenied);

    // The temporary: the name chosen for this directory, or the next free
    // one should the host have taken it meanwhile.
    if (place->temporary < 0 && !ChooseTemporary(tree, place, 0)) {
      return Stop(outcome, CopyStage::kTemporary, kDosFileExists);
    }
    for (;;) {
      pending.temporary = TemporaryName(place->temporary);
      pending.target.Reset(::openat(place->dir.Fd(), pending.temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (pending.target.valid()) break;
      const int createError = errno;
      if (createError != EEXIST) return Stop(outcome, CopyStage::kTemporary, NameError(createError));
      if (!ChooseTemporary(tree, place, place->temporary + 1)) {
        return Stop(outcome, CopyStage::kTemporary, kDosFileExists);
      }
    }
    pending.place = place;

    if (!Data(index, pending.source.get(), pending.target.get(), st.st_size, outcome)) return false;

    // The source's date, in the steps DOS keeps it.
    std::uint16_t dosTime = 0, dosDate = 0;
    PackTime(st.st_mtime, &dosTime, &dosDate);
    time_t when = 0;
    if (UnpackTime(dosTime, dosDate, &when)) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
      ::futimens(pending.target.get(), times);
    }
    pending.source.Reset();
    if (::close(pending.target.Release()) != 0 && errno != EINTR) {
      return Stop(outcome, CopyStage::kWrite, kDosWriteFault);
    }

    // An older file under another spelling of the name (a case twin or an
    // alias) goes first, so that the copy gets the upper-case name; one
    // spelled so is replaced in one step. Links and other entries go
    // themselves, never what they point to.
    std::string unlinked;
    if (replacing && older.hostName != to.name) {
      if (::unlinkat(place->dir.Fd(), older.hostName.c_str(), 0) != 0 && errno != ENOENT) {
        return Stop(outcome, CopyStage::kPlace, NameError(errno));
      }
      unlinked = older.hostName;
    }
    if (::renameat(place->dir.Fd(), pending.temporary.c_str(), place->dir.Fd(), to.name.c_str()) != 0) {
      const int renameError = errno;
      ::unlinkat(place->dir.Fd(), pending.temporary.c_str(), 0);
      pending.place = nullptr;
      tree.Changed(place->dir, unlinked, std::string(), EntryKind::kOther);
      return Stop(outcome, CopyStage::kPlace, renameError == EISDIR ? kDosAccessDenied : NameError(renameError));
    }
    pending.place = nullptr;
    tree.Changed(place->dir, replacing ? older.hostName : std::string(), to.name, EntryKind::kFile);
    return true;
  }

  // Moves the bytes the source held when opened, inside the host where it
  // can, and reads and writes where it cannot.
  bool Data(std::size_t index, int source, int target, off_t size, CopyOutcome* outcome) {
    off_t copied = 0;
    // A file that tells no size is copied to its end.
    const bool toEnd = size == 0;
    while (inHost_ && (toEnd || copied < size)) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<off_t>(kCopyPieceBytes, size > copied ? size - copied : kCopyPieceBytes));
      ssize_t n;
      do {
        n = ::copy_file_range(source, nullptr, target, nullptr, want, 0);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
          inHost_ = false;
          break;
        }
        return Stop(outcome, CopyStage::kWrite, Full(errno) ? kDosDiskFull : kDosWriteFault);
      }
      if (n == 0) return true;  // the source is shorter now than it was
      copied += n;
      if (!watch_.Copied(index, static_cast<std::uint32_t>(n))) {
        outcome->cancelled = true;
        return false;
      }
    }
    if (inHost_) return true;
    // Without the host's copy: everything from where it stopped to the end.
    if (!buffer_) buffer_.reset(new char[kCopyPieceBytes]);
    for (;;) {
      ssize_t got = ::read(source, buffer_.get(), kCopyPieceBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Stop(outcome, CopyStage::kRead, kDosReadFault);
      if (got == 0) return true;
      for (ssize_t put = 0; put < got;) {
        const ssize_t n = ::write(target, buffer_.get() + put, static_cast<std::size_t>(got - put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Stop(outcome, CopyStage::kWrite, n == 0 || Full(errno) ? kDosDiskFull : kDosWriteFault);
        put += n;
      }
      if (!watch_.Copied(index, static_cast<std::uint32_t>(got))) {
        outcome->cancelled = true;
        return false;
      }
    }
  }

  CopyWatch& watch_;
  const TreePathOf& pathOf_;
  std::map<Key, Directory> directories_;
  std::unique_ptr<char[]> buffer_;
  bool inHost_ = true;  // until the host says it cannot copy between these files
};

}  // namespace

CopyOutcome CopyOnHost(const CopyJob* jobs, std::size_t count, CopyWatch& watch, const TreePathOf& pathOf) {
  HostCopy copy(watch, pathOf);
  return copy.Run(jobs, count);
}

}  // namespace host::dos
