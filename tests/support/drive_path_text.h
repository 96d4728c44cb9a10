// "SUB\FILE.TXT" as the DOS rules hand it to a kind of drive.
#pragma once

#include <sstream>
#include <string>

#include "host/dos/drive/drive_kind.h"

namespace zktest {

inline host::dos::DrivePath At(const std::string& text) {
  host::dos::DrivePath path;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '\\')) path.directory.push_back(part);
  if (!path.directory.empty()) {
    path.name = path.directory.back();
    path.directory.pop_back();
  }
  return path;
}

}  // namespace zktest
