// The files of a FAT image as mtools reads them out: an independent
// judge of what our FAT code wrote (never read through it).
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/text_lines.h"

namespace fattest {

// The files of an image (`image` as mtools' -i takes it), by DOS path
// below the root, '/' between parts; directories left out.
inline std::set<std::string> MtoolsFiles(const std::string& image) {
  RunResult list = Shell("mdir -/ -b -i " + image + " ::");
  std::set<std::string> files;
  for (const std::string& line : zktest::Lines(list.output))
    if (line.rfind("::/", 0) == 0 && line.back() != '/') files.insert(line.substr(3));
  return files;
}

// A file's bytes as mcopy reads them out of the image.
inline std::string MtoolsBytes(const std::string& image, const std::string& dosPath, const std::filesystem::path& scratch) {
  std::filesystem::path out = scratch / "mtools.out";
  std::filesystem::remove(out);
  RunResult copy = Shell("mcopy -n -i " + image + " '::/" + dosPath + "' " + Quote(out));
  return copy.status == 0 ? zktest::ReadWhole(out) : "<mcopy failed: " + copy.output + ">";
}

}  // namespace fattest
