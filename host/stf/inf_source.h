// The INF source description: which distribution disks there are and, per
// component section, which files to copy from which disk to where.
//
//   ; comment
//   [disks]
//   1 = .,     "Zelkon for Windows Disk 1"     the source directory itself
//   2 = DISK2, "Zelkon for Windows Disk 2"     a subdirectory of it
//   3 = ., "Disk 3", volume=ZKDISK3, tag=DISK3.TAG   known on real media by
//                                              its label and a file at its root
//   [install]
//   1, ZKWIN.EXE, from=PROGRAM\ZKWIN.EX_       copied and renamed
//   2, PIC1.ZKG, dir=SAMPLES                   into a subdirectory
//   3, PIC2.ZKG, size=20480                    its size, known before its disk is in
//
// A file line is: disk id, the name below the destination, then optional
// "dir=" (a subdirectory below the destination), "from=" (the name on
// the disk when it differs) and "size=" (its length in bytes, decimal,
// for the gauge and the space check while its disk is not in the drive).
// Every name is an 8.3 name or a relative path of 8.3 names; anything that
// could leave its directory or names a drive makes the whole description
// invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::stf {

struct InfDisk {
  std::string id;
  std::string directory;  // below the source directory; empty for the source directory itself
  std::string label;      // what the user is asked to insert
  // How the disk is known in its drive, each blank-trimmed, compared
  // without regard to case; empty when not given. Both given: both must
  // match. Neither: the disk is there when its directory is.
  std::string volume{};  // the volume label of the medium
  std::string tag{};     // an 8.3 file at the root of the medium that only this disk holds
  bool Identified() const { return !volume.empty() || !tag.empty(); }
};

struct InfFile {
  std::string disk;         // id of its disk
  std::string destination;  // relative path below the destination directory
  std::string source;       // relative path below the disk's directory
  std::optional<std::uint32_t> size;  // as "size=" says; none when not given
  int line = 0;
};

struct InfSection {
  std::string name;
  std::vector<InfFile> files;
};

struct InfSource {
  std::vector<InfDisk> disks;
  std::vector<InfSection> sections;

  const InfDisk* FindDisk(std::string_view id) const;
  const InfSection* FindSection(std::string_view name) const;  // without regard to case
};

inline constexpr std::size_t kInfMaxBytes = 1 << 20;
inline constexpr std::size_t kInfMaxLine = 255;
inline constexpr std::size_t kInfMaxSectionName = 13;  // the component table's 14-byte field
inline constexpr std::size_t kInfMaxRelativePath = 64;

// Parses the text of an INF. On failure `reason` names the line and the fault.
bool ParseInf(std::string_view text, InfSource* out, std::string* reason);

// Reads and parses the INF at a DOS path through the DOS layer.
bool ReadInf(const std::string& dosPath, InfSource* out, std::string* reason);

}  // namespace host::stf
