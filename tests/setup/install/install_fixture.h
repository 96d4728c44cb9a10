// A virtual PC for the install steps: the Windows stand-in with a build's
// resources, a fresh toolkit, a front end that records the copy gauge, the
// transcript in memory, and the sample media on a drive of its own.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "setup/components.h"
#include "setup/install/copy_components.h"
#include "setup/setup_state.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/pc_files.h"

namespace zktest {

// The files below one place ("C:/ZKWIN/"), without it.
inline PcFiles Below(const PcFiles& files, const std::string& prefix) {
  PcFiles out;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) == 0) out[name.substr(prefix.size())] = bytes;
  }
  return out;
}

inline PcFiles Outside(const PcFiles& files, const std::string& prefix) {
  PcFiles out;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) != 0) out[name] = bytes;
  }
  return out;
}

// What the Zelkon default selection on Windows 3.1 (string 65 "No")
// installs from the sample disks, below the destination.
inline PcFiles ZelkonDefaultInstall() {
  const std::string f = "Zelkon for Windows sample media: ";
  return {
      {"APPNOTE.WRI", f + "APPNOTE.WRI, the application notes.\n"},
      {"DSGRAB.ICO", f + "DSGRAB.ICO, the DOS screen capture icon.\n"},
      {"DSGRAB.PIF", f + "DSGRAB.PIF, the DOS screen capture program information.\n"},
      {"FILTERS/PCL4.FLT", f + "PCL4.FLT, the PCL IV interpretation.\n"},
      {"FONTS/DSFONT.FNT", f + "DSFONT.FNT, screen capture fonts for the US.\n"},
      {"QTVWIN.EXE", f + "QTVWIN.EXE, the DOS screen capture viewer.\n"},
      {"README.WRI", f + "README.WRI, the read-me document.\n"},
      {"SAMPLES/SAMPLE1.ZKG", f + "SAMPLE1.ZKG, a sample graphic.\n"},
      {"SAMPLES/SAMPLE2.ZKG", f + "SAMPLE2.ZKG, another sample graphic.\n"},
      {"WPMACRO/ZKWP.WCM", f + "ZKWP.WCM, the WordPerfect interface macros.\n"},
      {"ZKSETUP.EXE", f + "ZKSETUP.EXE, the settings program (distributed as ZKSETUP.EX_).\n"},
      {"ZKWIN.EXE", f + "ZKWIN.EXE, the main program (distributed as ZKWIN.EX_).\n"},
      {"ZKWIN1.DAT", f + "ZKWIN1.DAT, the files of disk 1.\n"},
      {"ZKWIN2.DAT", f + "ZKWIN2.DAT, the files of disk 2.\n"},
      {"ZKWIN3.DAT", f + "ZKWIN3.DAT, the files of disk 3.\n"},
  };
}

// `files` with `below` added under the prefix ("C:/ZKWIN/").
inline PcFiles With(PcFiles files, const std::string& prefix, const PcFiles& below) {
  for (const auto& [name, bytes] : below) files[prefix + name] = bytes;
  return files;
}

struct InstallPc : ToolkitPc {
  // `media` is "zelkon" or "novx": the built sample media, copied onto a
  // drive of their own (A: for the Zelkon disks, E: for the NOVX CD).
  InstallPc(const host::win16::ResourceSet& resources, const char* media, std::int16_t variant,
            host::stf::ToolkitHooks hooks = {})
      : ToolkitPc(resources, std::move(hooks)) {
    source = std::string(media) == "novx" ? 'E' : 'A';
    pc.AddDrive(source);
    pc.SetEnvironment("TEMP", "C:\\TEMP");
    pc.Boot();
    std::filesystem::create_directories(pc.Root('C') / "TEMP");
    std::filesystem::copy(std::filesystem::path(ZK_BINARY_DIR) / "media" / media, pc.Root(source),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(pc.Root('C') / "WINDOWS");
    ResetSetupState();
    ResetCopyComponents();
    gSetupState.hInstance = windows.instance();
    gSetupState.nVariant = variant;
    gSetupState.nWinMajor = 3;
    gSetupState.nWinMinor = 10;
    std::snprintf(gSetupState.szInfName, sizeof gSetupState.szInfName, "%s",
                  variant == 11 ? "novx.inf" : "zkwin.inf");
    std::snprintf(gSetupState.szSourceDir, sizeof gSetupState.szSourceDir, "%c:\\", source);
    std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
    std::strcpy(gSetupState.szWindowsDir, "C:\\WINDOWS");
    SelectComponents();
  }

  std::int16_t Copy() {
    return CopyComponents(gSetupState.szInfName, gSetupState.szSourceDir, gSetupState.szDestDir);
  }

  char source;
};

}  // namespace zktest
