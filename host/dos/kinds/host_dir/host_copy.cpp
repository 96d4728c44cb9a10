#include "host/dos/kinds/host_dir/host_copy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "host/dos/kinds/host_dir/copy_workers.h"
#include "host/dos/calls/call_tag.h"
#include "host/dos/calls/host_calls.h"
#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/dos_time.h"
#include "host/dos/kinds/host_dir/host_errors.h"
#include "host/dos/drive/path_limits.h"
#include "host/dos/stop/stop_signals.h"
#include "host/dos/drive/temporary_names.h"

namespace host::dos {
namespace {

bool Full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// More directories than this in one batch are opened again as needed.
constexpr std::size_t kOpenDirectories = 32;
// How many files, the one in hand included, are under way at once.
constexpr std::size_t kFilesAhead = 16;

using DirId = std::pair<dev_t, ino_t>;

struct Directory {
  const DriveTree* tree = nullptr;
  HostDir dir;
  DirId id{};
  int firstFree = 0;   // temporary names before this number were found taken
  std::set<int> busy;  // temporary numbers held by files under way
};

// One file of the batch. The following thread finds its names, a worker
// opens, copies, dates and closes it, and the following thread then puts
// it in place. A temporary left behind goes with it, whichever way the
// batch ends (an exception from the watcher included). Its host calls are
// tagged with the DOS paths they serve: the job's, and its temporary's
// beside the destination.
struct Task : CopyTask {
  std::size_t index = 0;
  const char* sourcePath = nullptr;       // the job's
  const char* destinationPath = nullptr;  // the job's
  std::string temporaryPath;              // the temporary's DOS path
  bool handed = false;  // to a worker, with the names below found
  std::shared_ptr<Directory> origin;
  std::shared_ptr<Directory> place;
  HostEntry source;
  std::string name;  // the destination's name in `place`
  int number = -1;   // of its temporary
  std::string temporary;
  // Written by the worker, read once it has finished.
  CopyStage stage = CopyStage::kNone;
  int error = kDosOk;
  bool taken = false;    // another file took the temporary's name meanwhile
  bool created = false;  // the temporary exists and is ours
  bool placed = false;
  int stopMark = -1;           // the temporary goes should a signal stop the program
  std::uint64_t reported = 0;  // bytes the watcher has been told of

  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    RemoveTemporary();
    stop::Unmark(stopMark);
  }
  // Removes the temporary when it is ours and not in place: kDosOk, or
  // the DOS error of a removal that failed (the temporary then stays).
  int RemoveTemporary() {
    if (!created || placed) return kDosOk;
    created = false;
    TagCalls tag(temporaryPath.c_str());
    if (Calls().unlinkat(place->dir.Fd(), temporary.c_str(), 0) == 0 || errno == ENOENT) return kDosOk;
    return tag.Result(NameError(errno));
  }
};

class HostCopy {
 public:
  HostCopy(CopyWatch& watch, const TreePathOf& pathOf, unsigned threads)
      : watch_(watch), pathOf_(pathOf), workers_(threads, [this](CopyTask& task, std::vector<char>& buffer) {
          Transfer(static_cast<Task&>(task), buffer);
        }) {}

  // The files go in place in their order: a file is put in place only after
  // every file before it, and the batch stops at the first that fails, so
  // it ends as if they had been copied one by one. Those copied ahead of a
  // stop leave nothing behind.
  CopyOutcome Run(const CopyJob* jobs, std::size_t count) {
    CopyOutcome outcome;
    for (; outcome.done < count; ++outcome.done) {
      if (!watch_.Starting(outcome.done)) {
        outcome.cancelled = true;
        break;
      }
      Ahead(jobs, count, outcome.done);
      Task& task = tasks_.front();
      if (!task.handed) {
        // Found wanting ahead of its turn, or waiting for the files before
        // it: the same steps again now.
        const CopyStage stage = Prepare(jobs[outcome.done], &task, false);
        if (stage != CopyStage::kNone) return Stop(&outcome, stage, task.error);
        Ahead(jobs, count, outcome.done);
      }
      if (!Follow(&task, &outcome)) {
        LeaveBehind(task, &outcome);
        break;
      }
      Release(task);
      tasks_.pop_front();
    }
    return outcome;
  }

 private:
  using Key = std::pair<const DriveTree*, std::vector<std::string>>;

  // The temporary of the file in hand, on a stop: removed, or named in the
  // outcome with why it stays.
  static void LeaveBehind(Task& task, CopyOutcome* outcome) {
    const int error = task.RemoveTemporary();
    if (error == kDosOk) return;
    outcome->leftBehind = task.temporaryPath;
    outcome->leftError = error;
  }

  static CopyOutcome& Stop(CopyOutcome* outcome, CopyStage stage, int error) {
    outcome->stage = stage;
    outcome->error = error;
    return *outcome;
  }

  static CopyStage Fail(Task* task, CopyStage stage, int error) {
    task->stage = stage;
    task->error = error;
    return stage;
  }

  // The open directory of a path, found once per batch.
  int DirectoryOf(const TreePath& path, std::shared_ptr<Directory>* out) {
    Key key(path.tree, path.directory);
    auto known = directories_.find(key);
    if (known == directories_.end()) {
      if (directories_.size() >= kOpenDirectories) directories_.clear();  // files under way keep theirs
      auto opened = std::make_shared<Directory>();
      opened->tree = path.tree;
      const int rc = path.tree->OpenDirectory(path.directory, &opened->dir);
      if (rc != kDosOk) return rc;
      struct stat st;
      if (Calls().fstat(opened->dir.Fd(), &st) == 0) opened->id = DirId(st.st_dev, st.st_ino);
      known = directories_.emplace(std::move(key), std::move(opened)).first;
    }
    *out = known->second;
    return kDosOk;
  }

  // A temporary name in the directory that neither its listing nor a file
  // under way holds.
  static bool ChooseTemporary(Task* task) {
    Directory& place = *task->place;
    const DriveTree& tree = *place.tree;
    for (int n = place.firstFree; n < kTemporaryNames; ++n) {
      if (place.busy.count(n) != 0) continue;
      HostEntry entry;
      if (tree.LookupListed(place.dir, TemporaryName(n), &entry)) {
        if (n == place.firstFree && place.busy.empty()) place.firstFree = n + 1;
        continue;
      }
      task->number = n;
      task->temporary = TemporaryName(n);
      task->temporaryPath = DosPathIn(DosDirectoryOf(task->destinationPath), task->temporary);
      place.busy.insert(n);
      return true;
    }
    return false;
  }

  void Release(Task& task) {
    if (task.number >= 0) task.place->busy.erase(task.number);
    task.number = -1;
    if (task.place) {
      auto use = destinations_.find(task.place->id);
      if (use != destinations_.end() && --use->second == 0) destinations_.erase(use);
    }
  }

  // Hands the files after the one in hand to the workers, up to the first
  // that cannot go yet: whatever comes after that one might depend on it.
  void Ahead(const CopyJob* jobs, std::size_t count, std::size_t done) {
    // Without worker threads a file is done when handed, so none may go
    // before its turn.
    const std::size_t window = workers_.Threaded() ? kFilesAhead : 1;
    while (next_ < count && next_ < done + window && (tasks_.empty() || tasks_.back().handed)) {
      Task& task = tasks_.emplace_back();
      task.index = next_;
      Prepare(jobs[next_], &task, true);
      ++next_;
    }
  }

  // Finds the task's names and hands it to a worker. A failure is kept in
  // the task (and returned) for its turn. Ahead of its turn a task whose
  // source lies where a file before it is still to be put waits for it,
  // so that it reads what that file leaves.
  CopyStage Prepare(const CopyJob& job, Task* task, bool ahead) {
    Release(*task);
    task->place.reset();
    task->stage = CopyStage::kNone;
    task->error = kDosOk;
    task->sourcePath = job.source;
    task->destinationPath = job.destination;
    TreePath from;
    int rc = pathOf_(job.source, &from);
    if (rc != kDosOk) return Fail(task, CopyStage::kSource, rc);
    rc = DirectoryOf(from, &task->origin);
    if (rc != kDosOk) return Fail(task, CopyStage::kSource, rc);
    if (ahead && destinations_.count(task->origin->id) != 0) return Fail(task, CopyStage::kNone, kDosOk);
    if (!from.tree->LookupListed(task->origin->dir, from.name, &task->source)) {
      return Fail(task, CopyStage::kSource, kDosFileNotFound);
    }
    // A link may lead into a directory where a file under way is to be put.
    if (ahead && task->source.kind == EntryKind::kFileLink && !destinations_.empty()) {
      return Fail(task, CopyStage::kNone, kDosOk);
    }

    // What follows fails only once the source is found readable.
    TreePath to;
    CopyStage stage = CopyStage::kNone;
    int error = kDosOk;
    rc = pathOf_(job.destination, &to);
    if (rc == kDosOk) rc = DirectoryOf(to, &task->place);
    if (rc != kDosOk) {
      stage = CopyStage::kDirectory;
      error = rc == kDosFileNotFound ? kDosPathNotFound : rc;
    } else {
      ++destinations_[task->place->id];
      task->name = to.name;
      HostEntry older;
      if (FullPathLength(to.directory, to.name) > kMaxFilePath) {
        // A name DOS could not make, as a create of it would fail.
        stage = CopyStage::kDirectory;
        error = kDosPathNotFound;
      } else if (to.tree->LookupListed(task->place->dir, to.name, &older) && older.kind == EntryKind::kDirectory) {
        stage = CopyStage::kPlace;
        error = kDosAccessDenied;
      } else if (!ChooseTemporary(task)) {
        stage = CopyStage::kTemporary;
        error = kDosFileExists;
      }
    }
    if (stage != CopyStage::kNone) {
      if (ahead) return Fail(task, stage, error);
      UniqueFd file;
      struct stat st;
      TagCalls tag(job.source);
      const int openError = from.tree->OpenFileToRead(task->origin->dir, task->source, &file, &st);
      if (openError != 0) return Fail(task, CopyStage::kSource, tag.Result(SourceError(openError)));
      CloseFile(&file);
      return Fail(task, stage, error);
    }
    task->handed = true;
    workers_.Hand(task);
    return CopyStage::kNone;
  }

  static int SourceError(int error) { return error == ENOENT ? kDosFileNotFound : NameError(error); }

  // The close of a DOS file's descriptor, under the tag of its file; its
  // result, 0 or -1.
  static int CloseFile(UniqueFd* file) { return file->valid() ? Calls().closeFile(file->Release()) : 0; }

  // Tells the watcher of the bytes copied since it was last told, in
  // pieces: those of the file in hand first, then those of the files under
  // way after it, so that the count follows the data wherever it moves.
  // False when it stops the batch.
  bool Report() {
    for (Task& task : tasks_) {
      const std::uint64_t copied = task.copied.load(std::memory_order_relaxed);
      while (!cancelled_ && task.reported < copied) {
        const auto piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(copied - task.reported, kCopyPieceBytes));
        task.reported += piece;
        if (!watch_.Copied(task.index, piece)) cancelled_ = true;
      }
      if (cancelled_) break;
    }
    return !cancelled_;
  }

  // Follows the task in hand until its worker is done, passing the progress
  // of every file under way on to the watcher, then puts the copy in place.
  bool Follow(Task* task, CopyOutcome* outcome) {
    for (;;) {
      const bool finished = workers_.Wait(*task, &moves_);
      if (!Report()) {
        outcome->cancelled = true;
        return false;
      }
      if (!finished) continue;
      if (!task->taken) break;
      // Another file took the temporary's name before any byte was
      // written: the next free one, and the file again.
      task->place->busy.erase(task->number);
      task->place->firstFree = std::max(task->place->firstFree, task->number + 1);
      task->number = -1;
      task->taken = false;
      if (!ChooseTemporary(task)) {
        Stop(outcome, CopyStage::kTemporary, kDosFileExists);
        return false;
      }
      workers_.Hand(task);
    }
    if (task->stage != CopyStage::kNone) {
      Stop(outcome, task->stage, task->error);
      return false;
    }
    return Place(task, outcome);
  }

  bool Place(Task* task, CopyOutcome* outcome) {
    Directory& place = *task->place;
    const DriveTree& tree = *task->place->tree;
    HostEntry older;
    const bool replacing = tree.LookupListed(place.dir, task->name, &older);
    if (replacing && older.kind == EntryKind::kDirectory) {
      Stop(outcome, CopyStage::kPlace, kDosAccessDenied);
      return false;
    }
    // An older file under another spelling of the name (a case twin or an
    // alias) goes first, so that the copy gets the upper-case name; one
    // spelled so is replaced in one step. Links and other entries go
    // themselves, never what they point to.
    std::string unlinked;
    if (replacing && older.hostName != task->name) {
      TagCalls tag(task->destinationPath);
      if (Calls().unlinkat(place.dir.Fd(), older.hostName.c_str(), 0) != 0 && errno != ENOENT) {
        Stop(outcome, CopyStage::kPlace, tag.Result(NameError(errno)));
        return false;
      }
      unlinked = older.hostName;
    }
    TagCalls tag(task->temporaryPath.c_str(), task->destinationPath);
    if (Calls().renameat(place.dir.Fd(), task->temporary.c_str(), place.dir.Fd(), task->name.c_str()) != 0) {
      const int renameError = errno;
      tree.Changed(place.dir, unlinked, std::string(), EntryKind::kOther);
      Stop(outcome, CopyStage::kPlace, tag.Result(renameError == EISDIR ? kDosAccessDenied : NameError(renameError)));
      return false;
    }
    task->placed = true;
    stop::Unmark(task->stopMark);
    task->stopMark = -1;
    tree.Changed(place.dir, replacing ? older.hostName : std::string(), task->name, EntryKind::kFile);
    // The directory may have been read while the temporary stood in it.
    tree.Changed(place.dir, task->temporary, std::string(), EntryKind::kOther);
    return true;
  }

  // On a worker: everything that needs no name looked up.
  void Transfer(Task& task, std::vector<char>& buffer) {
    struct stat st;
    UniqueFd source;
    {
      TagCalls tag(task.sourcePath);
      const int error = task.origin->tree->OpenFileToRead(task.origin->dir, task.source, &source, &st);
      if (error != 0) {
        Fail(&task, CopyStage::kSource, tag.Result(SourceError(error)));
        return;
      }
    }
    // Every way out closes the source as a DOS close would.
    struct CloseSource {
      UniqueFd& file;
      const char* path;
      ~CloseSource() {
        if (!file.valid()) return;
        TagCalls tag(path);
        CloseFile(&file);
      }
    } closeSource{source, task.sourcePath};
    // Marked before it is made, so that no signal finds it made but unmarked.
    // On a worker the two are one making, which a signal ending the program
    // waits for (stop_signals.h); once it is ending, nothing more is made.
    const bool worker = workers_.Threaded();
    if (worker && !stop::BeginMaking()) {
      Fail(&task, CopyStage::kTemporary, kDosAccessDenied);
      return;
    }
    task.stopMark = stop::Mark(task.place->dir.Fd(), task.temporary.c_str());
    TagCalls targetTag(task.temporaryPath.c_str());
    UniqueFd target(Calls().openFile(task.place->dir.Fd(), task.temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    const int openError = errno;
    if (worker) stop::EndMaking();
    if (!target.valid()) {
      stop::Unmark(task.stopMark);
      task.stopMark = -1;
      errno = openError;
      if (errno == EEXIST) {
        task.taken = true;
      } else {
        Fail(&task, CopyStage::kTemporary, targetTag.Result(NameError(errno)));
      }
      return;
    }
    task.created = true;
    bool moved;
    {
      TagCalls data(task.sourcePath, task.temporaryPath.c_str(), true);
      moved = Data(task, source.get(), target.get(), st.st_size, buffer);
    }
    if (!moved) {
      {
        TagCalls tag(task.sourcePath);
        CloseFile(&source);
      }
      CloseFile(&target);
      return;
    }

    // The source's date, in the steps DOS keeps it.
    std::uint16_t dosTime = 0, dosDate = 0;
    PackTime(st.st_mtime, &dosTime, &dosDate);
    time_t when = 0;
    if (UnpackTime(dosTime, dosDate, &when)) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
      Calls().futimens(target.get(), times);
    }
    {
      TagCalls tag(task.sourcePath);
      CloseFile(&source);
    }
    if (CloseFile(&target) != 0 && errno != EINTR) Fail(&task, CopyStage::kWrite, targetTag.Result(kDosWriteFault));
  }

  // Moves the bytes the source held when opened, inside the host where it
  // can, and reads and writes where it cannot. False when the file failed
  // or the batch is being stopped.
  bool Data(Task& task, int source, int target, off_t size, std::vector<char>& buffer) {
    off_t copied = 0;
    // A file that tells no size is copied to its end.
    const bool toEnd = size == 0;
    while (inHost_.load(std::memory_order_relaxed) && (toEnd || copied < size)) {
      if (workers_.Stopping()) return false;
      const std::size_t want = static_cast<std::size_t>(
          std::min<off_t>(kCopyPieceBytes, size > copied ? size - copied : kCopyPieceBytes));
      ssize_t n;
      do {
        n = Calls().copy_file_range(source, nullptr, target, nullptr, want, 0);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
          inHost_.store(false, std::memory_order_relaxed);
          break;
        }
        Fail(&task, CopyStage::kWrite, Full(errno) ? kDosDiskFull : kDosWriteFault);
        return false;
      }
      if (n == 0) return true;  // the source is shorter now than it was
      copied += n;
      if (!Moved(task, n)) return false;
    }
    if (copied == size && !toEnd) return true;
    // Without the host's copy: everything from where it stopped to the end.
    if (buffer.size() < kCopyPieceBytes) {
      try {
        buffer.resize(kCopyPieceBytes);
      } catch (const std::bad_alloc&) {
        Fail(&task, CopyStage::kRead, kDosInsufficientMemory);
        return false;
      }
    }
    for (;;) {
      if (workers_.Stopping()) return false;
      ssize_t got = Calls().read(source, buffer.data(), kCopyPieceBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Fail(&task, CopyStage::kRead, kDosReadFault);
        return false;
      }
      if (got == 0) return true;
      for (ssize_t put = 0; put < got;) {
        const ssize_t n = Calls().write(target, buffer.data() + put, static_cast<std::size_t>(got - put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          Fail(&task, CopyStage::kWrite, n == 0 || Full(errno) ? kDosDiskFull : kDosWriteFault);
          return false;
        }
        put += n;
      }
      if (!Moved(task, got)) return false;
    }
  }

  // After each piece; false when the batch stops. Without worker threads
  // the watcher hears of it at once.
  bool Moved(Task& task, ssize_t bytes) {
    task.copied.fetch_add(static_cast<std::uint64_t>(bytes), std::memory_order_relaxed);
    if (workers_.Threaded()) {
      workers_.Moved();
      return true;
    }
    return Report();
  }

  CopyWatch& watch_;
  const TreePathOf& pathOf_;
  std::map<Key, std::shared_ptr<Directory>> directories_;
  std::map<DirId, int> destinations_;  // directories where files under way are to be put
  std::atomic<bool> inHost_{true};  // until the host says it cannot copy between these files
  bool cancelled_ = false;          // the watcher stopped the batch
  std::deque<Task> tasks_;  // from the one in hand on, in their order
  std::size_t next_ = 0;    // the first job that has no task yet
  std::uint64_t moves_ = 0;  // the workers' count of moves when last reported
  // Declared last, so that the workers end before anything they use goes.
  CopyWorkers workers_;
};

}  // namespace

CopyOutcome CopyOnHost(const CopyJob* jobs, std::size_t count, CopyWatch& watch, const TreePathOf& pathOf,
                       unsigned threads) {
  HostCopy copy(watch, pathOf, threads);
  return copy.Run(jobs, count);
}

}  // namespace host::dos
