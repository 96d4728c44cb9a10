// The virtual PC: drives mapped onto host directories, configured by the
// ZKMEDIA_ environment variables (or built directly by tests).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/memory.h"
#include "host/dos/memory/host_memory.h"
#include "host/dos/speaker.h"

namespace host::dos {

struct VirtualPcConfig {
  // Host directory that is the root of each drive (index 0 = A:), or the
  // image file or block device that is its medium; unset drives are absent.
  std::array<std::optional<std::string>, 26> driveRoots;
  // ZKMEDIA_DRIVE_<L>_2, _3, ...: the further members of the drive's set
  // of disks, in order (driveRoots is the first, in the drive at start).
  std::array<std::vector<std::string>, 26> moreMembers;
  // ZKMEDIA_DISK_PROMPTS=always: the host never picks a member itself;
  // every change of disk is asked of the user.
  bool diskPromptsAlways = false;
  // ZKMEDIA_DRIVE_<L>_FREE: a cap on the free bytes a drive reports.
  std::array<std::optional<std::uint64_t>, 26> freeCaps;
  int defaultDrive = 2;  // C:
  // DOS current directory at start ("C:\WORK"); empty means the host
  // current directory's place inside the default drive, else its root.
  std::string cwd;
  // The DOS environment, names in capitals.
  std::map<std::string, std::string> environment;
  // ZKMEDIA_COPY_THREADS: worker threads of the batch copy, 0 to 4; unset,
  // as many as the machine has processors, up to 4 (none on one).
  std::optional<unsigned> copyThreads;
};

// Reads the ZKMEDIA_DRIVE_<L>, ZKMEDIA_DRIVE_<L>_<N>, ZKMEDIA_DRIVE_<L>_FREE,
// ZKMEDIA_DISK_PROMPTS, ZKMEDIA_DEFAULT_DRIVE,
// ZKMEDIA_CWD, ZKMEDIA_COPY_THREADS and ZKMEDIA_ENV_<NAME> variables of envp. A malformed value
// gives false with a message naming the variable.
bool ParseVirtualPcConfig(char** envp, VirtualPcConfig* config, std::string* error);

// The value of variable `name` in a process environment (envp), null when
// it is not set.
const char* FindVariable(char** envp, const char* name);

// The DOS services over the configured drives: a host directory, or an
// image when the variable names a file or block device; a drive with more
// members holds a set of them. Null, with a message naming the variable
// and the reason, for an image refused or a member of a set that is not
// there.
std::unique_ptr<Dos> CreateVirtualPcDos(const VirtualPcConfig& config, std::string* error = nullptr);


// The speaker: the terminal bell when standard error is a terminal, and a
// count of every beep.
std::unique_ptr<Speaker> CreateHostSpeaker();

// What a program's main holds for its whole run: the virtual PC read from
// its environment and installed as the system's services, with the test
// seam of ZKMEDIA_FAULTS (faults.h) applied when that variable is set. A
// malformed variable, or a ZKMEDIA_ name that no program reads
// (variable_names.h), prints its message to standard error and ends the
// process with exit status 125.
class ProgramHost {
 public:
  explicit ProgramHost(char** envp);
  ~ProgramHost();
  ProgramHost(const ProgramHost&) = delete;
  ProgramHost& operator=(const ProgramHost&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline constexpr int kExitBadHostConfig = 125;

}  // namespace host::dos
