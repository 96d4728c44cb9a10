// A distribution whose copy takes long enough to be interrupted: many
// large files added to the base product of the sample media, each with
// its own first bytes so a copy cut short cannot pass for a complete one.
#pragma once

#include <cstdio>
#include <string>

#include "tests/e2e/setup_run.h"

namespace e2e {

inline constexpr int kSlowFiles = 300;
inline constexpr std::uintmax_t kSlowFileBytes = 1u << 20;

inline std::string SlowFileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "BIG%04d.DAT", i);
  return name;
}

// Adds the files to the [install] section of the media's INF.
inline void MakeCopySlow(const SetupPc& pc) {
  fs::path inf = pc.Media() / "zkwin.inf";
  std::string text = zktest::ReadWhole(inf);
  std::string lines;
  for (int i = 0; i < kSlowFiles; ++i) {
    std::string name = SlowFileName(i);
    lines += "1, " + name + "\n";
    fs::path file = pc.Media() / name;
    zktest::WriteWhole(file, name + '\n');
    fs::resize_file(file, kSlowFileBytes);  // sparse: cheap to make, full size to copy
  }
  const std::size_t anchor = text.find("\n", text.find("1, APPNOTE.WRI"));  // the end of its line
  text.insert(anchor + 1, lines);
  zktest::WriteWhole(inf, text);
}

// The added files in the destination (a directory below C:): how many
// are there, and the names of those that differ from their source.
struct SlowCopyResult {
  int present = 0;
  std::vector<std::string> incomplete;
};

inline SlowCopyResult CheckSlowFiles(const SetupPc& pc, const std::string& destination) {
  SlowCopyResult result;
  for (int i = 0; i < kSlowFiles; ++i) {
    std::string name = SlowFileName(i);
    if (!pc.ExistsC(destination + "/" + name)) continue;
    ++result.present;
    if (pc.ReadC(destination + "/" + name) != zktest::ReadWhole(pc.Media() / name)) result.incomplete.push_back(name);
  }
  return result;
}

// Temporaries anywhere in the virtual PC: the copy's ~STFnnnn.TMP and the
// <name>.$$$ of a file rewritten whole.
inline std::vector<std::string> Temporaries(const SetupPc& pc) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(pc.root())) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.rfind("~STF", 0) == 0 || upper.ends_with(".$$$")) found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace e2e
