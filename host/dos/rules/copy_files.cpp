// The batch copy through the per-file calls, for every service that has no
// shorter way: test doubles, decorators, and the rules for a batch that
// touches an image.
#include <map>
#include <memory>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/temporary_names.h"

namespace host::dos {
namespace {

// The directory part of a DOS path: "C:\A\B.TXT" gives "C:\A", "C:B.TXT" "C:".

bool IsNotFound(int err) { return err == kDosFileNotFound || err == kDosPathNotFound; }

class PerFileCopy {
 public:
  PerFileCopy(Dos& dos, CopyWatch& watch) : dos_(dos), watch_(watch) {}

  CopyOutcome Run(const CopyJob* jobs, std::size_t count) {
    CopyOutcome outcome;
    for (; outcome.done < count; ++outcome.done) {
      if (!watch_.Starting(outcome.done)) {
        outcome.cancelled = true;
        break;
      }
      Pending pending(dos_);
      const Stop stop = One(outcome.done, jobs[outcome.done], &pending);
      if (stop.cancelled || stop.stage != CopyStage::kNone) {
        outcome.cancelled = stop.cancelled;
        outcome.stage = stop.stage;
        outcome.error = stop.error;
        const std::string temporary = pending.temporary;
        const int dropped = pending.Drop();
        if (dropped != kDosOk) {
          outcome.leftBehind = temporary;
          outcome.leftError = dropped;
        }
        break;
      }
    }
    return outcome;
  }

 private:
  struct Stop {
    CopyStage stage = CopyStage::kNone;
    int error = kDosOk;
    bool cancelled = false;
  };

  // The handles and the temporary of the file in hand; whichever way its
  // copy ends (an exception from the watcher included), nothing stays open
  // and no temporary stays behind.
  struct Pending {
    explicit Pending(Dos& d) : dos(d) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    Dos& dos;
    int source = -1;
    int target = -1;
    std::string temporary;
    ~Pending() { Drop(); }
    // Closes the handles and removes the temporary; the removal's error
    // when it stays (its disk damaged, or that one write failing).
    int Drop() {
      if (source >= 0) dos.Close(source);
      if (target >= 0) dos.Close(target);
      source = target = -1;
      if (temporary.empty()) return kDosOk;
      const int err = dos.Delete(temporary.c_str());
      // A delete that failed after its entry went (freeing the clusters,
      // say) left only lost clusters: the temporary is gone all the same.
      std::uint8_t attrib = 0;
      const bool gone = IsNotFound(err) || (err != kDosOk && IsNotFound(dos.GetAttributes(temporary.c_str(), &attrib)));
      temporary.clear();
      return gone ? kDosOk : err;
    }
  };

  static Stop At(CopyStage stage, int error) { return Stop{stage, error, false}; }

  Stop One(std::size_t index, const CopyJob& job, Pending* pending) {
    int err = dos_.Open(job.source, kOpenRead, &pending->source);
    if (err != kDosOk) return At(CopyStage::kSource, err);
    const std::string destination = job.destination;
    const std::string dir = DosDirectoryOf(destination);
    std::string temporary;
    err = Temporary(dir, &temporary);
    if (err != kDosOk) return At(IsNotFound(err) ? CopyStage::kDirectory : CopyStage::kTemporary, err);
    // Marked before it is made; the rename or delete that ends it drops the mark.
    dos_.RemoveOnStop(temporary.c_str(), true);
    err = dos_.Create(temporary.c_str(), 0, &pending->target);
    if (err != kDosOk) {
      dos_.RemoveOnStop(temporary.c_str(), false);
      return At(IsNotFound(err) ? CopyStage::kDirectory : CopyStage::kTemporary, err);
    }
    pending->temporary = temporary;
    Stop stop = Data(index, pending->source, pending->target);
    if (stop.cancelled || stop.stage != CopyStage::kNone) return stop;
    std::uint16_t time = 0, date = 0;
    if (dos_.GetFileTime(pending->source, &time, &date) == kDosOk) {
      // The date is the copy's too: one that cannot be written fails it.
      err = dos_.SetFileTime(pending->target, time, date);
      if (err != kDosOk) return At(CopyStage::kWrite, err);
    }
    dos_.Close(pending->source);
    pending->source = -1;
    err = dos_.Close(pending->target);
    pending->target = -1;
    if (err != kDosOk) return At(CopyStage::kWrite, err);
    err = PutInPlace(temporary, destination);
    if (err != kDosOk) return At(CopyStage::kPlace, err);
    pending->temporary.clear();
    return Stop{};
  }

  // A name in the directory that nothing holds; the same name serves every
  // file of that directory, since each rename frees it again.
  int Temporary(const std::string& dir, std::string* out) {
    auto known = temporaries_.find(dir);
    if (known != temporaries_.end()) {
      *out = known->second;
      return kDosOk;
    }
    for (int n = 0; n < kTemporaryNames; ++n) {
      const std::string path = DosPathIn(dir, TemporaryName(n));
      std::uint8_t attrib = 0;
      const int err = dos_.GetAttributes(path.c_str(), &attrib);
      if (err == kDosPathNotFound) return err;  // no such directory
      if (err == kDosFileNotFound) {
        temporaries_[dir] = path;
        *out = path;
        return kDosOk;
      }
    }
    return kDosFileExists;
  }

  Stop Data(std::size_t index, int source, int target) {
    for (;;) {
      std::uint32_t got = 0;
      int err = kDosInvalidFunction;
      if (inHost_) {
        err = dos_.CopyBytes(source, target, kCopyPieceBytes, &got);
        if (err == kDosInvalidFunction) inHost_ = false;
        if (err != kDosOk && err != kDosInvalidFunction) return At(CopyStage::kWrite, err);
      }
      if (!inHost_) {
        if (!buffer_) buffer_.reset(new char[kCopyPieceBytes]);
        err = dos_.Read(source, buffer_.get(), kCopyPieceBytes, &got);
        if (err != kDosOk) return At(CopyStage::kRead, err);
        if (got > 0) {
          std::uint32_t put = 0;
          err = dos_.Write(target, buffer_.get(), got, &put);
          if (err == kDosOk && put != got) err = kDosDiskFull;
          if (err != kDosOk) return At(CopyStage::kWrite, err);
        }
      }
      if (got == 0) return Stop{};
      if (!watch_.Copied(index, got)) return Stop{CopyStage::kNone, kDosOk, true};
    }
  }

  // Renames the finished temporary, or puts it in the place of an older
  // file of that name (read-only or not, never a directory) in one step,
  // so that the name holds the older file or the new one, whole, at every
  // moment. The new file keeps the attributes it was made with.
  int PutInPlace(const std::string& temporary, const std::string& destination) {
    int err = dos_.Rename(temporary.c_str(), destination.c_str());
    if (err == kDosOk) return kDosOk;
    std::uint8_t older = 0;
    if (dos_.GetAttributes(destination.c_str(), &older) != kDosOk) return err;
    if ((older & kAttrDirectory) != 0) return kDosAccessDenied;
    std::uint8_t made = 0;
    if (int e = dos_.GetAttributes(temporary.c_str(), &made)) return e;
    made &= static_cast<std::uint8_t>(~kAttrDirectory);
    // A replace hands the older file's attributes on to the new one (and
    // refuses a read-only file): the older file takes the new one's first.
    if (older != made) {
      if (int e = dos_.SetAttributes(destination.c_str(), made)) return e;
    }
    err = dos_.Replace(temporary.c_str(), destination.c_str());
    if (err == kDosInvalidFunction) {
      // A service that cannot replace: the older file goes, then the rename.
      err = dos_.Delete(destination.c_str());
      if (err == kDosOk) err = dos_.Rename(temporary.c_str(), destination.c_str());
      return err;
    }
    if (err != kDosOk && older != made) dos_.SetAttributes(destination.c_str(), older);
    return err;
  }

  Dos& dos_;
  CopyWatch& watch_;
  std::unique_ptr<char[]> buffer_;
  bool inHost_ = true;  // until the service says it cannot copy by itself
  std::map<std::string, std::string> temporaries_;
};

}  // namespace

CopyOutcome Dos::CopyFiles(const CopyJob* jobs, std::size_t count, CopyWatch& watch) {
  PerFileCopy copy(*this, watch);
  return copy.Run(jobs, count);
}

}  // namespace host::dos
