// A virtual PC of temporary directories for tests.
#include "tests/support/virtual_pc.h"

#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "tests/support/files.h"

namespace zktest {

// C: is mapped before the boot because Boot() builds the services from config_ as it stands at
// that moment.
VirtualPc::VirtualPc() {
  AddDrive('C');
  Boot();
}

VirtualPc::~VirtualPc() {
  // Uninstall before the services go.
  speakerScope_.reset();
  memoryScope_.reset();
  dosScope_.reset();
}

std::filesystem::path VirtualPc::AddDrive(char letter) {
  // Either case gives the same directory: 'd' and 'D' both become drive_D below base_. Adding a
  // letter again finds its directory in place and keeps the files in it.
  std::filesystem::path dir = base_.path() / (std::string("drive_") + static_cast<char>(std::toupper(letter)));
  std::filesystem::create_directories(dir);
  return MapDrive(letter, dir);
}

std::filesystem::path VirtualPc::MapDrive(char letter, const std::filesystem::path& hostDir) {
  // 'c' and 'C' both give 67 - 65 = 2. The cast keeps a negative char out of toupper, which is
  // undefined for one.
  int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (drive < 0 || drive >= 26) throw std::invalid_argument("not a drive letter");
  config_.driveRoots[drive] = hostDir.string();
  return hostDir;
}

std::filesystem::path VirtualPc::Root(char letter) const {
  int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  // This looks at the configuration, not the booted services, so a drive's files can be laid out
  // before Boot() is called.
  if (drive < 0 || drive >= 26 || !config_.driveRoots[drive]) throw std::invalid_argument("drive not mapped");
  return *config_.driveRoots[drive];
}

void VirtualPc::SetFreeCap(char letter, std::uint64_t bytes) {
  config_.freeCaps[std::toupper(static_cast<unsigned char>(letter)) - 'A'] = bytes;
}

void VirtualPc::SetEnvironment(const std::string& name, const std::string& value) {
  config_.environment[name] = value;
}

void VirtualPc::SetCurrentDirectory(const std::string& dosPath) { config_.cwd = dosPath; }

void VirtualPc::SetDefaultDrive(char letter) {
  config_.defaultDrive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
}

// The scopes refer to the service objects, so they go before any service is replaced and come back
// only once all three new ones exist.
void VirtualPc::Boot() {
  speakerScope_.reset();
  memoryScope_.reset();
  dosScope_.reset();
  // Without a configured directory a test starts at the root of its drive,
  // never at wherever the test runner happens to stand.
  host::dos::VirtualPcConfig config = config_;
  // Default drive 2 gives "C:\". Only the copy is filled in: config_.cwd stays empty, so a later
  // boot follows a changed default drive.
  if (config.cwd.empty()) config.cwd = std::string(1, static_cast<char>('A' + config.defaultDrive)) + ":\\";
  // The drives before go first: an image is held by one program at a time.
  dos_.reset();
  std::string error;
  dos_ = host::dos::CreateVirtualPcDos(config, &error);
  if (!dos_) throw std::runtime_error(error);
  memory_ = host::dos::CreateHostMemory();
  speaker_ = host::dos::CreateHostSpeaker();
  dosScope_ = std::make_unique<host::dos::ScopedDos>(*dos_);
  memoryScope_ = std::make_unique<host::dos::ScopedMemory>(*memory_);
  speakerScope_ = std::make_unique<host::dos::ScopedSpeaker>(*speaker_);
}

std::filesystem::path VirtualPc::WriteFile(char letter, const std::string& relative, const std::string& bytes) {
  std::filesystem::path path = Root(letter) / relative;
  if (!WriteWhole(path, bytes)) throw std::runtime_error("cannot write " + path.string());
  return path;
}

std::string VirtualPc::ReadFile(char letter, const std::string& relative) const {
  const std::filesystem::path path = Root(letter) / relative;
  // ReadWhole gives an empty string for a missing file, so this check is what tells a missing file
  // from an empty one.
  if (::access(path.c_str(), R_OK) != 0) throw std::runtime_error("cannot read " + path.string());
  return ReadWhole(path);
}

}  // namespace zktest
