// The setup program run as a user runs it: a virtual PC of temporary
// directories (drive C: with a Windows directory, the sample media on A: or
// E:), a response file played by the script front end, the transcript and
// the files the run left read back.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/pty.h"
#include "tests/support/virtual_pc.h"

namespace e2e {

namespace fs = std::filesystem;

enum class Build { kZelkon, kNovx };

struct SetupResult {
  int exitCode = -1;
  std::string transcript;  // with the copy's counts masked (they follow the sample media)
  std::string out;
  std::string err;
};

// Every file and directory below a host directory: relative path to
// content ("<dir>" for a directory).
using Snapshot = std::map<std::string, std::string>;

class SetupPc {
 public:
  explicit SetupPc(Build build);

  // Host paths of the drives.
  fs::path C() const { return root_ / "c"; }
  fs::path Media() const { return media_; }
  const fs::path& root() const { return root_; }

  // Extra variables for the run (ZKMEDIA_WINVER, ZKMEDIA_DRIVE_C_FREE, ...).
  void Set(const std::string& name, const std::string& value) { env_[name] = value; }
  void Unset(const std::string& name) { env_.erase(name); }

  // Files on drive C: by their host path below its root.
  void WriteC(const std::string& relative, const std::string& bytes) const;
  std::string ReadC(const std::string& relative) const;
  bool ExistsC(const std::string& relative) const { return fs::exists(C() / relative); }
  // The file names below a directory of C:, sorted, '/' between parts.
  std::vector<std::string> FilesBelowC(const std::string& relative) const;

  // Makes drive C: a hard-disk image instead: `zkdisk format c.img <size>`
  // (with --whole: no MBR) in the PC's root, then `zkdisk put` of what the
  // C: directory holds now, so a test prepares C: as for any other run and
  // moves it into the image. WriteC and friends go on naming the directory,
  // which is no longer a drive. Returns zkdisk's failure text, empty when
  // both steps worked.
  std::string MakeCImage(const std::string& size, bool whole = false);
  fs::path CImage() const { return root_ / "c.img"; }
  // The image as mtools' -i names it: the partition's offset after an MBR.
  std::string MtoolsImage() const;
  // The FAT volume alone (what fsck.fat takes), copied out of the image as
  // `dd skip=63` does, or the image itself without an MBR.
  fs::path CVolume() const;

  // Plays `responses` in the given build with the given command-line words.
  SetupResult Run(const std::string& responses, const std::vector<std::string>& args);
  // The whole environment of a run that plays `responses` (written to a
  // file in the PC's root), for tests that start the program themselves.
  std::vector<std::string> RunEnvironment(const std::string& responses) const;
  // The environment of a run, as NAME=value (for the pty test).
  std::vector<std::pair<std::string, std::string>> Environment() const;
  std::string Binary() const;
  // The setup program started from A:\ in a pseudo-terminal, with no front
  // end named: the text interface, as a person at a terminal gets it.
  zktest::PtyOptions AtTheTerminal() const;

  Snapshot Take() const;

 private:
  Build build_;
  zktest::TempDir base_;
  fs::path root_;
  fs::path media_;
  std::map<std::string, std::string> env_;
  bool wholeImage_ = false;
};

// The paths (relative to the PC's root) that differ between two snapshots.
std::set<std::string> Changes(const Snapshot& before, const Snapshot& after);

// Changes that are not below one of the allowed prefixes (each a path
// relative to the PC's root, matched as a whole component prefix).
std::set<std::string> ChangesOutside(const Snapshot& before, const Snapshot& after,
                                     const std::vector<std::string>& allowed);

// A host file's bytes (empty when it cannot be read).
std::string ReadHost(const fs::path& path);
// Writes `bytes` as the whole of a host file, leaving holes where 4 KiB
// blocks are zero: disk images are mostly empty, and tests write many.
void WriteSparse(const fs::path& path, const std::string& bytes);
// A sample response file of the build tree (media/responses/<name>).
std::string SampleResponses(const std::string& name);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// True when `wanted` occur in `lines` in this order (not necessarily together).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);
int Count(const std::vector<std::string>& lines, const std::string& line);

}  // namespace e2e
