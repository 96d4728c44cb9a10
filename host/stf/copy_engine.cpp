#include "host/stf/copy_engine.h"

#include <set>
#include <vector>

#include "host/dos/dos.h"
#include "host/stf/detection.h"
#include "host/stf/dos_names.h"

namespace host::stf {

namespace {

std::string DosErrorText(int err) { return "DOS error " + std::to_string(err); }

std::string ErrorText(int err) {
  return err == dos::kDosDiskFull ? std::string("the disk is full") : DosErrorText(err);
}

// The copy hands the files to the DOS layer in batches. A batch stops at a
// file it cannot do; the run then asks for a missing disk or makes missing
// directories and goes on from that file, or fails.
class Run : public dos::CopyWatch {
 public:
  Run(const std::vector<QueuedFile>& files, CopyObserver& observer)
      : files_(files), observer_(observer), dos_(dos::System()) {
    for (const QueuedFile& file : files_) progress_.bytesTotal += file.size;
    progress_.filesTotal = static_cast<int>(files_.size());
    jobs_.reserve(files_.size());
    for (const QueuedFile& file : files_) jobs_.push_back(dos::CopyJob{file.source.c_str(), file.destination.c_str()});
  }

  int Go() {
    observer_.Begin(progress_.filesTotal, progress_.bytesTotal);
    const int result = CopyAll();
    observer_.End(result);
    return result;
  }

  bool Starting(std::size_t job) override {
    const std::size_t index = first_ + job;
    progress_.filesDone = static_cast<int>(index);
    if (index < announced_) return true;  // asked again after a disk or a directory
    announced_ = index + 1;
    progress_.file = files_[index].destination;
    return observer_.Progressed(progress_);
  }

  bool Copied(std::size_t, std::uint32_t bytes) override {
    progress_.bytesDone += bytes;
    if (progress_.bytesDone > progress_.bytesTotal) progress_.bytesTotal = progress_.bytesDone;
    return observer_.Progressed(progress_);
  }

 private:
  int CopyAll() {
    while (first_ < jobs_.size()) {
      const dos::CopyOutcome outcome = dos_.CopyFiles(jobs_.data() + first_, jobs_.size() - first_, *this);
      first_ += outcome.done;
      if (outcome.cancelled) return kCopyCancelled;
      if (first_ >= jobs_.size()) break;
      const int result = Recover(files_[first_], outcome);
      if (result != kCopyDone) return result;
    }
    progress_.filesDone = static_cast<int>(files_.size());
    return kCopyDone;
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
        if (!missing || DirectoryIsPresent(file.diskDirectory)) {
          return Fail("cannot read " + file.source + " (" + DosErrorText(err) + ")");
        }
        return observer_.AskForDisk(file.diskLabel, file.diskDirectory) ? kCopyDone : kCopyCancelled;
      }
      case dos::CopyStage::kDirectory: {
        const std::string dir = DosDirectoryOf(file.destination);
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
    const std::string dir = DosDirectoryOf(path);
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
  std::set<std::string> made_;
};

}  // namespace

int RunCopy(const std::vector<QueuedFile>& files, CopyObserver& observer) {
  Run run(files, observer);
  return run.Go();
}

}  // namespace host::stf
