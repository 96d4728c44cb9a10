#include "host/stf/copy_engine.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/path_limits.h"
#include "host/stf/detection.h"
#include "host/stf/disk_media.h"
#include "host/dos/drive/dos_paths.h"

namespace host::stf {

namespace {

std::string DosErrorText(int err) { return "DOS error " + std::to_string(err); }

std::string ErrorText(int err) {
  return err == dos::kDosDiskFull ? std::string("the disk is full") : DosErrorText(err);
}

// Appends the names of a DOS path to `names` as DOS resolves them: "." and
// ".." taken away, each name folded and cut to 8.3. False for a name DOS
// refuses.
bool AddNames(std::string_view path, std::vector<std::string>* names) {
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !dos::IsDosSeparator(path[end])) ++end;
    const std::string_view part = path.substr(0, end);
    path = end == path.size() ? std::string_view() : path.substr(end + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names->empty()) names->pop_back();
      continue;
    }
    const std::optional<std::string> name = dos::NormalizeComponent(part);
    if (!name) return false;
    names->push_back(*name);
  }
  return true;
}

// The names from the root of the full path DOS makes of `path`, the
// current directory of its drive before a relative one. False when it
// names no drive the DOS layer knows or holds a name DOS refuses: the copy
// itself then says what is wrong.
bool FullNames(dos::Dos& dos, const std::string& path, std::vector<std::string>* names) {
  std::string_view rest(path);
  int drive = dos.CurrentDrive();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = dos::DosDriveOf(rest);
    if (drive < 0) return false;
    rest.remove_prefix(2);
  }
  names->clear();
  if (rest.empty() || !dos::IsDosSeparator(rest[0])) {
    char current[dos::kMaxDirectoryPath + 1];
    if (dos.GetCurrentDirectory(drive, current, sizeof current) != dos::kDosOk) return false;
    if (!AddNames(current, names)) return false;
  }
  return AddNames(rest, names);
}

// Why a queued file could not be made by DOS, or empty when it could: its
// directory's full path past 64 characters or its own past 79.
std::string TooLongForDos(dos::Dos& dos, const QueuedFile& file) {
  std::vector<std::string> names;
  if (!FullNames(dos, file.destination, &names) || names.empty()) return std::string();
  const std::string name = names.back();
  names.pop_back();
  if (!names.empty()) {
    const std::string last = names.back();
    names.pop_back();
    const std::size_t length = dos::FullPathLength(names, last);
    names.push_back(last);
    if (length > dos::kMaxDirectoryPath) {
      return "the directory of " + file.destination + " is too long for DOS (" + std::to_string(length) +
             " characters, at most " + std::to_string(dos::kMaxDirectoryPath) + ")";
    }
  }
  const std::size_t length = dos::FullPathLength(names, name);
  if (length > dos::kMaxFilePath) {
    return file.destination + " is too long for DOS (" + std::to_string(length) + " characters, at most " +
           std::to_string(dos::kMaxFilePath) + ")";
  }
  return std::string();
}

// The copy hands the files to the DOS layer in batches. A batch stops at a
// file it cannot do; the run then asks for a missing disk or makes missing
// directories and goes on from that file, or fails.
class Run : public dos::CopyWatch {
 public:
  Run(const std::vector<QueuedFile>& files, CopyObserver& observer)
      : files_(files), observer_(observer), dos_(dos::System()), moved_(files.size(), 0), counted_(files.size(), 0) {
    progress_.filesTotal = static_cast<int>(files_.size());
    int sized = 0;
    for (const QueuedFile& file : files_) {
      if (!file.sized) continue;
      progress_.bytesTotal += file.size;
      ++sized;
    }
    progress_.filesUnsized = progress_.filesTotal - sized;
    // A file of unknown size weighs on the bar as an average one of those
    // known; with none known, the bar is the count of files.
    const std::uint64_t share = sized == 0 ? 1 : std::max<std::uint64_t>(1, (progress_.bytesTotal + sized - 1) / sized);
    weight_.reserve(files_.size());
    for (const QueuedFile& file : files_) {
      weight_.push_back(file.sized ? file.size : share);
      progress_.barTotal += weight_.back();
    }
    jobs_.reserve(files_.size());
    for (const QueuedFile& file : files_) jobs_.push_back(dos::CopyJob{file.source.c_str(), file.destination.c_str()});
  }

  int Go() {
    observer_.Begin(progress_);
    const int result = FitsDos() ? CopyAll() : kCopyFailed;
    observer_.End(result);
    return result;
  }

  // The gauge names the file in hand: every file passes in the queue's
  // order, each once, whatever moves ahead of it.
  bool Starting(std::size_t job) override {
    const std::size_t index = first_ + job;
    Placed(index);
    if (index < announced_) return true;  // asked again after a disk or a directory
    announced_ = index + 1;
    progress_.file = files_[index].destination;
    return observer_.Progressed(progress_);
  }

  // Bytes of any file under way, the one in hand or one after it. A file
  // copied again (its batch stopped for a disk or a directory) counts only
  // what goes past its earlier try, so the count never goes back.
  bool Copied(std::size_t job, std::uint32_t bytes) override {
    const std::size_t index = first_ + job;
    moved_[index] += bytes;
    if (moved_[index] <= counted_[index]) return true;
    const std::uint64_t before = Credit(index);
    progress_.bytesDone += moved_[index] - counted_[index];
    counted_[index] = moved_[index];
    if (index >= placed_) progress_.barDone += Credit(index) - before;
    return observer_.Progressed(progress_);
  }

 private:
  // What a file not yet in place gives the bar: its bytes so far, never
  // past its size; nothing for one whose size is not known.
  std::uint64_t Credit(std::size_t index) const {
    return files_[index].sized ? std::min(counted_[index], files_[index].size) : 0;
  }

  // Every file before `index` is in place: each gives the bar its whole
  // weight, whatever its bytes gave.
  void Placed(std::size_t index) {
    for (; placed_ < index; ++placed_) progress_.barDone += weight_[placed_] - Credit(placed_);
    progress_.filesDone = static_cast<int>(index);
  }

  // One batch per disk, each once its disk is in.
  int CopyAll() {
    while (first_ < jobs_.size()) {
      std::size_t end = first_;
      while (end < files_.size() && files_[end].diskOrder == files_[first_].diskOrder) ++end;
      const int ready = EnsureDisk(files_[first_]);
      if (ready != kCopyDone) return ready;
      std::fill(moved_.begin() + static_cast<std::ptrdiff_t>(first_), moved_.end(), 0);
      const dos::CopyOutcome outcome = dos_.CopyFiles(jobs_.data() + first_, end - first_, *this);
      first_ += outcome.done;
      if (outcome.cancelled) return kCopyCancelled;
      if (first_ >= end) continue;
      if (!outcome.leftBehind.empty()) {
        // A temporary that could not be removed is named: said before the
        // failure itself, which the status line then shows.
        if (outcome.leftError == dos::kDosGeneralFailure)
          observer_.Failed(outcome.leftBehind.substr(0, 2) + " is damaged and takes no more writes: " +
                           outcome.leftBehind + " stays on it");
        else
          observer_.Failed("the temporary " + outcome.leftBehind + " could not be removed (" +
                           DosErrorText(outcome.leftError) + ")");
      }
      const int result = Recover(files_[first_], outcome);
      if (result != kCopyDone) return result;
    }
    Placed(files_.size());
    return kCopyDone;
  }

  static WantedDisk WantedOf(const QueuedFile& file) {
    return WantedDisk{file.diskDirectory, file.diskVolume, file.diskTag};
  }

  // A disk known by its medium is looked for before its files: the member
  // that carries it, else the user. A disk known by its directory only is
  // asked for when its first file cannot be opened (Recover).
  int EnsureDisk(const QueuedFile& file) {
    const WantedDisk disk = WantedOf(file);
    if (!disk.Identified()) return kCopyDone;
    const int drive = DriveOfPath(disk.directory);
    bool looked = false;
    while (!DiskIsThere(disk)) {
      if (!looked) {
        looked = true;
        const SetInDrive set = SetOf(drive);
        const int member = set.IsSet() && set.hostChooses ? MemberCarrying(drive, disk) : 0;
        if (member != 0) {
          const int put = Insert(drive, member);
          if (put != kCopyDone) return put;
          continue;
        }
      }
      const int asked = AskForDisk(file);
      if (asked != kCopyDone) return asked;
    }
    return kCopyDone;
  }

  // The prompt; Retry puts the next member of a set in, as a user with a
  // stack of disks would.
  int AskForDisk(const QueuedFile& file) {
    if (!observer_.AskForDisk(file.diskLabel, file.source)) return kCopyCancelled;
    const int drive = DriveOfPath(file.diskDirectory);
    const SetInDrive set = SetOf(drive);
    if (!set.IsSet()) return kCopyDone;
    return Insert(drive, set.inDrive % set.members + 1);
  }

  int Insert(int drive, int member) {
    const int err = dos_.ChangeDisk(drive, member);
    if (err != dos::kDosOk) {
      return Fail("cannot change the disk in " + std::string(1, static_cast<char>('A' + drive)) + ": (" +
                  DosErrorText(err) + ")");
    }
    observer_.Inserted(drive, member, MemberName(drive, member));
    return kCopyDone;
  }

  // Every queued name is measured before the first file moves, so that a
  // destination too deep for DOS leaves nothing half installed.
  bool FitsDos() {
    for (const QueuedFile& file : files_) {
      const std::string reason = TooLongForDos(dos_, file);
      if (!reason.empty()) {
        Fail(reason);
        return false;
      }
    }
    return true;
  }

  int Fail(const std::string& reason) {
    observer_.Failed(reason);
    return kCopyFailed;
  }

  // What a stopped batch means for its file: kCopyDone when it may be tried
  // again, else the end of the run.
  int Recover(const QueuedFile& file, const dos::CopyOutcome& outcome) {
    const int err = outcome.error;
    switch (outcome.stage) {
      case dos::CopyStage::kSource: {
        const bool missing = err == dos::kDosFileNotFound || err == dos::kDosPathNotFound ||
                             err == dos::kDosNotReady || err == dos::kDosInvalidDrive;
        if (!missing || DiskIsThere(WantedOf(file))) {
          return Fail("cannot read " + file.source + " (" + DosErrorText(err) + ")");
        }
        return AskForDisk(file);
      }
      case dos::CopyStage::kDirectory: {
        const std::string dir = dos::DosDirectoryOf(file.destination);
        if (made_.count(dir) == 0) return MakeParents(file.destination);
        return Fail("cannot create a file in " + dir + " (" + DosErrorText(err) + ")");
      }
      case dos::CopyStage::kTemporary:
        if (err == dos::kDosFileExists) return Fail("no temporary name is free beside " + file.destination);
        return Fail("cannot create a temporary file beside " + file.destination + " (" + ErrorText(err) + ")");
      case dos::CopyStage::kRead:
        return Fail("cannot read " + file.source + " (" + DosErrorText(err) + ")");
      case dos::CopyStage::kWrite:
        return Fail("cannot write " + file.destination + " (" + ErrorText(err) + ")");
      case dos::CopyStage::kPlace: {
        std::uint8_t attrib = 0;
        if (dos_.GetAttributes(file.destination.c_str(), &attrib) == dos::kDosOk &&
            (attrib & dos::kAttrDirectory) != 0) {
          return Fail("cannot replace " + file.destination + ": a directory has that name");
        }
        return Fail("cannot put " + file.destination + " in place (" + DosErrorText(err) + ")");
      }
      case dos::CopyStage::kNone:
        break;
    }
    return Fail("cannot copy " + file.source + " to " + file.destination + " (" + DosErrorText(err) + ")");
  }

  // Makes the directories below which `path` lies, as needed.
  int MakeParents(const std::string& path) {
    const std::string dir = dos::DosDirectoryOf(path);
    if (dir.empty() || made_.count(dir) != 0) return kCopyDone;
    if (!DirectoryIsPresent(dir)) {
      const int parent = MakeParents(dir);
      if (parent != kCopyDone) return parent;
      const int err = dos_.MakeDirectory(dir.c_str());
      if (err != dos::kDosOk && !DirectoryIsPresent(dir)) {
        return Fail("cannot make the directory " + dir + " (" + DosErrorText(err) + ")");
      }
    }
    made_.insert(dir);
    return kCopyDone;
  }

  const std::vector<QueuedFile>& files_;
  CopyObserver& observer_;
  dos::Dos& dos_;
  std::vector<dos::CopyJob> jobs_;
  std::size_t first_ = 0;      // the first file of the batch in hand
  std::size_t announced_ = 0;  // files the gauge has been told of
  ui::CopyProgress progress_;
  std::vector<std::uint64_t> moved_;    // bytes of each file in its batch's try
  std::vector<std::uint64_t> counted_;  // bytes of each file in the gauge's count
  std::vector<std::uint64_t> weight_;   // what each file gives the bar once in place
  std::size_t placed_ = 0;              // files in place, in the bar's count
  std::set<std::string> made_;
};

}  // namespace

int RunCopy(const std::vector<QueuedFile>& files, CopyObserver& observer) {
  std::vector<QueuedFile> byDisk = files;
  std::stable_sort(byDisk.begin(), byDisk.end(),
                   [](const QueuedFile& a, const QueuedFile& b) { return a.diskOrder < b.diskOrder; });
  Run run(byDisk, observer);
  return run.Go();
}

}  // namespace host::stf
