// What a full install of the Zelkon sample media must leave on a hard-disk
// image, to be held against what the judges (tests/support/judges/) read
// out of it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"
#include "tests/support/judges/mtools_files.h"

namespace e2e {

// The Windows directory of the e2e tests' C: before the install.
inline const char* const kImageWinIni = "[windows]\r\nload=\r\n[embedding]\r\nPaint=Paint,Paint,pbrush.exe,picture\r\n";
inline const char* const kImageAutoexec = "PATH C:\\DOS\r\n";

// A full install on Windows 3.1 into C:\ZKWIN: each file below it (its DOS
// path as mtools gives it) and its source on the directory media.
inline const std::map<std::string, std::string>& FullInstallSources() {
  static const std::map<std::string, std::string> sources = {
      {"ZKWIN/APPNOTE.WRI", "appnote.wri"},        {"ZKWIN/DSGRAB.ICO", "disk3/dsgrab.ico"},
      {"ZKWIN/DSGRAB.PIF", "disk3/dsgrab.pif"},    {"ZKWIN/FILTERS/PCL4.FLT", "disk2/pcl4.flt"},
      {"ZKWIN/FONTS/DSFONT.FNT", "disk3/cpusa/dsfont.fnt"},
      {"ZKWIN/QTVWIN.EXE", "disk3/qtvwin.exe"},    {"ZKWIN/README.WRI", "readme.wri"},
      {"ZKWIN/SAMPLES/SAMPLE1.ZKG", "disk2/sample1.zkg"},
      {"ZKWIN/SAMPLES/SAMPLE2.ZKG", "disk2/sample2.zkg"},
      {"ZKWIN/WPMACRO/ZKWP.WCM", "disk3/zkwp.wcm"}, {"ZKWIN/ZKSETUP.EXE", "zksetup.ex_"},
      {"ZKWIN/ZKWIN.EXE", "zkwin.ex_"},            {"ZKWIN/ZKWIN1.DAT", "zkwin1.dat"},
      {"ZKWIN/ZKWIN2.DAT", "disk2/zkwin2.dat"},    {"ZKWIN/ZKWIN3.DAT", "disk3/zkwin3.dat"},
  };
  return sources;
}

// Every file a full install leaves on C:, with its bytes: the copied ones,
// WIN.DIR, the group file, and what C: held before.
inline std::map<std::string, std::string> FullInstallResult(const SetupPc& pc) {
  std::map<std::string, std::string> files;
  for (const auto& [dos, source] : FullInstallSources()) files[dos] = zktest::ReadWhole(pc.Media() / source);
  files["ZKWIN/WIN.DIR"] = "C:\\WINDOWS\n";
  files["WINDOWS/PMGROUPS.INI"] =
      "[Zelkon for Windows]\r\n"
      "Zelkon for Windows=c:\\zkwin\\ZKWIN.EXE\r\n"
      "ZKSetup=c:\\zkwin\\ZKSETUP.EXE\r\n"
      "DsGrab,c:\\zkwin\\DSGRAB.ICO=c:\\zkwin\\DSGRAB.PIF\r\n"
      "ReadMe=c:\\zkwin\\README.WRI\r\n"
      "Application Notes=c:\\zkwin\\APPNOTE.WRI\r\n";
  files["WINDOWS/WIN.INI"] = kImageWinIni;
  files["AUTOEXEC.BAT"] = kImageAutoexec;
  return files;
}

}  // namespace e2e
