// A virtual PC for installs from a set of diskette images on A: into a
// FAT16 hard-disk image on C:, made with zkdisk as the README's recipe
// makes it, and judged by fsck.fat and zkdisk afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"
#include "tests/support/fat_judges.h"

namespace e2e {

inline std::string Zkdisk() { return std::string(ZK_BINARY_DIR) + "/bin/zkdisk"; }

// The sample diskette image DISK<n>.IMG, copied into the PC (the run may
// lock and flush it).
inline fs::path SampleDisk(const SetupPc& pc, int n) {
  const fs::path copy = pc.root() / ("DISK" + std::to_string(n) + ".IMG");
  if (!fs::exists(copy)) {
    fs::copy_file(fs::path(ZK_BINARY_DIR) / "media" / "zelkon-disks" / copy.filename(), copy);
  }
  return copy;
}

// Puts the sample images, in this order, on A: as a set.
inline void PutDisksOnA(SetupPc& pc, const std::vector<int>& order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string name = i == 0 ? "ZKMEDIA_DRIVE_A" : "ZKMEDIA_DRIVE_A_" + std::to_string(i + 1);
    pc.Set(name, SampleDisk(pc, order[i]).string());
  }
}

// Makes C: a partitioned 32 MB FAT16 image holding the PC's C: tree (its
// Windows directory); returns zkdisk's complaint, or "" when done.
inline std::string MakeCImage(SetupPc& pc) { return pc.MakeCImage("32M"); }

// fsck.fat over the volume of C:; "" when clean.
inline std::string CheckCImage(const SetupPc& pc) {
  const fattest::RunResult judge = fattest::Shell("fsck.fat -n " + fattest::Quote(pc.CVolume()));
  return judge.status == 0 ? std::string() : judge.output;
}

// The tree below C:\<dos dir> of the image, copied out by zkdisk into a
// host directory: relative path to content.
inline std::map<std::string, std::string> TreeOfC(const SetupPc& pc, const std::string& dosDir) {
  const fs::path out = pc.root() / "c-out";
  fs::remove_all(out);
  fs::create_directories(out);
  std::map<std::string, std::string> tree;
  if (fattest::Shell(Zkdisk() + " get " + fattest::Quote(pc.CImage()) + " '\\" + dosDir + "' " + fattest::Quote(out)).status != 0) {
    return tree;
  }
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), out).generic_string()] = ReadHost(entry.path());
  }
  fs::remove_all(out);
  return tree;
}

// The same for a host directory below the PC's C:.
inline std::map<std::string, std::string> TreeOfHostC(const SetupPc& pc, const std::string& relative) {
  std::map<std::string, std::string> tree;
  const fs::path top = pc.C() / relative;
  if (!fs::is_directory(top)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      tree[fs::path(relative).filename().string() + "/" + fs::relative(entry.path(), top).generic_string()] =
          ReadHost(entry.path());
    }
  }
  return tree;
}

}  // namespace e2e
