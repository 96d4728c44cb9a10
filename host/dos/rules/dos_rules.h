// The DOS rules as a service, made over the drive sets they are given:
// who builds those sets (the virtual PC, from its variables) is not theirs
// to know.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/rules/drive_set.h"

namespace host::dos {

// What the rules start with besides their drives.
struct RulesSettings {
  // A cap on the free bytes each drive reports.
  std::array<std::optional<std::uint64_t>, 26> freeCaps;
  int defaultDrive = 2;  // C:
  // DOS current directory at start; empty: the host current directory's
  // place inside the default drive, else its root.
  std::string cwd;
  // The DOS environment, names in capitals.
  std::map<std::string, std::string> environment;
  // Worker threads of the batch copy; unset, as many as the machine gives.
  std::optional<unsigned> copyThreads;
  // Every change of disk is asked of the user.
  bool diskPromptsAlways = false;
};

// The rules over `sets` (index 0 = A:).
std::unique_ptr<Dos> MakeDosRules(const RulesSettings& settings, std::array<DriveSet, 26> sets);

}  // namespace host::dos
