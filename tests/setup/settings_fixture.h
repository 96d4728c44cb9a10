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
#include "tests/support/pc_files.h"
#include "tests/support/virtual_pc.h"

namespace zktest {

// Boots a PC with a second drive, makes the host directories behind it, opens a session on
// D:\WINDOWS and last fills the global setup state. TEMP is created on C:, but the destination
// directory is only named here, not made.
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
    // The reset empties the state, so everything set below has to come after it.
    ResetSetupState();
    gSetupState.hInstance = windows->instance();
    gSetupState.nVariant = variant;
    std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
    std::strcpy(gSetupState.szWindowsDir, "D:\\WINDOWS");
  }

  // Declared before windows, so the session is destroyed while the PC still exists.
  VirtualPc pc;
  std::unique_ptr<host::win16::WindowsSession> windows;
};

}  // namespace zktest
