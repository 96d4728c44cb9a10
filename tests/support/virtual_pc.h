// Test support: a virtual PC of temporary directories, installed as the
// system's DOS, memory and speaker services for the life of the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/memory.h"
#include "host/dos/speaker.h"
#include "host/dos/pc/virtual_pc.h"

namespace zktest {

// A temporary directory, removed with everything below it (read-only
// entries included) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drive C: is always a temporary directory; more drives on request. The
// services are installed when Boot() is called (the constructor boots with
// the configuration as it stands; call Boot() again after changing it).
class VirtualPc {
 public:
  VirtualPc();
  ~VirtualPc();

  // Maps drive `letter` to a new temporary directory (or to `hostDir`) and
  // returns its host path. Call Boot() afterwards.
  std::filesystem::path AddDrive(char letter);
  std::filesystem::path MapDrive(char letter, const std::filesystem::path& hostDir);
  std::filesystem::path Root(char letter) const;
  void SetFreeCap(char letter, std::uint64_t bytes);
  void SetEnvironment(const std::string& name, const std::string& value);
  void SetCurrentDirectory(const std::string& dosPath);  // "C:\WORK"
  void SetDefaultDrive(char letter);
  host::dos::VirtualPcConfig& config() { return config_; }

  // (Re)creates and installs the services from the configuration.
  void Boot();

  host::dos::Dos& dos() { return *dos_; }
  host::dos::Memory& memory() { return *memory_; }
  host::dos::Speaker& speaker() { return *speaker_; }

  // Writes a host file below drive `letter` (directories made as needed).
  std::filesystem::path WriteFile(char letter, const std::string& relative, const std::string& bytes);
  std::string ReadFile(char letter, const std::string& relative) const;

 private:
  TempDir base_;
  host::dos::VirtualPcConfig config_;
  std::unique_ptr<host::dos::Dos> dos_;
  std::unique_ptr<host::dos::Memory> memory_;
  std::unique_ptr<host::dos::Speaker> speaker_;
  std::unique_ptr<host::dos::ScopedDos> dosScope_;
  std::unique_ptr<host::dos::ScopedMemory> memoryScope_;
  std::unique_ptr<host::dos::ScopedSpeaker> speakerScope_;
};

}  // namespace zktest
