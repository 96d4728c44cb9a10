#include "host/stf/copy_engine.h"

#include <map>
#include <memory>
#include <set>

#include "host/dos/dos.h"
#include "host/stf/detection.h"
#include "host/stf/dos_names.h"

namespace host::stf {

namespace {

std::string DosErrorText(int err) { return "DOS error " + std::to_string(err); }

class Run {
 public:
  Run(const std::vector<QueuedFile>& files, CopyObserver& observer)
      : files_(files), observer_(observer), dos_(dos::System()), buffer_(new char[kCopyBufferBytes]) {
    for (const QueuedFile& file : files_) progress_.bytesTotal += file.size;
    progress_.filesTotal = static_cast<int>(files_.size());
  }

  int Go() {
    observer_.Begin(progress_.filesTotal, progress_.bytesTotal);
    int result = kCopyDone;
    for (const QueuedFile& file : files_) {
      result = CopyOne(file);
      if (result != kCopyDone) break;
      ++progress_.filesDone;
    }
    observer_.End(result);
    return result;
  }

 private:
  int Fail(const std::string& reason) {
    observer_.Failed(reason);
    return kCopyFailed;
  }

  // Opens the source, asking for its disk while the disk is not there.
  int OpenSource(const QueuedFile& file, int* handle) {
    for (;;) {
      const int err = dos_.Open(file.source.c_str(), dos::kOpenRead, handle);
      if (err == dos::kDosOk) return kCopyDone;
      const bool missing = err == dos::kDosFileNotFound || err == dos::kDosPathNotFound ||
                           err == dos::kDosNotReady || err == dos::kDosInvalidDrive;
      if (!missing || DirectoryIsPresent(file.diskDirectory)) {
        return Fail("cannot read " + file.source + " (" + DosErrorText(err) + ")");
      }
      if (!observer_.AskForDisk(file.diskLabel, file.diskDirectory)) return kCopyCancelled;
    }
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

  // A name in the file's directory that nothing holds; the same name serves
  // every file of that directory, since each rename frees it again.
  bool TemporaryName(const std::string& destination, std::string* out) {
    const std::string dir = DosDirectoryOf(destination);
    auto known = temporaries_.find(dir);
    if (known != temporaries_.end()) {
      *out = known->second;
      return true;
    }
    for (int n = 0; n < 0x10000; ++n) {
      static const char kHex[] = "0123456789ABCDEF";
      std::string name = "~STF";
      for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 0xf];
      name += ".TMP";
      const std::string path = JoinDos(dir, name);
      std::uint8_t attrib = 0;
      const int err = dos_.GetAttributes(path.c_str(), &attrib);
      if (err == dos::kDosFileNotFound || err == dos::kDosPathNotFound) {
        temporaries_[dir] = path;
        *out = path;
        return true;
      }
    }
    return false;
  }

  // The handles and the temporary of the file in hand; whatever way the
  // copy of that file ends (an exception from the front end included),
  // nothing stays open and no temporary stays behind.
  struct Pending {
    explicit Pending(dos::Dos& d) : dos(d) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    dos::Dos& dos;
    int source = -1;
    int target = -1;
    std::string temporary;
    ~Pending() {
      if (source >= 0) dos.Close(source);
      if (target >= 0) dos.Close(target);
      if (!temporary.empty()) dos.Delete(temporary.c_str());
    }
  };

  int CopyOne(const QueuedFile& file) {
    progress_.file = file.destination;
    if (!observer_.Progressed(progress_)) return kCopyCancelled;

    Pending pending(dos_);
    int result = OpenSource(file, &pending.source);
    if (result != kCopyDone) return result;
    result = MakeParents(file.destination);
    if (result != kCopyDone) return result;
    std::string temporary;
    if (!TemporaryName(file.destination, &temporary)) {
      return Fail("no temporary name is free beside " + file.destination);
    }
    int err = dos_.Create(temporary.c_str(), 0, &pending.target);
    if (err != dos::kDosOk) return Fail("cannot create " + temporary + " (" + DosErrorText(err) + ")");
    pending.temporary = temporary;
    result = CopyData(file, pending.source, pending.target);
    if (result != kCopyDone) return result;
    std::uint16_t time = 0, date = 0;
    if (dos_.GetFileTime(pending.source, &time, &date) == dos::kDosOk) dos_.SetFileTime(pending.target, time, date);
    dos_.Close(pending.source);
    pending.source = -1;
    err = dos_.Close(pending.target);
    pending.target = -1;
    if (err != dos::kDosOk) return Fail("cannot write " + file.destination + " (" + DosErrorText(err) + ")");
    result = PutInPlace(temporary, file.destination);
    if (result == kCopyDone) pending.temporary.clear();
    return result;
  }

  int CopyData(const QueuedFile& file, int source, int target) {
    for (;;) {
      std::uint32_t got = 0;
      int err = dos::kDosInvalidFunction;
      if (inHost_) {
        // The host moves the bytes itself where it can.
        err = dos_.CopyBytes(source, target, kCopyBufferBytes, &got);
        if (err == dos::kDosInvalidFunction) inHost_ = false;
        if (err != dos::kDosOk && err != dos::kDosInvalidFunction) {
          return Fail("cannot copy " + file.source + " to " + file.destination + " (" + ErrorText(err) + ")");
        }
      }
      if (!inHost_) {
        err = dos_.Read(source, buffer_.get(), kCopyBufferBytes, &got);
        if (err != dos::kDosOk) return Fail("cannot read " + file.source + " (" + DosErrorText(err) + ")");
        if (got > 0) {
          std::uint32_t put = 0;
          err = dos_.Write(target, buffer_.get(), got, &put);
          if (err == dos::kDosOk && put != got) err = dos::kDosDiskFull;
          if (err != dos::kDosOk) return Fail("cannot write " + file.destination + " (" + ErrorText(err) + ")");
        }
      }
      if (got == 0) return kCopyDone;
      progress_.bytesDone += got;
      if (progress_.bytesDone > progress_.bytesTotal) progress_.bytesTotal = progress_.bytesDone;
      if (!observer_.Progressed(progress_)) return kCopyCancelled;
    }
  }

  static std::string ErrorText(int err) {
    return err == dos::kDosDiskFull ? std::string("the disk is full") : DosErrorText(err);
  }

  // Renames the finished temporary to the file's name, replacing an older
  // file of that name (read-only or not), never a directory.
  int PutInPlace(const std::string& temporary, const std::string& destination) {
    int err = dos_.Rename(temporary.c_str(), destination.c_str());
    if (err == dos::kDosOk) return kCopyDone;
    std::uint8_t attrib = 0;
    if (dos_.GetAttributes(destination.c_str(), &attrib) == dos::kDosOk) {
      if ((attrib & dos::kAttrDirectory) != 0) {
        return Fail("cannot replace " + destination + ": a directory has that name");
      }
      if (attrib != 0) dos_.SetAttributes(destination.c_str(), 0);
      err = dos_.Delete(destination.c_str());
      if (err == dos::kDosOk) err = dos_.Rename(temporary.c_str(), destination.c_str());
    }
    if (err != dos::kDosOk) return Fail("cannot put " + destination + " in place (" + DosErrorText(err) + ")");
    return kCopyDone;
  }

  const std::vector<QueuedFile>& files_;
  CopyObserver& observer_;
  dos::Dos& dos_;
  std::unique_ptr<char[]> buffer_;
  bool inHost_ = true;  // until the host says it cannot copy by itself
  ui::CopyProgress progress_;
  std::set<std::string> made_;
  std::map<std::string, std::string> temporaries_;
};

}  // namespace

int RunCopy(const std::vector<QueuedFile>& files, CopyObserver& observer) {
  Run run(files, observer);
  return run.Go();
}

}  // namespace host::stf
