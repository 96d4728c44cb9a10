// The FAT image kind of drive over fat::Volume. The volume already speaks
// DOS errors; what is left here is the drive's shape of a call (parsed
// paths, 64-bit offsets) and the few answers DOS gives that the volume
// leaves to its caller: the root is never a file, a write-protected
// diskette still opens files for writing (the writes fail), a directory
// that cannot grow refuses with access denied.
#include "host/dos/kinds/fat_image/fat_image_drive.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/dos/calls/host_calls.h"
#include "host/dos/drive/directory_identity.h"
#include "host/dos/drive/dos_time.h"

namespace host::dos {
namespace {

constexpr std::uint64_t kLargestFile = std::numeric_limits<std::uint32_t>::max();

void HostClock(std::uint16_t* time, std::uint16_t* date) { PackTime(std::time(nullptr), time, date); }

std::string Join(const std::vector<std::string>& directory, const std::string& name = std::string()) {
  std::string path;
  for (const std::string& part : directory) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  if (!name.empty()) {
    if (!path.empty()) path += '\\';
    path += name;
  }
  return path;
}

std::string Join(const DrivePath& path) { return Join(path.directory, path.name); }

class FatDriveFile final : public DriveFile {
 public:
  // `writeProtected`: opened for writing on a write-protected image, so
  // the volume's file is a reading one and every change fails with 19.
  FatDriveFile(std::unique_ptr<fat::File> file, bool writeProtected)
      : file_(std::move(file)), writeProtected_(writeProtected) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    *done = 0;
    if (offset >= kLargestFile) return kDosOk;
    return file_->ReadAt(static_cast<std::uint32_t>(offset), buffer, count, done);
  }

  int WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    *done = 0;
    if (count == 0) return kDosOk;
    if (writeProtected_) return kDosWriteProtect;
    // No FAT file reaches 4 GiB: what lies beyond is a full disk.
    if (offset >= kLargestFile) return kDosOk;
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kLargestFile - offset));
    return file_->WriteAt(static_cast<std::uint32_t>(offset), buffer, count, done);
  }

  int Size(std::uint64_t* out) override {
    *out = file_->Size();
    return kDosOk;
  }

  int Truncate(std::uint64_t size) override {
    if (writeProtected_) return kDosWriteProtect;
    if (size > kLargestFile) return kDosDiskFull;
    return file_->Truncate(static_cast<std::uint32_t>(size));
  }

  int GetTime(std::uint16_t* time, std::uint16_t* date) override {
    file_->GetTime(time, date);
    return kDosOk;
  }

  // From a host file, the bytes go from its descriptor into the image at
  // their clusters without passing through this process.
  int CopyFrom(DriveFile& from, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint32_t count,
               std::uint32_t* done) override {
    *done = 0;
    const int fd = from.HostDescriptor();
    if (fd < 0) return kDosInvalidFunction;
    if (writeProtected_) return kDosWriteProtect;
    std::uint64_t size = 0;
    if (int error = from.Size(&size)) return error;
    if (fromOffset >= size || count == 0) return kDosOk;  // the end of `from`
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size - fromOffset));
    if (toOffset >= kLargestFile) return kDosDiskFull;
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kLargestFile - toOffset));
    if (int error = file_->CopyIn(fd, fromOffset, static_cast<std::uint32_t>(toOffset), count, done)) return error;
    // A copy that stops short for want of room says so; a write would
    // only be short, and a copy of none would read as the end.
    return *done == 0 ? kDosDiskFull : kDosOk;
  }

  int SetTime(std::uint16_t time, std::uint16_t date) override { return file_->SetTime(time, date); }
  int Commit() override { return file_->Commit(); }
  // A DOS file's close passes the table's entry for it, as a host file's does.
  int Close() override {
    const int rc = file_->Close();
    if (Calls().closeInImage() != 0 && rc == kDosOk) return kDosInvalidHandle;
    return rc;
  }

 private:
  std::unique_ptr<fat::File> file_;
  bool writeProtected_;
};

class FatImageDrive final : public DriveKind {
 public:
  FatImageDrive(std::unique_ptr<fat::Volume> volume, const ImagePlace& place)
      : volume_(std::move(volume)), place_(place) {
    volume_->SetClock(HostClock);
  }

  int Info(DriveInfo* out) override {
    out->bytesPerCluster = volume_->ClusterBytes();
    out->freeBytes = volume_->FreeBytes();
    out->totalBytes = volume_->TotalBytes();
    return kDosOk;
  }

  int Label(std::string* out) override { return volume_->GetLabel(out); }

  int FindDirectory(const std::vector<std::string>& path, std::vector<std::string>* spelled) override {
    fat::EntryInfo entry;
    if (int error = StatDirectory(path, &entry)) return error;
    // The names arrive normalized, as the volume stores short names.
    if (spelled) *spelled = path;
    return kDosOk;
  }

  int GetDirectoryIdentity(const std::vector<std::string>& path, DirectoryIdentity* out) override {
    fat::EntryInfo entry;
    if (int error = StatDirectory(path, &entry)) return error;
    // The image's inode and the directory's first cluster (0: the root)
    // tell the directories of this image apart.
    *out = ImageDirectoryIdentity(IdentitySpace::kFatImage, place_.device, (place_.node << 16) | entry.cluster);
    return kDosOk;
  }

  int Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) override {
    if (path.IsRoot()) return kDosAccessDenied;
    std::string full = Join(path);
    bool write = (access & 7) != kOpenRead;
    std::unique_ptr<fat::File> file;
    int error = volume_->OpenFile(full, write, &file);
    bool writeProtected = false;
    if (error == kDosWriteProtect && write) {
      // DOS opens a file for writing on a protected diskette; the writes fail.
      writeProtected = true;
      error = volume_->OpenFile(full, false, &file);
    }
    if (error) return error;
    // The file found, its open passes the table's entry, as a host file's does.
    if (Calls().openInImage() != 0) return kDosAccessDenied;
    *out = std::make_unique<FatDriveFile>(std::move(file), writeProtected);
    return kDosOk;
  }

  int Create(const DrivePath& path, std::uint8_t attrib, std::unique_ptr<DriveFile>* out) override {
    if (attrib & (kAttrDirectory | kAttrVolume)) return kDosAccessDenied;
    if (path.IsRoot()) return kDosAccessDenied;
    std::unique_ptr<fat::File> file;
    if (Calls().openInImage() != 0) return kDosAccessDenied;
    if (int error = volume_->CreateFile(Join(path), attrib, &file)) return error;
    *out = std::make_unique<FatDriveFile>(std::move(file), false);
    return kDosOk;
  }

  int Delete(const DrivePath& path) override {
    if (path.IsRoot()) return kDosAccessDenied;
    return volume_->Delete(Join(path));
  }

  int Rename(const DrivePath& from, const DrivePath& to) override {
    if (from.IsRoot() || to.IsRoot()) return kDosAccessDenied;
    return volume_->Rename(Join(from), Join(to));
  }

  int Replace(const DrivePath& from, const DrivePath& to) override {
    if (from.IsRoot() || to.IsRoot()) return kDosAccessDenied;
    return volume_->Replace(Join(from), Join(to));
  }

  int MakeDirectory(const DrivePath& path) override {
    if (path.IsRoot()) return kDosAccessDenied;
    int error = volume_->MakeDirectory(Join(path));
    // A directory that cannot grow refuses the new entry, as DOS does.
    return error == kDosDiskFull ? kDosAccessDenied : error;
  }

  int RemoveDirectory(const DrivePath& path) override {
    if (path.IsRoot()) return kDosCurrentDirectory;
    return volume_->RemoveDirectory(Join(path));
  }

  int GetAttributes(const DrivePath& path, std::uint8_t* out) override {
    fat::EntryInfo entry;
    if (int error = volume_->Stat(Join(path), &entry)) return error;
    *out = path.IsRoot() ? static_cast<std::uint8_t>(kAttrDirectory) : entry.attrib;
    return kDosOk;
  }

  int SetAttributes(const DrivePath& path, std::uint8_t attrib) override {
    if (path.IsRoot()) return kDosAccessDenied;
    return volume_->SetAttributes(Join(path), attrib);
  }

  int List(const std::vector<std::string>& directory, const std::function<bool(const std::string&)>& wanted,
           std::vector<FoundEntry>* out) override {
    out->clear();
    std::vector<fat::EntryInfo> entries;
    if (int error = volume_->List(Join(directory), &entries)) return error;
    for (fat::EntryInfo& entry : entries) {
      if (entry.name.empty() || (wanted && !wanted(entry.name))) continue;
      FoundEntry found;
      found.name = std::move(entry.name);
      found.attrib = entry.attrib;
      found.time = entry.time;
      found.date = entry.date;
      found.size = (entry.attrib & (kAttrDirectory | kAttrVolume)) ? 0 : entry.size;
      out->push_back(std::move(found));
    }
    return kDosOk;
  }

  int Flush() override { return volume_->Flush(); }

 private:
  int StatDirectory(const std::vector<std::string>& path, fat::EntryInfo* out) {
    int error = volume_->Stat(Join(path), out);
    if (error == kDosFileNotFound) return kDosPathNotFound;
    if (error) return error;
    return (out->attrib & kAttrDirectory) ? kDosOk : kDosPathNotFound;
  }

  std::unique_ptr<fat::Volume> volume_;
  ImagePlace place_;
};

}  // namespace

std::unique_ptr<DriveKind> MakeFatImageDrive(std::unique_ptr<fat::Volume> volume, const ImagePlace& place) {
  return std::make_unique<FatImageDrive>(std::move(volume), place);
}

}  // namespace host::dos
