// The CD image kind of drive over iso::Volume. A CD cannot be written:
// every change fails with the write-protect error, and so does opening a
// file for writing. Names are the volume's as a CD-ROM driver shows them;
// those that are not valid 8.3 names get the host directories' stable
// aliases (AssignDosNames over the directory's names), which on a medium
// that never changes are the same on every reading.
#include "host/dos/kinds/cd_image/iso_image_drive.h"

#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/dos/calls/host_calls.h"
#include "host/dos/drive/directory_identity.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_time.h"

namespace host::dos {
namespace {

constexpr std::uint64_t kLargestFile = std::numeric_limits<std::uint32_t>::max();
// Listings kept at once; past that they are all read again as needed.
constexpr std::size_t kMaxListings = 256;

std::uint8_t AttributesOf(const iso::Entry& entry) {
  std::uint8_t attrib = kAttrReadOnly;
  if (entry.directory) attrib |= kAttrDirectory;
  if (entry.hidden) attrib |= kAttrHidden;
  return attrib;
}

// The DOS date and time of a record: its moment in the host's local time,
// as a host directory shows the file the CD was made from. An invalid date
// gives DOS's first day.
void DosTimeOf(const iso::Entry& entry, std::uint16_t* time, std::uint16_t* date) {
  if (!entry.dated) {
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  PackTime(static_cast<time_t>(entry.utcSeconds), time, date);
}

FoundEntry Found(const std::string& name, const iso::Entry& entry) {
  FoundEntry found;
  found.name = name;
  found.attrib = AttributesOf(entry);
  DosTimeOf(entry, &found.time, &found.date);
  found.size = entry.directory ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size, kLargestFile));
  return found;
}

// One directory as read: its records in order and the DOS name of each
// named one.
struct Listing {
  std::vector<iso::Entry> entries;
  std::vector<std::string> dosNames;  // index for index; empty for "." and ".." and the unnamed
  std::unordered_map<std::string, std::size_t> byName;
};

class IsoDriveFile final : public DriveFile {
 public:
  IsoDriveFile(iso::Volume& volume, iso::Entry entry) : volume_(volume), entry_(std::move(entry)) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    *done = 0;
    if (offset >= entry_.size) return kDosOk;
    return volume_.ReadFile(entry_, offset, buffer, count, done);
  }
  int WriteAt(std::uint64_t, const void*, std::uint32_t, std::uint32_t* done) override {
    *done = 0;
    return kDosWriteProtect;
  }
  int Size(std::uint64_t* out) override {
    *out = entry_.size;
    return kDosOk;
  }
  int Truncate(std::uint64_t) override { return kDosWriteProtect; }
  int GetTime(std::uint16_t* time, std::uint16_t* date) override {
    DosTimeOf(entry_, time, date);
    return kDosOk;
  }
  int SetTime(std::uint16_t, std::uint16_t) override { return kDosWriteProtect; }
  int Commit() override { return kDosOk; }
  // A DOS file's close passes the table's entry for it, as a host file's does.
  int Close() override { return Calls().closeInImage() != 0 ? kDosInvalidHandle : kDosOk; }

 private:
  iso::Volume& volume_;
  iso::Entry entry_;
};

class IsoImageDrive final : public DriveKind {
 public:
  IsoImageDrive(std::unique_ptr<iso::Volume> volume, const ImagePlace& place)
      : volume_(std::move(volume)), place_(place) {}

  // The volume is read-only and its reads are preads of the image at the
  // extents each open file holds.
  bool ReadsInParallel() const override { return true; }
  int Info(DriveInfo* out) override {
    out->bytesPerCluster = iso::kSectorBytes;
    out->freeBytes = 0;
    out->totalBytes = volume_->VolumeBytes();
    return kDosOk;
  }

  int Label(std::string* out) override {
    *out = volume_->Label();
    return kDosOk;
  }

  int FindDirectory(const std::vector<std::string>& path, std::vector<std::string>* spelled) override {
    iso::Entry directory;
    if (int error = ResolveDirectory(path, &directory)) return error;
    if (spelled) *spelled = path;
    return kDosOk;
  }

  int GetDirectoryIdentity(const std::vector<std::string>& path, DirectoryIdentity* out) override {
    iso::Entry directory;
    if (int error = ResolveDirectory(path, &directory)) return error;
    // The image's inode and the directory's extent tell the directories
    // of this image apart.
    *out = ImageDirectoryIdentity(IdentitySpace::kCdImage, place_.device,
                                  (place_.node << 32) | directory.extents.front().block);
    return kDosOk;
  }

  int Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) override {
    if (path.IsRoot()) return kDosAccessDenied;
    iso::Entry entry;
    if (int error = Resolve(path, &entry)) return error;
    if (entry.directory) return kDosAccessDenied;
    if ((access & 7) != kOpenRead) return kDosWriteProtect;
    if (entry.size > kLargestFile) return kDosFileTooLarge;
    if (Calls().openInImage() != 0) return kDosAccessDenied;
    *out = std::make_unique<IsoDriveFile>(*volume_, std::move(entry));
    return kDosOk;
  }

  int Create(const DrivePath&, std::uint8_t, std::unique_ptr<DriveFile>*) override { return kDosWriteProtect; }
  int Delete(const DrivePath&) override { return kDosWriteProtect; }
  int Rename(const DrivePath&, const DrivePath&) override { return kDosWriteProtect; }
  int Replace(const DrivePath&, const DrivePath&) override { return kDosWriteProtect; }
  int MakeDirectory(const DrivePath&) override { return kDosWriteProtect; }
  int RemoveDirectory(const DrivePath&) override { return kDosWriteProtect; }
  int SetAttributes(const DrivePath&, std::uint8_t) override { return kDosWriteProtect; }

  int GetAttributes(const DrivePath& path, std::uint8_t* out) override {
    if (path.IsRoot()) {
      *out = kAttrDirectory | kAttrReadOnly;
      return kDosOk;
    }
    iso::Entry entry;
    if (int error = Resolve(path, &entry)) return error;
    *out = AttributesOf(entry);
    return kDosOk;
  }

  int List(const std::vector<std::string>& directory, const std::function<bool(const std::string&)>& wanted,
           std::vector<FoundEntry>* out) override {
    out->clear();
    iso::Entry place;
    if (int error = ResolveDirectory(directory, &place)) return error;
    const Listing* listing = nullptr;
    if (int error = ListingOf(place, &listing)) return error;
    const bool root = directory.empty();
    if (root && !volume_->Label().empty() && (!wanted || wanted(volume_->Label()))) {
      FoundEntry label;
      label.name = volume_->Label();
      label.attrib = kAttrVolume;
      DosTimeOf(volume_->Root(), &label.time, &label.date);
      out->push_back(std::move(label));
    }
    for (std::size_t i = 0; i < listing->entries.size(); i++) {
      const iso::Entry& entry = listing->entries[i];
      std::string name;
      if (entry.kind == iso::Entry::Kind::kNamed) {
        name = listing->dosNames[i];
      } else if (!root) {
        name = entry.name;
      }
      if (name.empty() || (wanted && !wanted(name))) continue;
      out->push_back(Found(name, entry));
      if (entry.kind != iso::Entry::Kind::kNamed) out->back().attrib = kAttrDirectory | kAttrReadOnly;
    }
    return kDosOk;
  }

 private:
  // The listing of a directory, read when it is not kept.
  int ListingOf(const iso::Entry& directory, const Listing** out) {
    const std::uint32_t key = directory.extents.front().block;
    auto kept = listings_.find(key);
    if (kept != listings_.end()) {
      *out = &kept->second;
      return kDosOk;
    }
    Listing listing;
    if (int error = volume_->ReadDirectory(directory, &listing.entries)) return error;
    std::vector<std::string> names;
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < listing.entries.size(); i++) {
      if (listing.entries[i].kind != iso::Entry::Kind::kNamed) continue;
      names.push_back(listing.entries[i].name);
      named.push_back(i);
    }
    std::vector<std::string> dosNames = AssignDosNames(names);
    listing.dosNames.resize(listing.entries.size());
    for (std::size_t j = 0; j < named.size(); j++) {
      if (dosNames[j].empty()) continue;
      listing.dosNames[named[j]] = dosNames[j];
      listing.byName.emplace(dosNames[j], named[j]);
    }
    if (listings_.size() >= kMaxListings) listings_.clear();
    *out = &listings_.emplace(key, std::move(listing)).first->second;
    return kDosOk;
  }

  // The entry `name` names in `directory`; kDosFileNotFound when none.
  int Child(const iso::Entry& directory, const std::string& name, iso::Entry* out) {
    const Listing* listing = nullptr;
    if (int error = ListingOf(directory, &listing)) return error;
    auto it = listing->byName.find(name);
    if (it == listing->byName.end()) return kDosFileNotFound;
    *out = listing->entries[it->second];
    return kDosOk;
  }

  // The directory a path of names leads to. A directory record pointing
  // back at the root or at one of the directories on its own path is a
  // loop in the tree: a damaged image.
  int ResolveDirectory(const std::vector<std::string>& path, iso::Entry* out) {
    iso::Entry at = volume_->Root();
    std::vector<std::uint32_t> visited{at.extents.front().block};
    for (const std::string& name : path) {
      iso::Entry next;
      int error = Child(at, name, &next);
      if (error == kDosFileNotFound) return kDosPathNotFound;
      if (error) return error;
      if (!next.directory) return kDosPathNotFound;
      if (next.extents.size() != 1) return kDosGeneralFailure;
      const std::uint32_t block = next.extents.front().block;
      for (std::uint32_t seen : visited) {
        if (seen == block) return kDosGeneralFailure;
      }
      visited.push_back(block);
      at = std::move(next);
    }
    *out = std::move(at);
    return kDosOk;
  }

  int Resolve(const DrivePath& path, iso::Entry* out) {
    iso::Entry directory;
    if (int error = ResolveDirectory(path.directory, &directory)) return error;
    if (path.name.empty()) {
      *out = std::move(directory);
      return kDosOk;
    }
    return Child(directory, path.name, out);
  }

  std::unique_ptr<iso::Volume> volume_;
  ImagePlace place_;
  std::map<std::uint32_t, Listing> listings_;
};

}  // namespace

std::unique_ptr<DriveKind> MakeIsoImageDrive(std::unique_ptr<iso::Volume> volume, const ImagePlace& place) {
  return std::make_unique<IsoImageDrive>(std::move(volume), place);
}

}  // namespace host::dos
