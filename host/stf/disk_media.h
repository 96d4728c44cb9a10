// The distribution disks as media in drives: whether the disk the copy
// needs is in its drive, and, for a drive that holds a set of disks,
// which member carries it and putting a member in.
#pragma once

#include <string>

namespace host::stf {

// A disk as the copy looks for it: where its files lie and, when the INF
// says so, how the medium is known (see InfDisk).
struct WantedDisk {
  std::string directory;  // DOS path of the disk's files
  std::string volume;     // empty: any label
  std::string tag;        // empty: no tag file asked for
  bool Identified() const { return !volume.empty() || !tag.empty(); }
};

// The drive of a DOS path (the current drive when it names none).
int DriveOfPath(const std::string& path);

// True when the disk is in its drive: its directory is there and the
// medium in the drive has its label and tag file.
bool DiskIsThere(const WantedDisk& disk);

// The set of disks of a drive, as the copy sees it: how many members
// (1 without a set), the one in the drive, and whether the host may pick
// one itself.
struct SetInDrive {
  int members = 1;
  int inDrive = 1;
  bool hostChooses = false;
  bool IsSet() const { return members > 1; }
};
SetInDrive SetOf(int drive);

// The member of the drive's set that carries an identified disk, other
// than the one in the drive; 0 when none does.
int MemberCarrying(int drive, const WantedDisk& disk);

// The first member (in set order) other than the one in the drive whose
// root holds `name`; 0 when none does.
int MemberHolding(int drive, const std::string& name);

// The base name of a member's host file or directory ("" if unknown).
std::string MemberName(int drive, int member);

// What the disk prompt says of the drive: "disk 2 of 3 \"DISK2.IMG\" is in
// A:", or empty for a drive without a set.
std::string InDriveText(int drive);

}  // namespace host::stf
