// Opening a drive's media: each path as the kind it is on the host.
#include "host/dos/pc/drive_media.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/dos/calls/host_calls.h"
#include "host/dos/drive/quoted_text.h"
#include "host/dos/kinds/host_dir/host_directory_drive.h"
#include "host/dos/kinds/image_drive.h"

namespace host::dos {
namespace {

// A drive that is there but cannot be used (its image is held by another
// program): every call finds it not ready.
class NotReadyDrive final : public DriveKind {
 public:
  bool InUse() const override { return true; }
  int Info(DriveInfo*) override { return kDosNotReady; }
  int Label(std::string*) override { return kDosNotReady; }
  int FindDirectory(const std::vector<std::string>&, std::vector<std::string>*) override { return kDosNotReady; }
  int GetDirectoryIdentity(const std::vector<std::string>&, DirectoryIdentity*) override { return kDosNotReady; }
  int Open(const DrivePath&, int, std::unique_ptr<DriveFile>*) override { return kDosNotReady; }
  int Create(const DrivePath&, std::uint8_t, std::unique_ptr<DriveFile>*) override { return kDosNotReady; }
  int Delete(const DrivePath&) override { return kDosNotReady; }
  int Rename(const DrivePath&, const DrivePath&) override { return kDosNotReady; }
  int Replace(const DrivePath&, const DrivePath&) override { return kDosNotReady; }
  int MakeDirectory(const DrivePath&) override { return kDosNotReady; }
  int RemoveDirectory(const DrivePath&) override { return kDosNotReady; }
  int GetAttributes(const DrivePath&, std::uint8_t*) override { return kDosNotReady; }
  int SetAttributes(const DrivePath&, std::uint8_t) override { return kDosNotReady; }
  int List(const std::vector<std::string>&, const std::function<bool(const std::string&)>&,
           std::vector<FoundEntry>*) override {
    return kDosNotReady;
  }
};

std::string BaseNameOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string VariableOf(int drive, std::size_t index) {
  std::string name = std::string("ZKMEDIA_DRIVE_") + static_cast<char>('A' + drive);
  if (index > 0) name += "_" + std::to_string(index + 1);
  return name;
}

}  // namespace

bool OpenDriveSet(int drive, const std::string& first, const std::vector<std::string>& more,
                  const std::shared_ptr<ListingCache>& shared,
                  ImagesInDrives& seen, DriveSet* out, std::string* error) {
  const bool isSet = !more.empty();
  DriveSet set;
  for (std::size_t i = 0; i <= more.size(); ++i) {
    const std::string& path = i == 0 ? first : more[i - 1];
    const std::string variable = VariableOf(drive, i);
    DriveSet::Medium medium;
    medium.baseName = BaseNameOf(path);
    struct stat st;
    const bool exists = Calls().fstatat(AT_FDCWD, path.c_str(), &st, 0) == 0;
    if (!exists && isSet) {
      // A set is a stack of disks beside the drive: one that is not there
      // is a mistake in the set, not an empty drive.
      if (error) *error = variable + ": " + EscapeText(path) + ": not there (every disk of a set must be)";
      return false;
    }
    if (!exists || S_ISDIR(st.st_mode)) {
      // A missing path alone is a drive without its diskette, as a missing
      // directory is.
      // A set's directories keep listings of their own, made afresh each
      // time one is put in; a lone directory shares the drives'.
      medium.kind = CreateHostDirectoryDrive(path, isSet ? nullptr : shared);
      set.Add(std::move(medium));
      continue;
    }
    // Two drives (or two disks of a set) over one image would each lock it
    // against the other: a mistake in the configuration, said as one.
    auto placed = seen.emplace(std::make_pair(st.st_dev, st.st_ino), variable);
    if (!placed.second) {
      if (error) *error = variable + ": " + EscapeText(path) + ": the same image as " + placed.first->second;
      return false;
    }
    std::string reason;
    switch (OpenImageDrive(path, &medium.kind, &reason)) {
      case ImageOpening::kReady:
        break;
      case ImageOpening::kDamaged:
        // Usable to read; written to, the damage would spread to other
        // files. The user is told once, and what to run.
        std::fprintf(stderr, "zkmedia: %s: %s is damaged (%s); opened read-only: run fsck.fat\n", variable.c_str(),
                     EscapeText(medium.baseName).c_str(), reason.c_str());
        break;
      case ImageOpening::kInUse:
        // The drive (or this disk of it) is there, not ready; the user is
        // told why, once.
        std::fprintf(stderr, "zkmedia: %s: %s is in use by another program\n", variable.c_str(),
                     EscapeText(medium.baseName).c_str());
        medium.kind = std::make_unique<NotReadyDrive>();
        break;
      case ImageOpening::kRefused:
        if (error) *error = variable + ": " + EscapeText(path) + ": " + reason;
        return false;
    }
    set.Add(std::move(medium));
  }
  *out = std::move(set);
  return true;
}

}  // namespace host::dos
