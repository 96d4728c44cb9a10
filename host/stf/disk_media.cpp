/*
 * Tells whether the disk an INF entry wants is in its drive, and which member of a drive's disk
 * set would serve instead. DiskIsThere tests the medium in the drive by directory, label and tag
 * file; MemberCarrying and MemberHolding look through the members that are not in the drive.
 * Nothing here changes a disk: the callers get a member number, counted from 1 with 0 for none,
 * and act on it themselves.
 */
#include "host/stf/disk_media.h"

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/stf/detection.h"

namespace host::stf {

namespace {

// Labels as compared: blanks at the ends trimmed, no dot (a directory
// search shows a long label as 8.3, with one), case folded.
std::string LabelKey(std::string_view label) {
  // Dots go before the blanks are trimmed, so "DISK1 ." ends as "DISK1", and "DISK0001.SET"
  // compares equal to "DISK0001SET".
  std::string out;
  for (char c : label) {
    if (c != '.') out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  std::size_t start = 0;
  while (start < out.size() && out[start] == ' ') ++start;
  return dos::FoldName(out.substr(start));
}

std::string RootOf(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":\\"; }

// The label of the medium in the drive, by a directory search for it.
std::string LabelInDrive(int drive) {
  dos::FindData data{};
  const std::string pattern = RootOf(drive) + "*.*";
  // An unreadable drive and a disk without a label both give an empty string.
  if (dos::System().FindFirst(pattern.c_str(), dos::kAttrVolume, &data) != dos::kDosOk) return std::string();
  return data.name;
}

bool TagInDrive(int drive, const std::string& tag) {
  std::uint8_t attrib = 0;
  const std::string path = RootOf(drive) + tag;
  // A directory or a volume label that happens to bear the tag's name does not count.
  return dos::System().GetAttributes(path.c_str(), &attrib) == dos::kDosOk &&
         (attrib & (dos::kAttrDirectory | dos::kAttrVolume)) == 0;
}

// Label and tag must both match when both are given. With neither, every member would pass, which
// is why MemberCarrying checks Identified() first.
bool MemberCarries(int drive, int member, const WantedDisk& disk) {
  dos::Dos& dos = dos::System();
  if (!disk.volume.empty()) {
    dos::DiskMember described{};
    if (dos.GetDiskMember(drive, member, &described) != dos::kDosOk) return false;
    if (LabelKey(described.label) != LabelKey(disk.volume)) return false;
  }
  return disk.tag.empty() || dos.FindOnDiskMember(drive, member, disk.tag.c_str()) == dos::kDosOk;
}

}  // namespace

int DriveOfPath(const std::string& path) {
  const int drive = dos::DosDriveOf(path);
  return drive >= 0 ? drive : dos::System().CurrentDrive();
}

bool DiskIsThere(const WantedDisk& disk) {
  // No directory is the current directory of the current drive (a run
  // started without a source): there whenever that drive is ready.
  dos::Dos& system = dos::System();
  // Only the drive's readiness matters here, so no DriveInfo is passed to be filled.
  const bool present = disk.directory.empty() ? system.GetDriveInfo(system.CurrentDrive(), nullptr) == dos::kDosOk
                                              : DirectoryIsPresent(disk.directory);
  if (!present) return false;
  const int drive = DriveOfPath(disk.directory);
  if (!disk.volume.empty() && LabelKey(LabelInDrive(drive)) != LabelKey(disk.volume)) return false;
  return disk.tag.empty() || TagInDrive(drive, disk.tag);
}

SetInDrive SetOf(int drive) {
  dos::DiskSetState state;
  SetInDrive set;
  // A drive without a set gives the default SetInDrive, which the callers test with IsSet() before
  // they use a member number.
  if (dos::System().GetDiskSet(drive, &state) != dos::kDosOk || state.members < 1) return set;
  set.members = state.members;
  set.inDrive = state.inDrive;
  set.hostChooses = state.hostChooses;
  return set;
}

int MemberCarrying(int drive, const WantedDisk& disk) {
  const SetInDrive set = SetOf(drive);
  if (!set.IsSet() || !disk.Identified()) return 0;
  for (int member = 1; member <= set.members; ++member) {
    // The member in the drive is passed over, and the lowest number wins when several carry the
    // disk.
    if (member != set.inDrive && MemberCarries(drive, member, disk)) return member;
  }
  return 0;
}

int MemberHolding(int drive, const std::string& name) {
  const SetInDrive set = SetOf(drive);
  for (int member = 1; set.IsSet() && member <= set.members; ++member) {
    // PutInTheInfDisk has already failed to find the file on the member in the drive, so only the
    // others are searched.
    if (member != set.inDrive && dos::System().FindOnDiskMember(drive, member, name.c_str()) == dos::kDosOk) {
      return member;
    }
  }
  return 0;
}

std::string MemberName(int drive, int member) {
  dos::DiskMember described{};
  if (dos::System().GetDiskMember(drive, member, &described) != dos::kDosOk) return std::string();
  return described.name;
}

// Gives, for example, disk 2 of 3 "DISK2.IMG" is in A: as a clause that AskForDisk sets into its
// prompt; an empty result makes it leave the sentence out.
std::string InDriveText(int drive) {
  const SetInDrive set = SetOf(drive);
  if (!set.IsSet()) return std::string();
  return "disk " + std::to_string(set.inDrive) + " of " + std::to_string(set.members) + " \"" +
         MemberName(drive, set.inDrive) + "\" is in " + std::string(1, static_cast<char>('A' + drive)) + ":";
}

}  // namespace host::stf
