// A virtual PC with a Windows stand-in for the settings tests: C: holds
// the destination, D: the Windows directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "host/win16/session.h"
#include "setup/resources.h"
#include "setup/setup_state.h"
#include "tests/support/virtual_pc.h"

namespace zktest {

using DriveFiles = std::map<std::string, std::string>;

// Every file of the PC (all mapped drives), as "C:/REL/PATH" -> bytes.
inline DriveFiles AllFiles(VirtualPc& pc) {
  DriveFiles files;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!pc.config().driveRoots[letter - 'A']) continue;
    std::filesystem::path root = pc.Root(letter);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[std::string(1, letter) + ":/" + std::filesystem::relative(entry.path(), root).generic_string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

class SettingsPc {
 public:
  SettingsPc(const host::win16::ResourceSet& resources, std::int16_t variant) {
    pc.AddDrive('D');
    pc.SetEnvironment("TEMP", "C:\\TEMP");
    pc.Boot();
    std::filesystem::create_directories(pc.Root('C') / "TEMP");
    std::filesystem::create_directories(pc.Root('D') / "WINDOWS");
    host::win16::WindowsConfig config;
    config.windowsDir = "D:\\WINDOWS";
    windows = std::make_unique<host::win16::WindowsSession>(resources, config);
    ResetSetupState();
    gSetupState.hInstance = windows->instance();
    gSetupState.nVariant = variant;
    std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
    std::strcpy(gSetupState.szWindowsDir, "D:\\WINDOWS");
  }

  VirtualPc pc;
  std::unique_ptr<host::win16::WindowsSession> windows;
};

}  // namespace zktest
